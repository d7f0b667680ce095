#pragma once
// A child who plays on and on: the real program driven through `--script -`,
// whole parts one after another with answers right and wrong, questions left to
// time out, the star, error and shortcut buttons, home in the middle of a kick,
// and the score card and the ranking between parts. Every choice comes from a
// seeded generator, so a run plays the same way every time. The program's own
// account of itself (`stats`) is taken after every step.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "match/Banco.h"
#include "tests/support/LiveGame.h"

namespace golvix::test {

/// Where the game stood when a sample was taken.
enum class Onde {
  Menu,   ///< the main menu, with nothing loaded
  Fase,   ///< a phase, between questions
  Outra,  ///< a dialog, the score card, the ranking
};

/// One `stats` line, and what was playing.
struct Amostra {
  long long virtualMs = 0;
  Onde onde = Onde::Outra;
  /// Taken on the main menu just after a phase was left.
  bool depoisDeFase = false;
  long elements = 0, modules = 0, timers = 0, tweens = 0, sounds = 0, fds = 0, rssKb = 0;
  /// Taken on the main menu only: the files playing, and how many questions
  /// the player's counts hold.
  std::vector<std::string> sons;
  std::size_t perguntasContadas = 0;
};

/// What the player did, for the report.
struct Jogadas {
  int certas = 0, erradas = 0, esgotadas = 0, estrelas = 0, erros = 0, atalhos = 0, casaNoChute = 0,
      placares = 0, rankings = 0, gravados = 0, rankingsComErro = 0;
};

class SoakPlayer {
 public:
  /// Drives `game`, which stands at its opening screen.
  SoakPlayer(LiveGame& game, std::uint32_t seed);

  /// Registers the player, finishes every part once and visits the score card
  /// and the ranking: what loads once (libcurl, the kick's pictures, each font
  /// size a screen uses) is loaded then.
  void aquecer();
  /// Plays until the virtual clock has moved on by `ms`, then goes home.
  void jogarPor(long long ms);

  const std::vector<Amostra>& amostras() const { return amostras_; }
  const Jogadas& jogadas() const { return jogadas_; }
  /// Why the run stopped early; empty when it did not.
  const std::string& falha() const { return falha_; }

 private:
  struct Tela;

  Tela ler();
  bool comando(const std::string& linha);
  Amostra medir(Onde onde, bool depoisDeFase = false);
  int sorte(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }

  void noMenu(int rodada);
  void visitarPlacar();
  void visitarRanking();
  void abrirParte(int parte);
  /// Plays the part that is open until the game is back at the main menu.
  void jogarParte(long long ate, bool peloAtalho = false);
  void responder(const Tela& t);
  /// One kick, then the teachers' shortcut.
  void chutarEAtalhar(const Tela& t);
  /// A local store's values (`store NAME`).
  nlohmann::json loja(const std::string& nome);
  /// The ranking's total as the ranking screen works it out, and the best offered.
  double totalDasPartes();
  double recorde();
  std::string certa(const Tela& t) const;
  void falhar(const std::string& porque);

  LiveGame& game_;
  std::mt19937 random_;
  std::vector<std::vector<Banco>> bancos_;  ///< [parte-1][fase-1]
  std::vector<Amostra> amostras_;
  Jogadas jogadas_;
  std::string falha_;
};

}  // namespace golvix::test
