// The shell's Home and Exit buttons, on every screen that shows both: far enough
// apart that a child aiming at Home does not leave the game, and covering no
// text of the screen below.

#include <gtest/gtest.h>

#include <functional>

#include "platform/display/TextField.h"
#include "shell/Shell.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

class TopBarTest : public MatchTest {
 protected:
  // Walks the tree depth first and keeps the shown fields that hold text. An empty field has
  // bounds but nothing to cover, so it is left out.
  void collectTexts(Element& e, std::vector<TextField*>& out) {
    for (std::size_t i = 0; i < e.numChildren(); ++i) {
      Element* c = e.childAt(i);
      if (auto* t = dynamic_cast<TextField*>(c); t && t->shown() && !t->text().empty())
        out.push_back(t);
      collectTexts(*c, out);
    }
  }
};

TEST_F(TopBarTest, HomeAndExitStandApartAndCoverNoText) {
  struct Caso {
    const char* screen;
    std::function<void()> open;
  };
  const Caso casos[] = {
      {"start_continue", [&] { game().run("click btnMultiplicacao\nframes 2"); }},
      {"score", [&] { game().run("click score\nframes 2"); }},
      {"ranking", [&] { game().run("click ranking\nframes 2"); }},
      {"the teacher's page", [&] { game().run("click Shift+score\nframes 2"); }},
      {"a phase",
       [&] {
         game().run("click btnMultiplicacao\nframes 2\nclick btnStart\nclick btnOK\nframes 2");
       }},
  };
  for (const Caso& c : casos) {
    // Each case stores one player and starts a new game, and the wipe at the end clears the data
    // for the next.
    gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br")});
    startGame();
    // Gets past the registration screen, so that every opening below starts from the menu.
    game().run("click mcBarra\nclick btnAvancar");
    c.open();
    // The distances below say nothing about a button that is not on the screen.
    ASSERT_TRUE(shell().btnHome->shown() && shell().btnSair->shown()) << c.screen;
    Rect home = shell().btnHome->worldBounds(), sair = shell().btnSair->worldBounds();
    // Measured from Home's right edge to Exit's left edge; overlapping or swapped buttons give a
    // negative gap and fail too.
    EXPECT_GE(sair.x - home.right(), 24) << c.screen;
    EXPECT_GE(home.w, 64) << c.screen;
    std::vector<TextField*> texts;
    // Only the loaded screen is searched, so the shell's own texts outside the slot do not count.
    collectTexts(*shell().carregadorFases.get(), texts);
    for (TextField* t : texts)
      EXPECT_FALSE(home.intersects(t->worldBounds()))
          << c.screen << ": Home covers \"" << t->text() << "\"";
    wipe();
  }
}

}  // namespace
}  // namespace golvix::test
