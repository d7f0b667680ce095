// A phase whose questions cannot be read does not show a dead screen: it counts
// as a screen that cannot load, and the player goes home as from any other.

#include <gtest/gtest.h>

#include "platform/module/Slot.h"
#include "shell/Shell.h"
#include "tests/support/AssetCopy.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Starts the game on a copy of the assets with one phase's question bank broken, then clicks
// through the menus to that phase. For a bank that is not JSON, one with too few questions and one
// that is missing, the outcome must be the same: the slot reports a failed load, no phase exists,
// the wait screen shows and one log entry names the bank. The home button must then lead back to
// the menu.
class DamagedBankTest : public MatchTest {};

TEST_F(DamagedBankTest, APhaseWithoutUsableQuestionsIsAScreenThatCannotLoad) {
  const std::string bank = "parte3/parte3_fase1.banco.json";
  struct Case {
    const char* what;
    // Empty means that the bank is deleted from the copy, not that it is written with no content.
    std::optional<std::string> content;
  };
  const Case cases[] = {
      {"not JSON", std::string("{\"perguntas\": [")},
      {"too few questions",
       std::string(
           R"({"perguntas": [{"pergunta": "12", "alternativas": ["2 x 6", "2 x 3", "2 x 2", "2 x 8"]}]})")},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    AssetCopy copy;
    if (c.content)
      copy.replace(bank, *c.content);
    else
      copy.remove(bank);
    useAssets(copy.path());
    LogCapture log;
    // The player is stored before the game starts, since the clicks below pick mcBarra and never
    // type a name.
    gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br")});
    startGame();
    game().run("click mcBarra\nclick btnAvancar\nclick btnMultiplicacao\nframes 1\nclick btnStart");
    game().run("click btnOK\nframes 2");
    Shell& s = shell();
    ASSERT_NE(s.carregadorFases.get(), nullptr) << c.what;
    EXPECT_EQ(s.carregadorFases->state(), Slot::State::Failed) << c.what;
    EXPECT_EQ(phase(), nullptr) << c.what;
    EXPECT_NE(game().shownElement("telaEspera"), nullptr) << c.what << ": the wait screen shows";
    EXPECT_EQ(log.count("parte3_fase1"), 1) << c.what;
    game().click("btnHome");
    EXPECT_EQ(game().shownElement("telaEspera"), nullptr) << c.what;
    EXPECT_NE(game().shownElement("btnMultiplicacao"), nullptr) << c.what << ": the menu is back";
    // Runs while this case's asset copy still exists; the copy is destroyed as the iteration ends.
    wipe();
  }
}

}  // namespace
}  // namespace golvix::test
