// Starting a part afresh or continuing it.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "screens/StartContinue.h"
#include "shell/Shell.h"
#include "tests/support/PlayerScreens.h"

namespace golvix::test {
namespace {

using namespace platform;

// Covers the screen between the menu and a part, where a player starts afresh or continues. Each
// test stores a player with a chosen state for multiplication, whose keys end in 3, and opens the
// screen through the menu. It then presses a button and compares three things: the shell's phase
// and points, the instructions that open, and the record read back from the data directory.
class StartContinueTest : public PlayerScreensTest {
 protected:
  /// Picks the stored player and chooses multiplication.
  void chooseMultiplication() {
    startGame();
    game().run("click mcBarra\nclick btnAvancar\nclick btnMultiplicacao\nframes 1");
    ASSERT_EQ(loadedModule(), "start_continue");
  }
  // Gives an empty text while no instruction screen is open, so a comparison with the expected
  // instructions fails without a crash.
  std::string instructionsShown() {
    Element* d = shell().mcTelaInstrucao.get();
    auto* t = d ? d->childAs<TextField>("texto") : nullptr;
    return t ? t->text() : "";
  }
  // Reads what was saved, not the shell's copy in memory. The first player is at index 1, because
  // entry 0 of the list is not a player.
  Record stored() { return registrosGravados(dataDir()).asList()[1].asRecord(); }
};

TEST_F(StartContinueTest, ANewPlayerCanOnlyStartAndStartsWithoutAQuestion) {
  gravarJogadores(dataDir(), {jogador("Ana")});
  chooseMultiplication();
  EXPECT_EQ(game().text("textoParte"), "Multiplicação");
  Element* cont = game().stage().find("btnContinue");
  // Phase 1 leaves nothing to continue, so the button is dimmed to 0.3 but stays on the stage and
  // can still be clicked.
  EXPECT_DOUBLE_EQ(cont->alpha(), 0.3);
  game().click("btnContinue");
  EXPECT_EQ(loadedModule(), "start_continue") << "a dimmed Continue does nothing";
  game().click("btnStart");
  EXPECT_EQ(loadedModule(), "");
  // The first index is the part and the second the phase: [3][1] is multiplication at phase 1, and
  // the Continue test below expects [3][3].
  EXPECT_EQ(instructionsShown(), shell().textoTelaInstrucoes[3][1][1]);
  EXPECT_EQ(shell().valor_fase, 1u);
  EXPECT_TRUE(stored().get("tempoFase3").isNone()) << "Start leaves the time with no value";
}

// Begins every test on the screen with multiplication at phase 3 and 25 points, the state in which
// Continue is lit and Start asks before it clears.
class PartInProgress : public StartContinueTest {
 protected:
  void SetUp() override {
    Record ana = jogador("Ana");
    ana.set("fase3", 3);
    ana.set("pontosGanho3", 25);
    ana.set("tempoFase3", "00:41:2");
    ana.set("estrela3", 1);
    gravarJogadores(dataDir(), {ana});
    chooseMultiplication();
  }
};

TEST_F(PartInProgress, ContinueResumesAtTheStoredPhaseWithItsPoints) {
  EXPECT_DOUBLE_EQ(game().stage().find("btnContinue")->alpha(), 1);
  // Set to 0 first, so the 25 checked below can only come from the record.
  shell().acerto = 0;
  game().click("btnContinue");
  EXPECT_EQ(shell().valor_fase, 3u);
  EXPECT_EQ(shell().acerto, 25u);
  EXPECT_EQ(instructionsShown(), shell().textoTelaInstrucoes[3][3][1]);
}

TEST_F(PartInProgress, StartAsksAndNoLeavesEverythingAsItWas) {
  game().click("btnStart");
  auto* tela = screen<StartContinue>();
  ASSERT_NE(tela, nullptr);
  ASSERT_TRUE(tela->mcTelaConfirmacao.aberta());
  game().click("btnContinue");  // lands on the question's veil
  EXPECT_EQ(loadedModule(), "start_continue");
  // The handler is called directly because a click would be caught by the veil and never reach it.
  tela->clickBtnStart();  // a second press opens no second question
  EXPECT_TRUE(tela->mcTelaConfirmacao.aberta());
  game().click("btnNao");
  EXPECT_FALSE(tela->mcTelaConfirmacao.aberta());
  EXPECT_EQ(loadedModule(), "start_continue");
  // The phase and the points are read from the saved data, which No must leave untouched.
  EXPECT_EQ(stored().get("fase3"), Value(3));
  EXPECT_EQ(stored().get("pontosGanho3"), Value(25));
}

TEST_F(PartInProgress, StartWithYesClearsThePartAndOpensPhaseOne) {
  // Filled beforehand, so the 0 expected later shows that Yes clears the running points as well as
  // the stored ones.
  shell().acerto = 25;
  game().run("click btnStart\nclick btnSim");
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(instructionsShown(), shell().textoTelaInstrucoes[3][1][1]);
  EXPECT_EQ(shell().valor_fase, 1u);
  EXPECT_EQ(shell().acerto, 0u);
  EXPECT_EQ(stored().get("fase3"), Value(1));
  EXPECT_EQ(stored().get("pontosGanho3"), Value(0));
  EXPECT_TRUE(stored().get("tempoFase3").isNone());
  EXPECT_EQ(stored().get("finalizado3"), Value(false));
  EXPECT_EQ(stored().get("estrela3"), Value(1)) << "the stars stay until a phase ends again";
}

TEST_F(StartContinueTest, AFinishedPartStandsAtPhaseOneAndStartClearsItWithoutAsking) {
  Record ana = jogador("Ana");
  // A finished part is stored at phase 1 with its points kept. The phase alone dims Continue, and
  // Start goes ahead without a question although there are 140 points to lose.
  ana.set("fase3", 1);
  ana.set("pontosGanho3", 140);
  ana.set("tempoFase3", "00:12:0");
  ana.set("finalizado3", true);
  ana.set("estrela3", 2);
  gravarJogadores(dataDir(), {ana});
  chooseMultiplication();
  EXPECT_DOUBLE_EQ(game().stage().find("btnContinue")->alpha(), 0.3);
  game().click("btnStart");
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(stored().get("pontosGanho3"), Value(0));
  EXPECT_EQ(stored().get("finalizado3"), Value(false));
  EXPECT_TRUE(stored().get("tempoFase3").isNone());
  EXPECT_EQ(stored().get("estrela3"), Value(2));
}

/// Links `real` into `copy` entry by entry, leaving out the file at `missing`.
void linkWithout(const std::filesystem::path& real, const std::filesystem::path& copy,
                 const std::filesystem::path& missing) {
  // Only the path's first component matters at each level. For "art/main/btnMultiplicacao.svg" the
  // entry "art" becomes a real directory, then "main" inside it, and everything beside them is
  // linked whole.
  std::filesystem::path first = *missing.begin();
  for (const auto& e : std::filesystem::directory_iterator(real)) {
    auto name = e.path().filename();
    // At the last level `missing` is a single name equal to `first`, so neither branch runs and
    // the file is left out.
    if (name != first) {
      std::filesystem::create_symlink(e.path(), copy / name);
    } else if (missing != first) {
      std::filesystem::create_directory(copy / name);
      // Drops the component just handled: "art/main/btnMultiplicacao.svg" goes on as
      // "main/btnMultiplicacao.svg".
      linkWithout(e.path(), copy / name, missing.lexically_relative(first));
    }
  }
}

TEST_F(StartContinueTest, AMissingButtonPictureStillLeadsToItsPart) {
  TempDir copy;
  linkWithout(GOLVIX_DEFAULT_ASSETS, copy.path(), "art/main/btnMultiplicacao.svg");
  // The assets are exchanged before chooseMultiplication() starts the game.
  useAssets(copy.path());
  // Static, so that the sink's lambda can reach it without a capture; it is cleared because it
  // would keep its lines if the test ran again in the same process.
  static std::vector<std::string> lines;
  lines.clear();
  setLogSink([](LogLevel, std::string_view line) { lines.emplace_back(line); });
  gravarJogadores(dataDir(), {jogador("Ana")});
  chooseMultiplication();
  EXPECT_EQ(game().text("textoParte"), "Multiplicação");
  // Going home shows the menu a second time, which is what gives the message a chance to be
  // repeated.
  game().run("click btnHome\nclick btnMultiplicacao\nframes 1");
  EXPECT_EQ(loadedModule(), "start_continue");
  // The sink is taken off before the count, so later tests do not write into this list.
  setLogSink(nullptr);
  int told = 0;
  for (const auto& l : lines)
    told += l.find("btnMultiplicacao.svg cannot be shown") != std::string::npos;
  EXPECT_EQ(told, 1) << "said once, however often the menu shows";
}

TEST_F(StartContinueTest, AStoredPhaseTheGameNeverWritesLeavesOnlyStart) {
  // Too large, far below zero, just under and just over the phases, not whole, and the right digit
  // stored as text. A number 3 is accepted in the tests above, so "3" fails only by its type.
  const Value fases[] = {1e300, -1.7e308, 0, 6, 2.5, "3"};
  for (const Value& fase : fases) {
    Record ana = jogador("Ana");
    ana.set("fase3", fase);
    ana.set("pontosGanho3", 25);
    gravarJogadores(dataDir(), {ana});
    chooseMultiplication();
    EXPECT_DOUBLE_EQ(game().stage().find("btnContinue")->alpha(), 0.3) << fase.asNumber();
    game().click("btnContinue");
    EXPECT_EQ(loadedModule(), "start_continue") << fase.asNumber();
    game().click("btnStart");
    EXPECT_EQ(loadedModule(), "") << "Start resets at once, without a question";
    EXPECT_EQ(shell().valor_fase, 1u);
    EXPECT_EQ(stored().get("fase3"), Value(1));
    wipe();
  }
}

TEST_F(StartContinueTest, PointsThatCannotBeReadContinueWithNone) {
  Record ana = jogador("Ana");
  ana.set("fase3", 3);
  ana.set("pontosGanho3", -1.7e308);
  gravarJogadores(dataDir(), {ana});
  chooseMultiplication();
  // Starts from 7, so the 0 below shows that Continue sets the points even when the stored ones
  // cannot be read. The phase is still taken from the record.
  shell().acerto = 7;
  game().click("btnContinue");
  EXPECT_EQ(shell().valor_fase, 3u);
  EXPECT_EQ(shell().acerto, 0u);
}

}  // namespace
}  // namespace golvix::test
