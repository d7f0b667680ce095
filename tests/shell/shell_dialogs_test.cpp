// The dialogs between phases, chained as a part is played.

#include <gtest/gtest.h>

#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/support/ShellFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Walks through the shell's dialogs in the order a player meets them: instructions, phase, error
// box or congratulations, the next instructions, and the message that ends a part. atMenu starts
// the shell and reaches the menu, startPart opens the instructions of a part, and from there
// btnOK, btnFim, btnErro and btnParabens move the game on. The tests compare the open dialog with
// the shell's own table of texts and check the counters that must survive or be reset on the way.
class DialogTest : public ShellTest {
 protected:
  Shell& atMenu() {
    Shell& s = startShell();
    game().click("btnFechar");
    return s;
  }
  /// The instructions dialog's text, or "" when it is not open.
  std::string instructions() {
    // The pointer is null while no instructions are open, so the text is asked for only after that
    // check.
    Element* d = shell().mcTelaInstrucao.get();
    auto* t = d ? d->childAs<TextField>("texto") : nullptr;
    return t ? t->text() : "";
  }
  // Part and phase are given as the game counts them, from 1: text(3, 1) belongs to phase 1 of
  // multiplication.
  std::string text(int parte, int fase) { return shell().textoTelaInstrucoes[parte][fase][1]; }
  void startPart(const char* button) {
    // A frame passes between the clicks because btnStart belongs to the screen that the first one
    // opens.
    game().run(std::string("click ") + button + "\nframes 1\nclick btnStart");
  }
};

TEST_F(DialogTest, StartShowsThePhaseInstructionsAndOkLoadsThePhase) {
  Shell& s = atMenu();
  startPart("btnMultiplicacao");
  EXPECT_EQ(loadedModule(), "") << "the instructions close start_continue first";
  EXPECT_EQ(instructions(), text(3, 1));
  EXPECT_TRUE(s.mcTelaInstrucao->child("barra")->visible());
  game().run("click btnOK\nframes 1");
  EXPECT_EQ(s.mcTelaInstrucao.get(), nullptr);
  EXPECT_EQ(loadedModule(), "parte3/parte3_fase1");
  EXPECT_EQ(stack().back(), "btnSom") << "the sound button is raised over the phase";
  // The sound button stands at 27 during a phase and goes back to 81 at the menu, as the test of
  // the last message checks.
  EXPECT_EQ(s.btnSom->x(), 27);
}

TEST_F(DialogTest, APhaseEndLeadsToTheNextPhasesInstructions) {
  Shell& s = atMenu();
  startPart("btnMultiplicacao");
  game().run("click btnOK\nframes 1\nclick btnFim");
  EXPECT_EQ(s.valor_fase, 2u);
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(instructions(), text(3, 2));
  EXPECT_TRUE(s.btnHome->visible());
}

TEST_F(DialogTest, TheErrorBoxLeadsBackIntoTheSamePhaseAtItsQuestion) {
  Shell& s = atMenu();
  startPart("btnSubtracao");
  // Phase 1 is finished first so that the error happens in phase 2; a return to the start of the
  // part would then be noticed.
  game().run("click btnOK\nframes 1\nclick btnFim\nclick btnOK\nframes 1");
  ASSERT_EQ(loadedModule(), "parte2/parte2_fase2");
  game().click("btnErro");
  EXPECT_EQ(loadedModule(), "");
  ASSERT_NE(s.mcTelaErro.get(), nullptr);
  game().run("click btnOK");  // the error box's
  EXPECT_EQ(s.mcTelaErro.get(), nullptr);
  EXPECT_EQ(instructions(), text(2, 2));
  game().run("click btnOK\nframes 1");
  EXPECT_EQ(loadedModule(), "parte2/parte2_fase2");
  // The question number has to outlive both dialogs. A reset like the one after the
  // congratulations would leave 1 here.
  EXPECT_EQ(s.valor_pergunta, 12u);
}

TEST_F(DialogTest, TheCongratulationDialogResetsAndLeadsToTheNextPhase) {
  Shell& s = atMenu();
  startPart("btnSubtracao");
  game().run("click btnOK\nframes 1\nclick btnFim\nclick btnOK\nframes 1");
  // These three differ from the values expected after the reset (1, 0 and 0), so the checks fail
  // if nothing is cleared.
  s.valor_pergunta = 20;
  s.quantidadeAcertos = 4;
  s.quantidadeEstrela = 2;
  game().click("btnParabens");
  ASSERT_NE(s.mcTelaAcerto.get(), nullptr);
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(s.valor_pergunta, 1u);
  EXPECT_EQ(s.quantidadeAcertos, 0);
  EXPECT_EQ(s.quantidadeEstrela, 0u);
  game().click("btnContinuar");
  EXPECT_EQ(s.mcTelaAcerto.get(), nullptr);
  EXPECT_EQ(instructions(), text(2, 3));
}

TEST_F(DialogTest, TheEndOfPartMessageFollowsTheStoredStars) {
  struct Case {
    int estrelas;
    const char* message;
  };
  // One and two stars share a message; none and three have their own.
  const Case cases[] = {
      {0, "Continue se esforçando e fazendo gols para ganhar a taça!"},
      {1, "Continue fazendo gols para ganhar a taça de ouro!"},
      {2, "Continue fazendo gols para ganhar a taça de ouro!"},
      {3, "Parabéns pela conquista!!!"},
  };
  Shell& s = atMenu();
  for (const auto& c : cases) {
    game().click("btnDivisao");
    game().frames(1);
    // The start screen is taken away by hand so that telaInstrucoes can be called directly,
    // without playing four phases for each case.
    s.removerEscolhaFases();
    Record& r = s.registroAtual();
    r.set(chave("estrela", 4), c.estrelas);
    // 5 is one past the last phase and marks the part as played to its end; the record and the
    // shell are both set to it.
    r.set(chave("fase", 4), 5);
    s.valor_fase = 5;
    s.telaInstrucoes();
    EXPECT_EQ(instructions(), c.message) << c.estrelas;
    Element* d = s.mcTelaInstrucao.get();
    EXPECT_FALSE(d->child("barra")->visible());
    EXPECT_EQ(d->child("mcPrincipal")->findAs<TextField>("texto")->text(), "");
    // Saved before the player presses OK: the part starts afresh next time.
    Value stored = storedRecords();
    // Read from storage and not from r, which shows that the save has happened. The stored phase
    // is 1 again while valor_fase is still 5.
    EXPECT_EQ(stored.asList()[s.linha].asRecord().get("fase4").asInt(), 1) << c.estrelas;
    game().click("btnOK");
    EXPECT_EQ(s.mcTelaInstrucao.get(), nullptr);
    EXPECT_FALSE(s.btnHome->visible());
    EXPECT_EQ(s.btnSom->x(), 81);
    EXPECT_EQ(s.btnSom->y(), 475);
    EXPECT_EQ(s.valor_fase, 5u) << "until a part button sets it";
    EXPECT_EQ(loadedModule(), "");
  }
}

TEST_F(DialogTest, AFullPartRunsThroughItsFourPhasesBackToTheMenu) {
  Shell& s = atMenu();
  startPart("btnAdicao");
  for (int fase = 1; fase <= 4; ++fase) {
    EXPECT_EQ(instructions(), text(1, fase));
    game().run("click btnOK\nframes 1");
    EXPECT_EQ(loadedModule(), "parte1/parte1_fase" + std::to_string(fase));
    // Leads to the next phase's instructions, which the top of the loop checks. After phase 4 the
    // closing message opens instead, and the btnOK below closes it.
    game().click("btnFim");
  }
  EXPECT_EQ(s.registroAtual().get("finalizado1"), Value(true));
  // The part is marked as finished, yet its phase goes back to 1, so it can be played again from
  // the start.
  EXPECT_EQ(s.registroAtual().get("fase1").asInt(), 1);
  game().click("btnOK");
  EXPECT_NE(game().shownElement("btnAdicao"), nullptr);
}

}  // namespace
}  // namespace golvix::test
