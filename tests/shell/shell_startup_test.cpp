// The shell's start-up, its state and resets, the main menu's part buttons and
// the exit.

#include <gtest/gtest.h>

#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/support/Jogadores.h"
#include "tests/support/ShellFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// The players are added behind the entry that listaInicial() already holds, so Ana, Bruno and Caio
// sit at 1, 2 and 3, and 0 stays free to mean that nobody is chosen.
List threePlayers() {
  List l = listaInicial();
  for (const char* name : {"Ana", "Bruno", "Caio"}) {
    Record r = novoRegistroAluno();
    r.set("nomeAluno", name);
    r.set("emailAluno", std::string(name) + "@escola.br");
    l.push_back(r);
  }
  return l;
}

TEST_F(ShellTest, FirstStartOpensRegistrationOverTheMenuAndWritesNothing) {
  Shell& s = startShell();
  EXPECT_EQ(loadedModule(), "TelaCadastro");
  EXPECT_EQ(s.pontuacao, listaInicial());
  EXPECT_EQ(s.linha, 0u);
  EXPECT_TRUE(waitScreenShown()) << "the wait screen stays under the registration screen";
  EXPECT_FALSE(s.btnHome->visible());
  // Bottom to top: the menu, the top bar, the wait screen, the registration
  // screen's slot, and only then the exit button, raised above it.
  auto order = stack();
  // The indexes below subtract from an unsigned size, which would wrap on a stack that is too
  // short.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order.back(), "btnSair");
  EXPECT_EQ(order[order.size() - 2], "carregadorFases");
  EXPECT_EQ(order[order.size() - 3], "telaEspera");
  EXPECT_EQ(game().audio().requests.front().file, "trilha.mp3");
  EXPECT_TRUE(storedRecords().isNone()) << "a first start writes nothing";
}

TEST_F(ShellTest, StartWithStoredRecordsTakesThemAndChoosesNobody) {
  // The records must be on disk before startShell, because the shell takes them in as it starts.
  gravarRegistros(dataDir_, threePlayers());
  Shell& s = startShell();
  EXPECT_EQ(s.pontuacao, threePlayers());
  EXPECT_EQ(s.linha, 0u);
}

// Fills every field with a value no reset produces, runs one reset and compares all of them, so
// both a field it forgets and one it should have left alone show up.
TEST_F(ShellTest, EachResetSetsExactlyItsFields) {
  Shell& s = startShell();
  // The expected rows below are filled by position, so the order here is theirs too: part, phase,
  // question, acerto, quantidadeAcertos, bolas, estrela, name. Moving a field silently shifts
  // every row.
  struct Snapshot {
    std::uint32_t parte, fase, pergunta, acerto;
    double acertos;
    std::uint32_t bolas, estrela;
    std::string nome;
  };
  auto take = [&] {
    return Snapshot{
        s.valor_parte,       s.valor_fase,          s.valor_pergunta,    s.acerto,
        s.quantidadeAcertos, s.quantidadeBolasOuro, s.quantidadeEstrela, s.nomeDigitado};
  };
  // For example, attach_startContinue must turn phase 4 and question 12 into 1, while acerto stays
  // at 55 and the part at 3.
  auto dirty = [&] {
    s.valor_parte = 3;
    s.valor_fase = 4;
    s.valor_pergunta = 12;
    s.acerto = 55;
    s.quantidadeAcertos = 7;
    s.quantidadeBolasOuro = 2;
    s.quantidadeEstrela = 1;
    s.nomeDigitado = "Ana";
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    Snapshot expected;
  };
  const Case cases[] = {
      {"zerarVariaveis", [&] { s.zerarVariaveis(); }, {3, 4, 1, 0, 0, 0, 0, "Ana"}},
      {"attach_startContinue", [&] { s.attach_startContinue(); }, {3, 1, 1, 55, 0, 0, 0, "Ana"}},
      {"telaParabens", [&] { s.telaParabens(); }, {3, 4, 1, 55, 0, 0, 0, "Ana"}},
  };
  for (const auto& c : cases) {
    // Needed before each case, since they share one shell and the previous reset has already
    // cleared some fields.
    dirty();
    c.run();
    Snapshot got = take();
    EXPECT_EQ(got.parte, c.expected.parte) << c.name;
    EXPECT_EQ(got.fase, c.expected.fase) << c.name;
    EXPECT_EQ(got.pergunta, c.expected.pergunta) << c.name;
    EXPECT_EQ(got.acerto, c.expected.acerto) << c.name;
    EXPECT_EQ(got.acertos, c.expected.acertos) << c.name;
    EXPECT_EQ(got.bolas, c.expected.bolas) << c.name;
    EXPECT_EQ(got.estrela, c.expected.estrela) << c.name;
    EXPECT_EQ(got.nome, c.expected.nome) << c.name;
    // The registration screen was never closed here, so no player has been chosen and 0 is the
    // starting value as well.
    EXPECT_EQ(s.linha, 0u) << c.name << " never sets linha";
  }
}

// The shell's counters behave as 32-bit unsigned integers even when a real number is assigned to
// them.
TEST_F(ShellTest, UnsignedFieldsDropFractionsAndWrap) {
  Shell& s = startShell();
  s.acerto = 0;
  // One below zero wraps to 2^32 - 1.
  s.acerto -= 1;
  EXPECT_EQ(s.acerto, 4294967295u);
  s.acerto = 37.9;
  EXPECT_EQ(s.acerto, 37u);
  // 4294967296 is 2^32, so only the 5 is left after wrapping.
  s.valor_fase = 4294967296.0 + 5;
  EXPECT_EQ(s.valor_fase, 5u);
  s.quantidadeAcertos = 2.5;  // a real keeps its fraction
  EXPECT_EQ(s.quantidadeAcertos, 2.5);
}

// Dirties the phase state before each click, so every pass shows the reset afresh and not what the
// previous part left behind.
TEST_F(ShellTest, PartButtonsChooseThePartReloadAndOpenStartContinue) {
  gravarRegistros(dataDir_, threePlayers());
  Shell& s = startShell();
  game().click("btnFechar");  // the fixture registers Dora as a fourth player
  ASSERT_EQ(s.linha, 4u);
  const char* buttons[] = {"btnAdicao", "btnSubtracao", "btnMultiplicacao", "btnDivisao"};
  for (int n = 1; n <= 4; ++n) {
    s.valor_fase = 3;
    s.valor_pergunta = 9;
    s.quantidadeEstrela = 2;
    s.acerto = 44;
    // A change nobody saved is dropped: the records come back as stored.
    s.pontuacao[4].record().set("estrela1", 99);
    // The click reloads the records and asks for start_continue; the frame after it lets the
    // module load before it is checked.
    game().run("click " + std::string(buttons[n - 1]) + "\nframes 1");
    EXPECT_EQ(s.valor_parte, static_cast<std::uint32_t>(n));
    EXPECT_EQ(s.valor_fase, 1u);
    EXPECT_EQ(s.valor_pergunta, 1u);
    EXPECT_EQ(s.quantidadeEstrela, 0u);
    EXPECT_EQ(s.acerto, 44u) << "left for Start or Continue";
    EXPECT_EQ(s.linha, 4u) << "the same player found again by name";
    // The unsaved 99 is gone and the stored 3 is back, which shows that the list was read again
    // from the store.
    EXPECT_EQ(s.registroAtual().get("estrela1").asInt(), 3);
    EXPECT_EQ(loadedModule(), "start_continue");
    EXPECT_TRUE(s.btnHome->visible());
    EXPECT_EQ(s.btnSom->x(), 27);
    EXPECT_EQ(s.btnSom->y(), 501);
    // Back to the menu, where the next part's button can take its click.
    game().click("btnHome");
  }
}

TEST_F(ShellTest, ExitGoesThroughTheCancellableEvent) {
  Shell& s = startShell();
  int asked = 0;
  // The handler stays connected as long as this handle lives, so it must be held in a variable
  // until the reset below.
  auto keep = game().rt().onExiting([&](ExitingEvent& e) {
    ++asked;
    e.preventDefault();
  });
  s.clickBtn_sair();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(game().rt().exitRequested()) << "a cancelled exit changes nothing";
  // Drops the handler; from here on nothing cancels the exit and the same request goes through.
  keep.reset();
  game().click("btnSair");
  EXPECT_TRUE(game().rt().exitRequested());
}

TEST_F(ShellTest, TheWelcomeTextAndInstructionTablesAreReady) {
  Shell& s = startShell();
  ASSERT_NE(s.textoBemVindo, nullptr);
  // Parts and phases count from 1, so entry 0 is a filler on both levels: five entries hold phases
  // 1 to 4, and each phase keeps its text at index 1.
  for (int n = 1; n <= 4; ++n) {
    ASSERT_EQ(s.textoTelaInstrucoes[n].size(), 5u);
    EXPECT_TRUE(s.textoTelaInstrucoes[n][0].empty());
    for (int m = 1; m <= 4; ++m) {
      ASSERT_EQ(s.textoTelaInstrucoes[n][m].size(), 2u);
      EXPECT_EQ(s.textoTelaInstrucoes[n][m][0], "");
      EXPECT_GT(s.textoTelaInstrucoes[n][m][1].size(), 1000u) << n << "/" << m;
    }
  }
}

}  // namespace
}  // namespace golvix::test
