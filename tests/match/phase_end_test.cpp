// The phase end: what it hands back to the shell and the record, and the
// buttons that end or leave a phase.

#include <gtest/gtest.h>

#include "match/Fase.h"
#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Ends a match phase by its buttons and checks what is left in the shell, in the player record and
// on disk. The shortcut and the star button run the phase end, which adds up points, stores the
// next phase and moves the shell on. The error and home buttons leave without it, so the stored
// phase stays as it was. A click that ends the phase also takes its screen down, so values of the
// phase must be read before the click.
class PhaseEndTest : public MatchTest {};

TEST_F(PhaseEndTest, EachPhaseEndStoresTheNextPhaseAndOnlyTheLastFinishes) {
  for (int fase = 1; fase <= 4; ++fase) {
    // The first phase screen of parte 3 stands in for each of its phases.
    openPhase(3, 1);
    // The phase end works from the shell's number, not from the screen that was opened, so
    // overwriting it here is enough to play the end of phases 2 to 4.
    shell().valor_fase = static_cast<std::uint32_t>(fase);
    game().click("botaoAcerto");
    const Record& r = shell().registroAtual();
    // After the last phase the part's closing message starts the part over.
    const int next = fase < 4 ? fase + 1 : 1;
    EXPECT_EQ(r.get("fase3").asInt(), next);
    EXPECT_EQ(r.get("estrela3").asInt(), 3);
    EXPECT_EQ(r.get("finalizado3").asBool(), fase == 4) << "phase " << fase;
    EXPECT_EQ(registrosGravados(dataDir()).asList()[1].asRecord().get("fase3").asInt(), next)
        << "saved at once";
    // The shell counts on even after the last phase: for phase 4 it holds 5 while the record
    // already holds 1.
    EXPECT_EQ(shell().valor_fase, static_cast<std::uint32_t>(fase + 1));
    wipe();
  }
}

TEST_F(PhaseEndTest, TheShortcutReplacesTheRunningTotal) {
  openPhase(3, 1, 1, 75);
  game().wait(83);  // one tick: 60 seconds left
  game().click("botaoAcerto");
  // The 75 points brought in are dropped, not added to: the result is 89, not 164.
  EXPECT_EQ(shell().acerto, 30u + 59);
  EXPECT_EQ(shell().registroAtual().get("pontosGanho3").asInt(), 89);
  EXPECT_EQ(shell().quantidadeEstrela, 0u);
}

TEST_F(PhaseEndTest, TheStarButtonEndsThePhaseWithItsStarsAndSeconds) {
  Fase& f = openPhase();
  for (int q = 1; q <= 10; ++q) answer(true);
  // Points and seconds are copied now because the click below removes the phase that f refers to.
  // The cast drops the fraction of a second, as the bonus does.
  std::uint32_t points = f.acerto;
  int left = static_cast<int>(f.contador2);
  game().click("botaoEstrela");
  EXPECT_EQ(phase(), nullptr);
  EXPECT_EQ(shell().acerto, points + static_cast<std::uint32_t>(left));
  EXPECT_EQ(shell().registroAtual().get("estrela3").asInt(), 1);
  ASSERT_NE(shell().mcTelaInstrucao.get(), nullptr);
}

TEST_F(PhaseEndTest, TheErrorButtonResumesAtTheSameQuestionWithThePhasesStartingPoints) {
  // Eleven right answers pass the star at the tenth and stop at question 12, so there is both a
  // score and a star to lose on the way back.
  Fase& f = openPhase(3, 1, 1, 7);
  for (int q = 1; q <= 11; ++q) answer(true);
  ASSERT_EQ(f.pergunta, 12u);
  ASSERT_EQ(f.quantidadeEstrela, 1u);
  game().click("botaoErro");
  EXPECT_EQ(phase(), nullptr);
  ASSERT_NE(shell().mcTelaErro.get(), nullptr);
  EXPECT_EQ(shell().registroAtual().get("fase3").asInt(), 1) << "no phase end was run";
  // The first OK closes the error box, the second the instructions of the same phase; the frame
  // then lets the phase screen load.
  game().run("click btnOK\nclick btnOK\nframes 1");
  Fase* again = phase();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->pergunta, 12u);
  EXPECT_EQ(again->acerto, 7u);
  EXPECT_EQ(game().text("textoPergunta"), again->Array_pergunta[12]);
  EXPECT_EQ(again->quantidadeEstrela, 0u);
  EXPECT_FALSE(starLit(1));
}

TEST_F(PhaseEndTest, HomeDuringAKickLeavesNothingBehind) {
  openPhase();
  Value before = registrosGravados(dataDir());
  game().click(rightCard());
  ASSERT_TRUE(kickPlaying());
  // Starts at an impossible volume, so the check fails if the soundtrack is not playing at all.
  double lowered = -1;
  for (const auto& p : game().audio().playing())
    if (p.file.filename() == "trilha.mp3") lowered = p.volume;
  EXPECT_DOUBLE_EQ(lowered, 0.3);
  game().click("btnHome");
  EXPECT_EQ(loadedModule(), "");
  for (const auto& p : game().audio().playing()) {
    EXPECT_NE(p.file.filename(), "bola.mp3") << "the kick's sounds stop at once";
    if (p.file.filename() == "trilha.mp3") {
      EXPECT_DOUBLE_EQ(p.volume, 0.3) << "left lowered";
    }
  }
  // Long enough for the kick to have run its course, so a callback or tween that outlived the
  // phase would show up in the checks below.
  game().wait(10000);
  EXPECT_EQ(registrosGravados(dataDir()), before) << "nothing saved";
  EXPECT_EQ(shell().valor_fase, 1u);
  EXPECT_EQ(game().rt().tweens().count(), 0u);
}

}  // namespace
}  // namespace golvix::test
