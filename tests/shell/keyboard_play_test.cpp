// The real game played with the keyboard: Enter and Escape on every screen that
// takes them, the Tab order of the registration screen, keys 1 to 4 on the
// answers exactly as clicks, and the focus ring that shows what takes a key.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "match/Fase.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/module/Slot.h"
#include "shell/Shell.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Sends keys to the running game and checks that each acts like a click on the matching control,
// or does nothing where that control is covered, hidden or disabled. A test brings up a screen
// with startGame, atTheMainMenu or openPhase, sends its keys through key(), which lets one frame
// pass after each, and then reads the loaded module, the dialogs, the focus or the fields of the
// phase. An empty module name stands for the main menu, where no module is loaded.
class KeyboardPlay : public MatchTest {
 protected:
  /// A registered player at the main menu.
  void atTheMainMenu() {
    gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br"), jogador("Bia", "bia@escola.br")});
    startGame();
    // The row is clicked first because btnAvancar is disabled while the form is empty; choosing a
    // player enables it.
    game().run("click mcBarra\nclick btnAvancar");
  }
  void key(const std::string& k) { game().run("key " + k + "\nframes 1"); }
  bool dialogShown(const std::string& name) { return game().shownElement(name) != nullptr; }
  /// What has focus, by its name, or a list row by the name it shows.
  std::string focused() {
    Stage& s = game().stage();
    // The stage keeps the focused text field apart from the focused button, so both are asked, and
    // "" means that neither has focus.
    if (TextField* f = s.focus()) return f->name();
    Element* b = s.focusedButton();
    if (!b) return "";
    // The rows of the list share the name "mcBarra", so only the text inside tells them apart, as
    // in "row Ana".
    if (b->name() == "mcBarra")
      if (auto* t = b->findAs<TextField>("texto")) return "row " + t->text();
    return b->name();
  }
  /// The keys tagged beside the rings, as drawn now, left to right.
  std::vector<std::string> ringTags() {
    std::vector<std::pair<double, std::string>> tags;
    Element* camada = shell().aneisDeFoco().camada();
    // A missing layer and a hidden one both count as no rings on show.
    if (!camada || !camada->shown()) return {};
    for (std::size_t i = 0; i < camada->numChildren(); ++i)
      if (auto* t = dynamic_cast<TextField*>(camada->childAt(i)))
        tags.emplace_back(t->worldBounds().x, t->text());
    // Pairs sort by x first, so the result follows the places on screen and not the order in which
    // the tags were added.
    std::sort(tags.begin(), tags.end());
    std::vector<std::string> out;
    for (auto& [x, t] : tags) out.push_back(t);
    return out;
  }
};

TEST_F(KeyboardPlay, EnterPressesTheMainButtonAndEscapeGoesHomeWhereHomeIsShown) {
  // Each case runs setUp, sends one key and then runs check; where names the case in a failure.
  struct Case {
    const char* where;
    std::function<void()> setUp;
    const char* key;
    std::function<void()> check;
  };
  // Stops with the instructions for phase 1 of multiplication still open, so the key under test is
  // the first thing they receive.
  auto instrucoes = [this] {
    atTheMainMenu();
    game().run("click btnMultiplicacao\nframes 2\nclick btnStart\nframes 1");
  };
  const Case cases[] = {
      {"instructions: Enter opens the phase", instrucoes, "Return",
       [this] {
         EXPECT_EQ(loadedModule(), "parte3/parte3_fase1");
         EXPECT_FALSE(dialogShown("instrucoes"));
       }},
      {"instructions: the veil covers home, so Escape does nothing", instrucoes, "Escape",
       [this] {
         EXPECT_TRUE(dialogShown("instrucoes"));
         // Home is visible here and still Escape does not reach it: being covered by the veil is
         // enough to block the key.
         EXPECT_TRUE(shell().btnHome->visible());
       }},
      {"error box: Enter shows the instructions",
       [this] {
         openPhase(3, 2);
         shell().funcaoErro();
       },
       "Keypad Enter",
       [this] {
         EXPECT_FALSE(dialogShown("caixaErro"));
         EXPECT_TRUE(dialogShown("instrucoes"));
       }},
      {"congratulations: Enter shows the next instructions",
       [this] {
         openPhase(2, 2);
         // Set by hand because the dialog is opened directly, without finishing phase 2 first.
         shell().valor_fase = 3;
         shell().telaParabens();
       },
       "Return",
       [this] {
         EXPECT_FALSE(dialogShown("parabens"));
         EXPECT_TRUE(dialogShown("instrucoes"));
       }},
      {"phase: Escape goes home", [this] { openPhase(3, 1); }, "Escape",
       [this] {
         EXPECT_EQ(loadedModule(), "");
         EXPECT_FALSE(shell().btnHome->visible());
       }},
      {"phase: Enter is no answer", [this] { openPhase(3, 1); }, "Return",
       [this] { EXPECT_EQ(phase()->pegarID.value(), 0u); }},
      {"score card: Escape goes home",
       [this] {
         atTheMainMenu();
         game().click("score");
       },
       "Escape", [this] { EXPECT_EQ(loadedModule(), ""); }},
      {"registration, form not right: Enter does nothing",
       [this] {
         startGame();
         // Only the name is typed; the next case adds the address and the number, and there the
         // same key goes through.
         typeInto("txtNome", "Caio");
       },
       "Return", [this] { EXPECT_EQ(loadedModule(), "TelaCadastro"); }},
      {"registration, form right: Enter enters",
       [this] {
         startGame();
         typeInto("txtNome", "Caio");
         typeInto("txtEmail", "caio@escola.br");
         typeInto("txtNumero", "7");
       },
       "Return",
       [this] {
         EXPECT_EQ(loadedModule(), "");
         EXPECT_EQ(shell().nomeDigitado, "Caio");
       }},
      {"registration: Escape does nothing, home is hidden", [this] { startGame(); }, "Escape",
       [this] { EXPECT_EQ(loadedModule(), "TelaCadastro"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The cases share one test object, so each begins by clearing what the one before it left
    // behind.
    wipe();
    c.setUp();
    key(c.key);
    c.check();
  }
}

TEST_F(KeyboardPlay, EnterAndEscapeAnswerNoToTheDeleteQuestionYesOnlyByItsOwnButton) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br")});
  startGame();
  for (const char* k : {"Return", "Escape"}) {
    game().run("click mcBarra\nclick btnApagar");
    ASSERT_TRUE(dialogShown("telaConfirmacao"));
    key(k);
    EXPECT_FALSE(dialogShown("telaConfirmacao")) << k;
    // Ana must still be listed, also because the next round and the steps after the loop click her
    // row again.
    EXPECT_EQ(listed().size(), 1u) << k << " deleted nobody";
  }
  game().run("click mcBarra\nclick btnApagar");
  key("Tab");
  EXPECT_EQ(focused(), "btnSim") << "the form under the dialog is out of reach";
  key("Tab");
  EXPECT_EQ(focused(), "btnNao");
  // Steps back from btnNao to btnSim, which Space then presses.
  key("Shift+Tab");
  key("Space");
  EXPECT_TRUE(listed().empty()) << "Yes, chosen on purpose, deletes";
}

TEST_F(KeyboardPlay, TabGoesThroughTheListTheFieldsAndTheButtonsThatTakeClicks) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br"), jogador("Bia", "bia@escola.br")});
  startGame();
  using Order = std::vector<std::string>;
  Order order;
  // Seven presses for six stops: the last one lands on Ana's row again and shows that the order
  // wraps round.
  for (int i = 0; i < 7; ++i) {
    key("Tab");
    order.push_back(focused());
  }
  EXPECT_EQ(order,
            (Order{"row Ana", "row Bia", "txtNome", "txtEmail", "txtNumero", "btnSair", "row Ana"}))
      << "Delete and Advance are disabled";
  key("Return");  // on Ana's row: as a click on it
  EXPECT_EQ(game().text("txtNome"), "Ana");
  order.clear();
  // Focus is still on Ana's row, so the first step back wraps to btnSair. Choosing her has enabled
  // btnAvancar and btnApagar, which now take their turn.
  for (int i = 0; i < 6; ++i) {
    key("Shift+Tab");
    order.push_back(focused());
  }
  EXPECT_EQ(order,
            (Order{"btnSair", "btnAvancar", "btnApagar", "txtNumero", "txtEmail", "txtNome"}));
  key("Tab");
  EXPECT_EQ(focused(), "txtEmail");
  // Here 1 is a character for the focused field, although in a phase the same key is an answer.
  key("1");
  EXPECT_EQ(loadedModule(), "TelaCadastro") << "a digit typed is no press";
  EXPECT_EQ(game().text("txtEmail"), "ana@escola.br1");
}

TEST_F(KeyboardPlay, KeysOneToFourAnswerAtThatPlaceThroughTheSameCheckAsAClick) {
  Fase& fase = openPhase(3, 1);
  for (int k = 1; k <= 4; ++k) {
    // The question, the right card and the score are read before the key is sent, since the answer
    // changes the score and the end of the kick moves on to the next question.
    std::uint32_t q = fase.pergunta;
    std::string card = "alternativa" + std::to_string(k);
    bool right = rightCard() == card;
    std::uint32_t before = fase.acerto.value();
    key(std::to_string(k));
    EXPECT_EQ(fase.pegarID.value(), static_cast<std::uint32_t>(k));
    EXPECT_EQ(fase.acertoErro, right ? "acerto" : "erro");
    // A right answer adds one and a wrong one takes one away, but never below zero: 3 becomes 4 or
    // 2, and 0 becomes 1 or stays 0. The score is unsigned, so the zero case has to be kept apart.
    EXPECT_EQ(fase.acerto.value(), right ? before + 1 : (before == 0 ? 0 : before - 1));
    EXPECT_TRUE(kickPlaying());
    // 5 - k is never k itself (1 gives 4, 2 gives 3), so a second answer let through would change
    // pegarID.
    key(std::to_string(5 - k));  // the answers are blocked while the kick plays
    EXPECT_EQ(fase.pegarID.value(), static_cast<std::uint32_t>(k));
    finishKick();
    EXPECT_EQ(fase.pergunta, q + 1);
  }
  key("Keypad 2");
  EXPECT_EQ(fase.pegarID.value(), 2u);
  // The kick has to end first; otherwise the block on answers, and not the key itself, could be
  // why 5 does nothing.
  finishKick();
  key("5");
  EXPECT_FALSE(kickPlaying()) << "there is no fifth answer";
}

TEST_F(KeyboardPlay, TheRingTagsWhatTakesAKeyWhileTheKeyboardIsInUse) {
  openPhase(3, 1);
  EXPECT_TRUE(ringTags().empty()) << "nothing before a key is pressed";
  key("F1");  // any key
  EXPECT_EQ(ringTags(), (std::vector<std::string>{"1", "2", "3", "4", "Esc"}));
  key("Tab");
  // The first Tab lands on the home button, and its tag changes from Esc to Enter.
  EXPECT_EQ(ringTags(), (std::vector<std::string>{"1", "2", "3", "4", "Enter"}))
      << "the focused home button is pressed by Enter";
  key("1");
  finishKick();
  game().frames(2);
  // Four answers and home make five.
  EXPECT_EQ(ringTags().size(), 5u) << "the rings come back with the next question";
  key("2");
  // Home still has focus from the Tab above, so its tag remains Enter.
  EXPECT_EQ(ringTags(), (std::vector<std::string>{"Enter"})) << "answers take no key during a kick";
  finishKick();
  game().click(rightCard());
  EXPECT_TRUE(ringTags().empty()) << "a click hides the rings";
}

}  // namespace
}  // namespace golvix::test
