#pragma once
// The ranking screen, the module `ranking`: the player's total over the four
// parts, compared with the best total this player has offered from this
// machine, opens the top-five board either with the total (a new best, which
// the board sends when it earns a place) or with 0 (the board only lists).

#include <memory>
#include <string>
#include <vector>

#include "platform/module/Module.h"

namespace platform {
class NamedStore;
class Record;
}  // namespace platform

namespace golvix {

class Rank;
class RegistrosDoJogador;

/// The store that keeps a player's best total: "recorde_" and the name as typed.
std::string lojaDoRecorde(const std::string& nome);

/// The sum of the four parts' points when every part is finished with points
/// other than 0; 0 otherwise.
double totalDasPartes(const platform::Record& registro);

class Ranking final : public platform::Module {
 public:
  Ranking();
  ~Ranking() override;

  void start() override;

  /// Sets `pontos` and puts a new board on top of the screen.
  void chamaRank(double valor = 0);

  RegistrosDoJogador* carregadorMain = nullptr;  ///< the shell
  std::string nome, email, numero;
  double pontos = 0;  ///< the total; then the value the board was opened with
  platform::NamedStore* banco = nullptr;
  double ultimaPontuacao = 0;  ///< the personal record as read; 0 for none

  /// The best total this player has offered, as stored now.
  double recorde() const;
  /// The newest board, or null.
  Rank* rank() const { return quadros_.empty() ? nullptr : quadros_.back().get(); }

 private:
  std::vector<std::unique_ptr<Rank>> quadros_;
};

}  // namespace golvix
