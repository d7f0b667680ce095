// The phase clock (a minute in 83 ms ticks of tenths) and the question clock
// (15 seconds an animation).

#include <gtest/gtest.h>

#include "match/Fase.h"
#include "platform/display/Clip.h"
#include "shell/Shell.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Moves the test game's time forward through both clocks of a phase, then reads the clock text,
// the points, the shell's score and the sounds asked for. The phase clock shows 00:60:0 on its
// first tick and loses a tenth with each further tick of 83 ms, so it shows zero after 49,883 ms.
// The question clock takes 15 seconds; when it runs out, a point is lost and the next question
// follows. A kick holds the phase clock still until it is over.
TEST(ClockText, SecondsInTwoDigitsThenTenths) {
  EXPECT_EQ(Fase::textoRelogio(60, 0), "00:60:0");
  EXPECT_EQ(Fase::textoRelogio(59, 9), "00:59:9");
  EXPECT_EQ(Fase::textoRelogio(9, 5), "00:09:5");
  EXPECT_EQ(Fase::textoRelogio(0, 0), "00:00:0");
}

class ClockTest : public MatchTest {
 protected:
  /// Lets `n` ticks of the phase clock pass (83 ms each, from the last one).
  void ticks(int n) { game().wait(83LL * n); }
  // Counts over the whole request list of the current game, so a test that expects one more sound
  // compares the count before with the count after.
  int requests(const std::string& file) {
    int k = 0;
    for (const auto& r : game().audio().requests) k += r.file == file;
    return k;
  }
};

TEST_F(ClockTest, TheFirstTicksShowSixtyThenCountDownInTenths) {
  openPhase();
  struct Case {
    int tick;
    const char* shows;
  };
  // Tick 1 shows the full 60.0, so tick n shows 60.0 less n - 1 tenths: tick 506 is 505 tenths
  // down, which leaves 9.5.
  const Case cases[] = {
      {1, "00:60:0"}, {2, "00:59:9"}, {11, "00:59:0"}, {12, "00:58:9"}, {506, "00:09:5"}};
  int at = 0;
  for (const auto& c : cases) {
    ticks(c.tick - at);
    at = c.tick;
    EXPECT_EQ(clockText(), c.shows) << "tick " << c.tick;
  }
}

TEST_F(ClockTest, TheTimeBonusIsTheWholeSecondsLeft) {
  struct Case {
    int tick;
    const char* shows;
    int bonus;
  };
  // "00:37:0" after tick 231: the second is complete, 36 are left.
  const Case cases[] = {{231, "00:37:0", 36}, {226, "00:37:5", 37}};
  for (const auto& c : cases) {
    openPhase();
    ticks(c.tick);
    ASSERT_EQ(clockText(), c.shows);
    game().click("botaoAcerto");  // 30 points, then the phase end
    // A tenths digit of 0 costs a second of the bonus: 00:37:0 gives 30 + 36 = 66, while 00:37:5
    // gives 30 + 37 = 67.
    EXPECT_EQ(shell().acerto, 30u + static_cast<std::uint32_t>(c.bonus)) << c.shows;
    EXPECT_EQ(shell().registroAtual().get("tempoFase3").asText(), c.shows);
    wipe();
  }
}

TEST_F(ClockTest, TheClockStandsStillWhileAKickPlays) {
  openPhase();
  ticks(30);
  std::string before = clockText();
  game().click(rightCard());
  // A running clock would make about 24 ticks in 2000 ms, so an unchanged text means it really
  // stopped.
  game().wait(2000);
  EXPECT_TRUE(kickPlaying());
  EXPECT_EQ(clockText(), before);
  finishKick();
  EXPECT_EQ(clockText(), before) << "the next question starts where the clock stopped";
  ticks(1);
  EXPECT_NE(clockText(), before);
}

TEST_F(ClockTest, AQuestionRunningOutCostsAPointAndKeepsTheRun) {
  Fase& f = openPhase();
  for (int q = 1; q <= 5; ++q) answer(true);
  ASSERT_EQ(points(), "5");
  ASSERT_DOUBLE_EQ(alphaOf("bolaGanhada1"), 1);
  int misses = requests("somErro.mp3");
  std::uint32_t q = f.pergunta;
  game().wait(15000);  // 450 frames of the question clock
  EXPECT_EQ(points(), "4");
  EXPECT_EQ(f.pergunta, q + 1) << "the next question at once";
  EXPECT_EQ(requests("somErro.mp3"), misses + 1);
  EXPECT_DOUBLE_EQ(alphaOf("bolaGanhada1"), 1) << "a time-out does not end the run";
  EXPECT_EQ(f.quantidadeAcertos, 5);
  EXPECT_FALSE(kickPlaying()) << "no kick for a time-out";
}

TEST_F(ClockTest, EveryQuestionGetsItsFullFifteenSeconds) {
  // From the stopwatch's start to its time-out, for a question that follows a
  // kick and for one that follows a time-out.
  Fase& f = openPhase();
  auto* relogio = f.findAs<Clip>("mcRelogio");
  ASSERT_NE(relogio, nullptr);
  std::vector<Micros> started, timedOut;
  // Starts and time-outs are paired by index below, so the first question's frame 2 must have
  // passed before this is added. Otherwise started[0] would belong to a question that never timed
  // out.
  relogio->addFrameEvent(
      2, [&] { started.push_back(game().clock().now()); }, &f.scope());
  relogio->addFrameEvent(
      452, [&] { timedOut.push_back(game().clock().now()); }, &f.scope());
  answer(true);
  game().wait(15100);
  game().wait(15100);
  ASSERT_EQ(timedOut.size(), 2u);
  // The second time-out starts a third question, whose start may be recorded too.
  ASSERT_GE(started.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    Micros took = timedOut[k] - started[k];
    EXPECT_GE(took, ms(15000)) << (k == 0 ? "after a kick" : "after a time-out");
    // A frame lasts about 33.3 ms, so the time-out may come at most one frame late.
    EXPECT_LT(took, ms(15034)) << (k == 0 ? "after a kick" : "after a time-out");
  }
}

TEST_F(ClockTest, ATimeOutAtZeroPointsStaysAtZero) {
  openPhase();
  game().wait(15050);
  EXPECT_EQ(points(), "0");
  EXPECT_EQ(phase()->pergunta, 2u);
}

TEST_F(ClockTest, TimeUpWaitsForTheWhistleThenEndsWithNoBonus) {
  Fase& f = openPhase();
  // 601 x 83 = 49,883. With no card clicked, three questions time out on the way, and the points
  // stay at 0.
  game().wait(49883);  // the 601st tick shows 00:00:0
  EXPECT_EQ(clockText(), "00:00:0");
  EXPECT_EQ(requests("apitoFinal.mp3"), 1);
  for (int i = 1; i <= 4; ++i)
    EXPECT_FALSE(f.find("alternativa" + std::to_string(i))->hasClickHandler());
  auto* relogio = f.findAs<Clip>("mcRelogio");
  int frozen = relogio->currentFrame();
  EXPECT_FALSE(relogio->playing());
  game().wait(1000);
  ASSERT_NE(phase(), nullptr) << "the phase waits for the whistle's end";
  EXPECT_EQ(relogio->currentFrame(), frozen);
  game().wait(2000);
  EXPECT_EQ(phase(), nullptr);
  EXPECT_EQ(shell().registroAtual().get("tempoFase3").asText(), "00:00:0");
  EXPECT_EQ(shell().acerto, 0u) << "no seconds left, no bonus";
  EXPECT_EQ(shell().valor_fase, 2u);
}

TEST_F(ClockTest, AWhistleThatCannotSoundEndsThePhaseAtOnce) {
  openPhase();
  game().audio().failing = {"apitoFinal.mp3"};
  // Only 17 ms past the 601st tick, too short for any wait on the whistle.
  game().wait(49900);
  EXPECT_EQ(phase(), nullptr);
  EXPECT_EQ(shell().valor_fase, 2u);
}

}  // namespace
}  // namespace golvix::test
