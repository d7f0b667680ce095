// The question loop: answers placed, judged by their text, counted into points,
// gold balls and stars.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "match/Fase.h"
#include "platform/display/TextField.h"
#include "shell/Shell.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Clearing b2 before each draw means no earlier order influences the next. The 24000 draws spread
// over 24 orders give 1000 each, and the tolerance allows 120 either way. The fixed seed makes the
// counts the same on repeated runs.
TEST(Placement, OnAFirstQuestionEveryOrderIsEquallyLikely) {
  Fase f;
  f.gerador.seed(12345);
  std::map<std::array<int, 5>, int> seen;
  constexpr int kDraws = 24000;
  for (int i = 0; i < kDraws; ++i) {
    f.b2 = {};
    f.embaralharBaloes();
    seen[f.b2]++;
  }
  ASSERT_EQ(seen.size(), 24u);
  for (const auto& [order, n] : seen) {
    EXPECT_NEAR(n, kDraws / 24, kDraws / 24 * 0.12) << order[1] << order[2] << order[3] << order[4];
  }
}

// embaralharBaloes takes the order already in b2 into account and then overwrites it, so b2 has to
// be set again before each call. Places count from 1; index 0 stays 0.
TEST(Placement, AfterTwoThreeFourOneComesOneTwoThreeFour) {
  Fase f;
  f.gerador.seed(99);
  for (int i = 0; i < 500; ++i) {
    f.b2 = {0, 2, 3, 4, 1};
    f.embaralharBaloes();
    EXPECT_EQ(f.b2, (std::array<int, 5>{0, 1, 2, 3, 4}));
  }
  // After 1, 2, 3, 4 every order can follow again.
  std::map<std::array<int, 5>, int> seen;
  for (int i = 0; i < 5000; ++i) {
    f.b2 = {0, 1, 2, 3, 4};
    f.embaralharBaloes();
    seen[f.b2]++;
  }
  // This asks merely that all 24 orders turn up, not that they are equally frequent.
  EXPECT_EQ(seen.size(), 24u);
}

class QuestionLoopTest : public MatchTest {};

TEST_F(QuestionLoopTest, TheQuestionAndItsFourAnswersShow) {
  Fase& f = openPhase();
  EXPECT_EQ(game().text("textoPergunta"), f.Array_pergunta[1]);
  EXPECT_EQ(game().text("textoNomeFase"), "Oitavas de Final");
  std::set<std::string> shown;
  for (int i = 1; i <= 4; ++i) {
    Element* card = f.find("alternativa" + std::to_string(i));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->hasClickHandler());
    EXPECT_TRUE(card->handCursor());
    EXPECT_EQ(card->id(), i);
    shown.insert(card->findAs<TextField>("texto")->text());
  }
  // Comparing sets ignores which card holds which answer, since the placement is random. The
  // stored answers start at index 1, hence the skipped first element.
  EXPECT_EQ(shown, std::set<std::string>(f.alternativa_[1].begin() + 1, f.alternativa_[1].end()));
  EXPECT_DOUBLE_EQ(alphaOf("mcGoleiro"), 1) << "phase 1 has the male keeper";
}

TEST_F(QuestionLoopTest, RunsEarnBallsAtFiveSevenAndTenAndTheTenthAStar) {
  // Each step: an answer, then the points shown, the balls lit and the stars lit.
  struct Step {
    bool right;
    const char* points;
    int balls;
    int stars;
  };
  // The rows form one continuous match, so each depends on those before it. The run that earns the
  // star starts at the fourth row, after the second miss: its fifth answer lights a ball at 5
  // points, its seventh another at 7. The tenth adds 1 for the answer and 20 for the star, taking
  // 9 to 30, and the count of the run starts again, so the next ball comes five answers later at
  // 35.
  const Step steps[] = {
      {false, "0", 0, 0},  // at 0 points a wrong answer leaves 0
      {true, "1", 0, 0},
      {false, "0", 0, 0},
      {true, "1", 0, 0},
      {true, "2", 0, 0},
      {true, "3", 0, 0},
      {true, "4", 0, 0},
      {true, "5", 1, 0},
      {true, "6", 1, 0},
      {true, "7", 2, 0},
      {true, "8", 2, 0},
      {true, "9", 2, 0},
      {true, "30", 0, 1},  // the tenth: third ball and at once a star, worth 21
      {true, "31", 0, 1},
      {true, "32", 0, 1},
      {true, "33", 0, 1},
      {true, "34", 0, 1},
      {true, "35", 1, 1},
      {true, "36", 1, 1},
      {true, "37", 2, 1},
      {false, "36", 0, 1},  // a wrong answer loses the run's balls, never a star
  };
  openPhase();
  int n = 0;
  for (const auto& s : steps) {
    ++n;
    answer(s.right);
    EXPECT_EQ(points(), s.points) << "after answer " << n;
    int balls = 0;
    for (int k = 1; k <= 3; ++k) balls += alphaOf("bolaGanhada" + std::to_string(k)) == 1;
    EXPECT_EQ(balls, s.balls) << "after answer " << n;
    int stars = 0;
    for (int k = 1; k <= 3; ++k) stars += starLit(k);
    EXPECT_EQ(stars, s.stars) << "after answer " << n;
    // Together with the count above, this proves that the balls light from the first upwards: with
    // two lit, it must be the third that is dim.
    for (int k = s.balls + 1; k <= 3; ++k)
      EXPECT_DOUBLE_EQ(alphaOf("bolaGanhada" + std::to_string(k)), 0.25)
          << "a dim ball, after answer " << n;
  }
}

TEST_F(QuestionLoopTest, ThirtyRightAnswersEarnThreeStarsAndNinetyPoints) {
  Fase& f = openPhase(3, 1, 1, 12);
  for (int q = 1; q <= 29; ++q) answer(true);
  EXPECT_EQ(f.quantidadeEstrela, 2u);
  // 12 to start with, 29 for the answers and 20 for each of two stars make 81. The thirtieth
  // answer adds 21, which gives the 12 + 90 expected below before the seconds left.
  EXPECT_EQ(f.acerto, 12u + 29 + 40);
  EXPECT_TRUE(game().shownElement("botaoEstrela")) << "shown once a star's kick is over";
  // Read before the last answer because the phase is gone afterwards. The sum below also relies on
  // the clock losing no whole second during that last kick.
  int bonus = static_cast<int>(f.contador2);
  answer(true);  // the thirtieth ends the phase
  EXPECT_EQ(phase(), nullptr);
  EXPECT_EQ(shell().acerto, 12u + 90 + static_cast<std::uint32_t>(bonus));
  EXPECT_EQ(shell().valor_fase, 2u);
  EXPECT_EQ(shell().registroAtual().get("estrela3").asInt(), 3) << "exactly three stars";
}

TEST_F(QuestionLoopTest, TheAnswerIsJudgedByItsTextWhereverItStands) {
  Fase& f = openPhase();
  auto* card = f.find("alternativa4")->findAs<TextField>("texto");
  // The first stored answer is the right one. Writing it on card 4 makes that card right wherever
  // the shuffle had put it, while pegarID still reports the position clicked.
  card->setText(f.alternativa_[1][1]);
  game().click("alternativa4");
  EXPECT_EQ(f.acertoErro, "acerto");
  EXPECT_EQ(f.pegarID, 4u);
  for (int i = 1; i <= 4; ++i)
    EXPECT_FALSE(f.find("alternativa" + std::to_string(i))->hasClickHandler())
        << "blocked during the kick";
  EXPECT_TRUE(f.find("alternativa1")->handCursor()) << "a blocked answer keeps its hand";
}

TEST_F(QuestionLoopTest, TheStarButtonShowsOnlyAfterTheStarsKick) {
  openPhase();
  for (int q = 1; q <= 9; ++q) answer(true);
  EXPECT_EQ(game().shownElement("botaoEstrela"), nullptr);
  // Clicked directly instead of through answer(), which would play the kick to its end and leave
  // no moment to look at the button during it.
  game().click(rightCard());  // the tenth: a star
  EXPECT_EQ(game().shownElement("botaoEstrela"), nullptr) << "not during the kick";
  finishKick();
  EXPECT_NE(game().shownElement("botaoEstrela"), nullptr);
}

}  // namespace
}  // namespace golvix::test
