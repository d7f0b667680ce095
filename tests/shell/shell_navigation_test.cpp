// Opening and closing screens: paths, the wait screen, what lies on top of
// what after each opening, and the home button.

#include <gtest/gtest.h>

#include "platform/display/Clip.h"
#include "platform/module/Slot.h"
#include "shell/Shell.h"
#include "tests/support/ShellFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Lets its tests start from the bare menu and read the stacking order and the sound button's place
// as values that compare in one EXPECT.
class NavigationTest : public ShellTest {
 protected:
  // startShell leaves the registration screen open over the menu. Closing it also chooses a
  // player, so tests that begin here find linha at 1, not 0.
  Shell& atMenu() {
    Shell& s = startShell();
    game().click("btnFechar");  // the registration screen closes itself
    return s;
  }
  // Returns the last n names of the bottom-to-top stack. The min keeps the range inside a shorter
  // stack: asking for 5 of 3 names gives those 3, and the comparison fails instead of reading
  // before the start.
  std::vector<std::string> top(std::size_t n) {
    auto all = stack();
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
  }
  std::pair<double, double> som() { return {shell().btnSom->x(), shell().btnSom->y()}; }
};

// Checks the path first as a string for all sixteen pairs, then by a real load.
TEST_F(NavigationTest, PhasePathsFollowThePartAndPhase) {
  Shell& s = startShell();
  for (int n = 1; n <= 4; ++n)
    for (int m = 1; m <= 4; ++m) {
      s.valor_parte = n;
      s.valor_fase = m;
      // With n = 2 and m = 3 this expects "parte2/parte2_fase3".
      EXPECT_EQ(s.caminhoFase(), "parte" + std::to_string(n) + "/parte" + std::to_string(n) +
                                     "_fase" + std::to_string(m));
    }
  s.valor_parte = 2;
  s.valor_fase = 3;
  s.removerEscolhaFases();
  s.telaInstrucoes();
  game().run("click btnOK\nframes 1");
  EXPECT_EQ(loadedModule(), "parte2/parte2_fase3");
}

TEST_F(NavigationTest, ARegistrationScreenClosingItselfLeavesTheMenuAndNoWaitScreen) {
  Shell& s = atMenu();
  EXPECT_EQ(loadedModule(), "");
  EXPECT_FALSE(s.carregadorFases);
  EXPECT_FALSE(waitScreenShown());
  EXPECT_EQ(s.linha, 1u);
  EXPECT_NE(game().shownElement("btnAdicao"), nullptr);
  game().click("btnAdicao");  // the menu takes clicks again
  game().frames(1);
  EXPECT_EQ(loadedModule(), "start_continue");
}

// The cases run one after another on the same shell, so each must be closed back to the bare menu
// before the next opens.
TEST_F(NavigationTest, WhatLiesOnTopAfterEachOpeningAndAfterHome) {
  Shell& s = atMenu();
  struct Case {
    const char* name;
    std::function<void()> open;
    std::vector<std::string> top;
    bool home;
    std::pair<double, double> som;
  };
  const Case cases[] = {
      {"start_continue",
       [&] { s.attach_startContinue(); },
       {"telaEspera", "carregadorFases", "btnHome", "btnSair", "btnSom"},
       true,
       {27, 501}},
      {"a phase",
       [&] {
         // Only the part left over from before is used here. The phase itself loads on the
         // dialog's OK, which is why the click belongs to the opening.
         s.valor_fase = 1;
         s.telaInstrucoes();
         game().click("btnOK");
       },
       {"telaEspera", "carregadorFases", "btnHome", "btnSair", "btnSom"},
       true,
       {27, 501}},
      {"score",
       [&] { s.chamaTelaScore(); },
       {"telaEspera", "carregadorFases", "btnHome", "btnSair"},
       true,
       {81, 475}},
      {"ranking",
       [&] { s.chamaTelaRanking(); },
       {"telaEspera", "carregadorFases", "btnHome", "btnSair"},
       true,
       {81, 475}},
      {"registration",
       [&] { s.clickBtn_trocarUsuario(); },
       {"telaEspera", "carregadorFases", "btnSair"},
       false,
       {81, 475}},
  };
  for (const auto& c : cases) {
    c.open();
    game().frames(1);
    // Only as many names as the case lists are compared, five for start_continue and three for
    // registration, so whatever lies further down is left open.
    EXPECT_EQ(top(c.top.size()), c.top) << c.name;
    EXPECT_EQ(s.btnHome->visible(), c.home) << c.name;
    EXPECT_EQ(som(), c.som) << c.name;
    if (c.home) {
      game().click("btnHome");
    } else {
      // Home is hidden over the registration screen, so that case has to be closed by the screen's
      // own button.
      game().click("btnFechar");
    }
    EXPECT_EQ(loadedModule(), "") << c.name;
    EXPECT_FALSE(waitScreenShown()) << c.name;
    EXPECT_FALSE(s.btnHome->visible()) << c.name;
    // Start_continue and a phase move the button to 27, 501; closing them must bring it back.
    EXPECT_EQ(som(), (std::pair<double, double>{81, 475})) << c.name;
  }
}

TEST_F(NavigationTest, AScreenThatCannotLoadLeavesTheWaitScreenAndWorkingButtons) {
  Shell& s = atMenu();
  s.valor_parte = 9;  // no such part: its phase does not exist
  s.valor_fase = 1;
  s.attach_sequenciaCorreta();
  game().frames(2);
  // The slot is kept in its failed state, so Home still has a screen to close and can take the
  // wait screen away with it.
  EXPECT_EQ(s.carregadorFases->state(), Slot::State::Failed);
  EXPECT_TRUE(waitScreenShown());
  EXPECT_EQ(top(2), (std::vector<std::string>{"btnHome", "btnSair"}));
  game().click("btnHome");
  EXPECT_FALSE(waitScreenShown());
  EXPECT_NE(game().shownElement("btnAdicao"), nullptr);
}

TEST_F(NavigationTest, HomeClosesTheScreenButNeverADialog) {
  Shell& s = atMenu();
  game().click("btnAdicao");
  game().run("frames 1\nclick btnStart");  // start_continue opens the instructions
  // Asserted, not just expected, because the pointer is dereferenced below.
  ASSERT_NE(s.mcTelaInstrucao.get(), nullptr);
  EXPECT_TRUE(s.btnHome->visible()) << "home stays visible between phases";
  game().click("btnHome");
  EXPECT_NE(s.mcTelaInstrucao.get(), nullptr);
  EXPECT_TRUE(s.mcTelaInstrucao->shown());
}

TEST_F(NavigationTest, HomeDuringAPhaseStopsItsSoundsAtOnce) {
  Shell& s = atMenu();
  s.valor_fase = 1;
  s.telaInstrucoes();
  game().run("click btnOK\nframes 1\nclick btnChute");
  bool kick = false;
  for (const auto& p : game().audio().playing()) kick |= p.file.filename() == "bola.mp3";
  // Without this the loop after Home would also pass if the kick had never sounded.
  ASSERT_TRUE(kick);
  game().click("btnHome");
  // No frame runs between the click and this check, so the sound has to stop within the click
  // itself.
  for (const auto& p : game().audio().playing()) EXPECT_NE(p.file.filename(), "bola.mp3");
}

}  // namespace
}  // namespace golvix::test
