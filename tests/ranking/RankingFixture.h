#pragma once
// The real game up to the ranking screen, with the ranking service played by
// the fake network (or, when a test asks, a real one).

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "tests/support/PlayerScreens.h"

namespace golvix {
class Rank;
class Ranking;
}  // namespace golvix

namespace golvix::test {

/// The service's address in the tests; the fake network never resolves it.
inline constexpr const char* kEnderecoDeTeste = "http://127.0.0.1:8765/";

/// A player whose four parts hold these points, all finished unless told.
platform::Record jogadorCom(const std::string& nome, std::array<double, 4> pontos,
                            bool finalizadas = true);
/// A listing body: "#" position "|" "x" "|" name "|" points, for each row.
std::string listagem(const std::vector<std::array<std::string, 3>>& linhas);
/// The query of an address, each value decoded, by key.
std::map<std::string, std::string> consulta(const std::string& url);

class RankingTest : public PlayerScreensTest {
 protected:
  RankingTest();

  /// Stores this player alone, starts the game, picks the player and opens the ranking.
  void abrirRanking(const platform::Record& jogador);
  /// Home, then the ranking button again, as the same player.
  void voltarAoRanking();
  void irParaCasa();

  Ranking* tela();
  Rank* quadro();
  /// The text of a field of the board, whether it is on the screen or closed.
  std::string campo(const std::string& nome);
  /// The five rows as "position|name|points".
  std::vector<std::string> linhas();
  bool erroNaTela();
  /// The loading indicator's frame, 0 when there is none.
  int quadroDoLoader();
  /// The command of a waiting request, "" when none waits there.
  std::string comandoPendente(std::size_t i = 0);
};

}  // namespace golvix::test
