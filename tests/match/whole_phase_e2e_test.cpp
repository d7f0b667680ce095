// A whole phase in the real program, driven step by step as another program
// would: read what is shown, work the sum out, click the card that shows it.
// The result is then read off the score card on the next run.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "tests/support/LiveGame.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

/// The value of "12", "2 x 6", "9 + 3", "15 - 3" or "24:2".
std::optional<double> valueOf(const std::string& text) {
  std::istringstream in(text);
  double a = 0, b = 0;
  char op = 0;
  if (!(in >> a)) return std::nullopt;
  if (!(in >> op)) return a;
  if (!(in >> b) || !(in >> std::ws).eof()) return std::nullopt;
  if (op == 'x') return a * b;
  if (op == '+') return a + b;
  if (op == '-') return a - b;
  if (op == ':' && b != 0) return a / b;
  return std::nullopt;
}

/// Thirty right answers: three stars of 20 on top of 30 points, and the seconds
/// left on the clock the phase ended at ("00:ss:t").
int pointsForThirtyRight(const std::string& time) {
  int seconds = std::stoi(time.substr(3, 2)), tenths = std::stoi(time.substr(6));
  return 90 + (tenths == 0 ? seconds - 1 : seconds);  // a second that has just ended is spent
}

/// The next run of the game on the same data, at the current player's score card.
void openScoreCard(LiveGame& next) {
  for (const char* c : {"frames 200", "click btStart", "frames 3", "click mcBarra",
                        "click btnAvancar", "click score", "frames 1", "wait 3100"})
    next.run(c);
}

TEST(WholePhase, ThirtyAnswersByTheShownTextsReachTheScoreCard) {
  TempDir data;
  LiveGame game(data.path());
  ASSERT_TRUE(game.running());
  for (const char* c :
       {"frames 200", "click btStart", "frames 3", "click txtNome", "type Lia Duarte",
        "click txtNumero", "type 12", "click txtEmail", "type lia@escola.br", "click btnAvancar",
        "frames 1", "click btnMultiplicacao", "frames 2", "click btnStart", "frames 2",
        "click btnOK", "frames 2"})
    game.run(c);
  std::string error;
  EXPECT_FALSE(game.command("click nothingCalledThis", &error).size());
  EXPECT_NE(error.find("nothingCalledThis"), std::string::npos) << "a failed command says why";

  std::string time;  // the clock stands still from the last click on
  for (int q = 1; q <= 30; ++q) {
    std::string question;
    std::vector<std::string> cards;
    for (const auto& j : game.shown()) {
      std::string path = j["path"];
      if (j["name"] == "textoPergunta") question = j["text"];
      if (j["name"] == "texto" && path.find("/alternativa") != std::string::npos)
        cards.push_back(j["text"]);
    }
    ASSERT_EQ(cards.size(), 4u) << "question " << q;
    std::string right;
    for (const auto& c : cards)
      if (valueOf(c) && valueOf(c) == valueOf(question)) right = c;
    ASSERT_FALSE(right.empty()) << "question " << q << ": " << question;
    game.run("click-text " + right);
    if (q == 30) time = game.text("textoTimer");
    game.run("wait 3600");  // the kick, then its 700 ms
  }
  ASSERT_EQ(time.size(), 7u) << time;
  // The phase is over: its instructions make way for the next phase's.
  EXPECT_EQ(game.text("textoPergunta"), "");

  game.run("exit");
  EXPECT_EQ(game.finish(), 0);

  // The next time the game starts, the card shows what the phase stored.
  LiveGame next(data.path());
  openScoreCard(next);
  EXPECT_EQ(next.text("pontos3"), std::to_string(pointsForThirtyRight(time))) << time;
  EXPECT_EQ(next.text("tempo3"), time);
  EXPECT_EQ(next.text("pontuacaoFinal"), std::to_string(pointsForThirtyRight(time)));
  EXPECT_EQ(next.text("nomeAluno"), "Lia Duarte");
  next.run("exit");
  EXPECT_EQ(next.finish(), 0);
}

TEST(WholePhase, ThirtyAnswersByKeysOneToFourWithNoPointerAtAll) {
  TempDir data;
  LiveGame game(data.path());
  ASSERT_TRUE(game.running());
  // Registration: Tab to each field (no player is listed yet), Enter to enter.
  // Main menu: the third button is Multiplicação; then Começar, then Vamos lá.
  for (const char* c : {"frames 200",      "key Return", "frames 3",           "key Tab",
                        "type Lia Duarte", "key Tab",    "type lia@escola.br", "key Tab",
                        "type 12",         "key Return", "frames 1",           "key Tab",
                        "key Tab",         "key Tab",    "key Return",         "frames 2",
                        "key Tab",         "key Return", "frames 2",           "key Return",
                        "frames 2"})
    game.run(c);

  std::string time;
  for (int q = 1; q <= 30; ++q) {
    std::string question;
    std::string cards[5];
    for (const auto& j : game.shown()) {
      std::string path = j["path"];
      if (j["name"] == "textoPergunta") question = j["text"];
      auto at = path.find("/alternativa");
      if (j["name"] == "texto" && at != std::string::npos) cards[path[at + 12] - '0'] = j["text"];
    }
    int key = 0;
    for (int k = 1; k <= 4; ++k)
      if (valueOf(cards[k]) && valueOf(cards[k]) == valueOf(question)) key = k;
    ASSERT_NE(key, 0) << "question " << q << ": " << question;
    game.run("key " + std::to_string(key));
    if (q == 30) time = game.text("textoTimer");
    game.run("wait 3600");
  }
  ASSERT_EQ(time.size(), 7u) << time;
  // The phase is over: the instructions of the next phase are on show.
  EXPECT_EQ(game.text("textoPergunta"), "");
  EXPECT_EQ(game.text("textoBemVindo"), "Lia Duarte");
  game.run("exit");
  EXPECT_EQ(game.finish(), 0);

  LiveGame next(data.path());
  openScoreCard(next);
  EXPECT_EQ(next.text("pontos3"), std::to_string(pointsForThirtyRight(time))) << time;
  next.run("exit");
  EXPECT_EQ(next.finish(), 0);
}

}  // namespace
}  // namespace golvix::test
