// The ways single phases differ: which questions are pictures, what the
// teachers' shortcut sets, whether the soundtrack is lowered for a kick, and
// the one phase whose last kick leads to the congratulations first.

#include <gtest/gtest.h>

#include "match/Fase.h"
#include "platform/display/TextField.h"
#include "shell/Shell.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Opens single phases of the four parts and checks where they depart from the common course:
// pictures in place of question text, the shortcut's figures, the soundtrack's volume and the
// dialog after the last kick. Several tests walk a table or a grid of parts and phases, opening a
// phase, acting on it and wiping before the next. The wipe matters because shell and record
// outlive a phase, so one case could otherwise colour the next.
class VariantesTest : public MatchTest {
 protected:
  std::string painel() { return game().text("textoPergunta"); }
  /// The picture of question q of the phase on show, when it is on the stage.
  Element* figura(int fase, int q) {
    return game().shownElement("fase" + std::to_string(fase) + "_alternativa" + std::to_string(q));
  }
};

TEST_F(VariantesTest, PicturesReplaceThePanelTextFromTheirFirstQuestionOn) {
  struct Case {
    int fase, pergunta;
    bool figura;
  };
  // The cases sit on both sides of each border: in part 4, pictures begin at question 11 of phase
  // 3 and at question 26 of phase 4, and both last to question 30.
  const Case cases[] = {{3, 10, false}, {3, 11, true}, {3, 30, true},
                        {4, 25, false}, {4, 26, true}, {4, 30, true}};
  for (const auto& c : cases) {
    Fase& f = openPhase(4, c.fase, c.pergunta);
    Element* fig = figura(c.fase, c.pergunta);
    EXPECT_EQ(fig != nullptr, c.figura) << "phase " << c.fase << " question " << c.pergunta;
    if (c.figura) {
      ASSERT_NE(fig, nullptr);
      EXPECT_EQ(painel(), "") << "question " << c.pergunta;
      Element* lugar = f.find("mcPosicao");
      ASSERT_NE(lugar, nullptr);
      // Both origins are taken to stage coordinates, so the comparison holds whatever parents the
      // picture and its placeholder have.
      Point at = lugar->worldTransform().apply({0, 0});
      Point shown = fig->worldTransform().apply({0, 0});
      EXPECT_DOUBLE_EQ(shown.x, at.x);
      EXPECT_DOUBLE_EQ(shown.y, at.y);
      EXPECT_DOUBLE_EQ(fig->scaleX(), 0.9);
      EXPECT_DOUBLE_EQ(fig->scaleY(), 0.9);
    } else {
      EXPECT_EQ(painel(), f.Array_pergunta[static_cast<std::size_t>(c.pergunta)]);
    }
    wipe();
  }
}

TEST_F(VariantesTest, APictureGoesWithItsQuestionAfterTheKickAndAfterATimeOut) {
  Fase& f = openPhase(4, 3, 11);
  ASSERT_NE(figura(3, 11), nullptr);
  answer(true);
  ASSERT_EQ(f.pergunta, 12u);
  EXPECT_EQ(figura(3, 11), nullptr) << "gone after its kick";
  EXPECT_NE(figura(3, 12), nullptr) << "the next question's own picture";
  // A count of one shows that the old picture was also dropped from the phase's own list, not just
  // hidden from the stage.
  EXPECT_EQ(f.figuras.size(), 1u);
  // A question lasts 15 seconds; the extra 50 ms carry the clock past that limit without using up
  // much of the next question.
  game().wait(15050);  // question 12 runs out
  ASSERT_EQ(f.pergunta, 13u);
  EXPECT_EQ(figura(3, 12), nullptr) << "gone after its time-out";
  EXPECT_NE(figura(3, 13), nullptr);
  EXPECT_EQ(f.figuras.size(), 1u);
}

TEST_F(VariantesTest, TheShortcutSetsEachPhasesStarsAndPoints) {
  for (int parte = 1; parte <= 4; ++parte) {
    for (int fase = 1; fase <= 4; ++fase) {
      openPhase(parte, fase);
      game().wait(83);  // one tick: 59 whole seconds left
      game().click("botaoAcerto");
      const Record& r = shell().registroAtual();
      const int estrelas = parte <= 2 ? 2 : 3;
      // The usual sum is 30 + 59 = 89; the last phase of part 4 gives 303 + 59 = 362 instead. The
      // points of earlier phases play no part, as the shortcut sets the total.
      const int pontos = (parte == 4 && fase == 4 ? 303 : 30) + 59;
      std::string where = "part " + std::to_string(parte) + " phase " + std::to_string(fase);
      EXPECT_EQ(r.get("estrela" + std::to_string(parte)).asInt(), estrelas) << where;
      EXPECT_EQ(r.get("pontosGanho" + std::to_string(parte)).asInt(), pontos) << where;
      wipe();
    }
  }
}

TEST_F(VariantesTest, TheSoundtrackIsLoweredForAKickExceptInSubtractionsMiddlePhases) {
  for (int parte = 1; parte <= 4; ++parte) {
    for (int fase = 1; fase <= 4; ++fase) {
      openPhase(parte, fase);
      game().click(rightCard());
      game().frames(2);
      ASSERT_TRUE(kickPlaying());
      // Part 2 keeps full volume in phases 2 and 3, while its phases 1 and 4 lower it like the
      // other parts.
      const bool mantida = parte == 2 && (fase == 2 || fase == 3);
      std::string where = "part " + std::to_string(parte) + " phase " + std::to_string(fase);
      EXPECT_DOUBLE_EQ(shell().volumeControl, mantida ? 1.0 : 0.3) << where;
      finishKick();
      EXPECT_DOUBLE_EQ(shell().volumeControl, 1.0) << where << ": restored after the kick";
      wipe();
    }
  }
}

TEST_F(VariantesTest, OnlyTheLastKickOfSubtractionsSecondPhaseCongratulatesFirst) {
  struct Case {
    int parte, fase;
    const char* como;
    bool parabens;
  };
  // The first row is the one that congratulates. The next three end the same phase in other ways,
  // and the last two answer question 30 in a neighbouring phase and in the same phase of another
  // part.
  const Case cases[] = {{2, 2, "answer", true},  {2, 2, "time-out", false},
                        {2, 2, "star", false},   {2, 2, "shortcut", false},
                        {2, 3, "answer", false}, {3, 2, "answer", false}};
  for (const auto& c : cases) {
    std::string where = std::string(c.como) + " in part " + std::to_string(c.parte) + " phase " +
                        std::to_string(c.fase);
    // The star case needs ten right answers in a row, so it starts at 20 and stops with question
    // 30 still open; the button then ends the phase, not the last answer. The other cases start at
    // 30, where one answer or time-out is enough.
    Fase& f = openPhase(c.parte, c.fase, std::string(c.como) == "star" ? 20 : 30);
    if (std::string(c.como) == "answer") {
      answer(true);
    } else if (std::string(c.como) == "time-out") {
      game().wait(15050);
    } else if (std::string(c.como) == "star") {
      for (int q = 20; q <= 29; ++q) answer(true);  // ten in a row: a star, question 30 open
      ASSERT_EQ(f.pergunta, 30u) << where;
      game().click("botaoEstrela");
    } else {
      game().click("botaoAcerto");
    }
    EXPECT_EQ(phase(), nullptr) << where;
    // Checked while the dialog is still up, so the record must not wait for the child to press a
    // button.
    EXPECT_EQ(shell().registroAtual().get("fase" + std::to_string(c.parte)).asInt(), c.fase + 1)
        << where << ": recorded first";
    // Exactly one of the two dialogs may be open: the congratulations hold back the instructions
    // until btnContinuar is clicked.
    EXPECT_EQ(shell().mcTelaAcerto.get() != nullptr, c.parabens) << where;
    EXPECT_EQ(shell().mcTelaInstrucao.get() != nullptr, !c.parabens) << where;
    if (c.parabens) {
      game().click("btnContinuar");
      ASSERT_NE(shell().mcTelaInstrucao.get(), nullptr) << where;
      EXPECT_EQ(shell().valor_fase, 3u) << where << ": the next phase's instructions";
    }
    wipe();
  }
}

TEST_F(VariantesTest, TheErrorButtonOfTheFirstPhaseStopsTheMatchAsEverywhere) {
  Fase& f = openPhase(1, 1);
  answer(true);
  // Taken after one answer, so the match has moved past its first question and the number handed
  // to the shell cannot just be the starting value. It is copied before the click removes the
  // phase.
  std::uint32_t q = f.pergunta;
  game().click("botaoErro");
  EXPECT_EQ(phase(), nullptr);
  EXPECT_NE(shell().mcTelaErro.get(), nullptr);
  EXPECT_EQ(shell().valor_pergunta, q);
}

}  // namespace
}  // namespace golvix::test
