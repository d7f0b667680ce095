// The teacher's page: behind Shift and a click on Placar, the report's table
// of every player, in rows that scroll.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/ScrollPane.h"
#include "platform/display/TextField.h"
#include "platform/store/LocalStore.h"
#include "records/ContagensPerguntas.h"
#include "records/RegistroAluno.h"
#include "records/Relatorio.h"
#include "screens/Professor.h"
#include "shell/Shell.h"
#include "tests/support/PlayerScreens.h"
#include "tests/support/TurmaDeExemplo.h"

namespace golvix::test {
namespace {

using namespace platform;

// Drives the teacher's page through the running game: players are written to the data directory,
// clicks open the page, and the rows in its pane are read back as plain strings. The tests that
// need players store them before startGame(). linhas() turns the pane's content into lists of
// texts that can be compared by position, and meioDoPainel() gives the point at which the wheel is
// turned. The last test draws the page to picture files instead of reading it.
class ProfessorTest : public PlayerScreensTest {
 protected:
  // The ASSERT_EQ at the end leaves only this helper when it fails, not the test that called it.
  void abrirComATurma() {
    gravarTurmaDeExemplo(dataDir());
    startGame();
    game().run("click mcBarra[1]\nclick btnAvancar\nclick Shift+score\nframes 1");
    ASSERT_EQ(loadedModule(), "professor");
  }
  ScrollPane& painel() { return *dynamic_cast<ScrollPane*>(game().shownElement("painel")); }
  /// The middle of the pane's window on the rows.
  Point meioDoPainel() {
    // The wheel takes a point on the stage, so the pane's own bounds are mapped through its world
    // transform before the centre is taken.
    ScrollPane& p = painel();
    return p.worldTransform().mapRect(p.localBounds()).center();
  }
  /// Each row of the page from the top: its kind, then the texts it shows.
  std::vector<std::vector<std::string>> linhas() {
    // Only direct children are read, and of a row's children only the text fields, in child order.
    // An empty text still takes its place in the list, so the columns keep their positions. A pane
    // without content gives an empty list.
    std::vector<std::vector<std::string>> out;
    Element* conteudo = painel().content();
    for (std::size_t i = 0; conteudo && i < conteudo->numChildren(); ++i) {
      Element* l = conteudo->childAt(i);
      // The name goes in first, so linha[0] exists even for a row that shows no text.
      std::vector<std::string> textos{l->name()};
      for (std::size_t k = 0; k < l->numChildren(); ++k)
        if (auto* t = dynamic_cast<TextField*>(l->childAt(k))) textos.push_back(t->text());
      out.push_back(textos);
    }
    return out;
  }
};

TEST_F(ProfessorTest, ShiftAndPlacarOpenThePageAndPlacarAloneTheScoreCard) {
  gravarTurmaDeExemplo(dataDir());
  startGame();
  game().run("click mcBarra[1]\nclick btnAvancar\nclick score\nframes 1");
  EXPECT_EQ(loadedModule(), "score");
  game().run("click btnHome\nclick Shift+score\nframes 1");
  EXPECT_EQ(loadedModule(), "professor");
  EXPECT_NE(game().shownElement("btnHome"), nullptr) << "left with Home, like the score card";
  game().run("click btnHome");
  EXPECT_EQ(loadedModule(), "");
  // Shift belonged to that click only.
  game().run("click score\nframes 1");
  EXPECT_EQ(loadedModule(), "score");
}

TEST_F(ProfessorTest, ThePageShowsTheReportsTable) {
  abrirComATurma();
  EXPECT_EQ(game().text("resumo"), "5 jogadores. 1 jogador apagado não aparece.");
  auto l = linhas();
  // Index 13 is the highest read below, so fewer than 14 rows must stop the test here.
  ASSERT_GE(l.size(), 14u);
  using Linha = std::vector<std::string>;
  // Ana Júlia's block runs from row 0 to row 12: her name, a header, four parts in rows 2 to 5, a
  // title, a second header and her questions. Row 13 therefore opens the next player.
  EXPECT_EQ(l[0], (Linha{"linhaJogador", "Ana Júlia"}));
  EXPECT_EQ(l[1], (Linha{"cabecalhoPartes", "Operação", "Fase", "Pontos", "Estrelas", "Tempo",
                         "Terminada"}));
  EXPECT_EQ(l[2], (Linha{"linhaParte", "Adição", "4", "197", "3", "00:31:5", "sim"}));
  // An unplayed part shows dashes for points and stars, but its time is an empty text, which
  // linhas() keeps as "".
  EXPECT_EQ(l[5], (Linha{"linhaParte", "Divisão", "1", "------", "------", "", "não"}));
  EXPECT_EQ(l[6], (Linha{"tituloPerguntas", "Perguntas que mais errou"}));
  EXPECT_EQ(l[7][0], "cabecalhoPerguntas");
  EXPECT_EQ(l[8], (Linha{"linhaPergunta", "Multiplicação", "2", "7 x 8", "56", "1", "4", "1"}));
  EXPECT_EQ(l[11],
            (Linha{"linhaPergunta", "Divisão", "4", "conta armada nº 26", "2", "0", "2", "1"}));
  EXPECT_EQ(l[13], (Linha{"linhaJogador", "Bruno, o \"Rápido\""}));

  // Row for row what the report holds: every player, every note.
  const Relatorio& rel = screen<Professor>()->relatorio;
  std::size_t jogadores = 0, notas = 0;
  // Counting by row kind ties the page to the report's own player list, so a player left out or
  // drawn twice would show here.
  for (const auto& linha : l) {
    if (linha[0] == "linhaJogador") ++jogadores;
    if (linha[0] == "linhaNota") ++notas;
  }
  EXPECT_EQ(jogadores, rel.jogadores.size());
  EXPECT_EQ(notas, 4u) << "Bruno, =SOMA(1;2), Eva and 李小龙 have no missed questions to list";
}

TEST_F(ProfessorTest, TheRowsScrollUnderTheirPane) {
  abrirComATurma();
  ScrollPane& p = painel();
  // Without any distance to scroll, the wheel checks below would say nothing about the pane.
  ASSERT_GT(p.scrollMaximum(), 0) << "five players are more than a page";
  EXPECT_TRUE(p.find("scrollbar")->visible());
  game().rt().input().wheel(meioDoPainel(), -3);
  EXPECT_GT(p.scrollPosition(), 0);
  // A turn far past the last row has to stop exactly at the maximum.
  game().rt().input().wheel(meioDoPainel(), -1000);
  EXPECT_EQ(p.scrollPosition(), p.scrollMaximum());
}

TEST_F(ProfessorTest, WithNoPlayersThePageSaysSo) {
  startGame();
  shell().removerEscolhaFases();  // past the registration screen without a player
  game().run("click Shift+score\nframes 1");
  ASSERT_EQ(loadedModule(), "professor");
  EXPECT_EQ(
      linhas(),
      (std::vector<std::vector<std::string>>{{"linhaNota", "Nenhum jogador registrado ainda."}}));
}

// A class as the README shows it (the class of the other tests holds letters the
// game's fonts do not draw).
TEST_F(ProfessorTest, DrawsAtFullSize) {
  TempDir tmp;
  std::filesystem::path out = screenshotDir(tmp);
  Record ana = jogador("Ana Clara", "ana@escola.br");
  // Part 1 gets 180 + 17 = 197 points, "00:31:5" and 3 stars; part 2 gets 214 points, "00:32:5"
  // and 2 stars.
  for (int n = 1; n <= 2; ++n) {
    ana.set(chave("pontosGanho", n), 180 + 17 * n);
    ana.set(chave("tempoFase", n), "00:3" + std::to_string(n) + ":5");
    ana.set(chave("finalizado", n), true);
    ana.set(chave("estrela", n), 4 - n);
  }
  ana.set("fase3", 3);
  ana.set("pontosGanho3", 64);
  ana.set("tempoFase3", "00:12:0");
  gravarJogadores(dataDir(), {ana, jogador("João Pedro"), jogador("Luísa Gonçalves")});
  {
    // The block ends the store before startGame() runs. The clock is declared first because the
    // store is opened with it, and so it is also destroyed last.
    ManualClock clock;
    auto store = LocalStore::open(dataDir(), clock, "golvix.sqlite3");
    // Each question ends with one right answer after its misses: 4 wrong and 1 out of time make
    // six calls in all.
    auto contar = [&](Pergunta p, int erradas, int esgotadas) {
      for (int k = 0; k < erradas; ++k) contarPergunta(*store, 1, "Ana Clara", p, Desfecho::Errada);
      for (int k = 0; k < esgotadas; ++k)
        contarPergunta(*store, 1, "Ana Clara", p, Desfecho::TempoEsgotado);
      contarPergunta(*store, 1, "Ana Clara", p, Desfecho::Certa);
    };
    contar({3, 2, 7, "7 x 8", "56"}, 4, 1);
    contar({3, 2, 12, "9 x 6", "54"}, 3, 0);
    contar({3, 3, 4, "8 x 7", "56"}, 1, 2);
    contar({2, 4, 18, "143 - 87", "56"}, 2, 0);
    contar({1, 3, 9, "365 + 248 + 107 = ?", "720"}, 1, 0);
    contar({1, 1, 3, "6 + 7", "13"}, 0, 1);
  }
  startGame();
  game().run("click mcBarra[1]\nclick btnAvancar\nclick Shift+score\nframes 1");
  game().run("screenshot " + (out / "professor.png").string());
  // The second picture is taken further down, so the two together show more rows than one page
  // holds.
  game().rt().input().wheel(meioDoPainel(), -6);
  game().run("screenshot " + (out / "professor-rolado.png").string());
  expectStagePngs(out, {"professor.png", "professor-rolado.png"});
}

}  // namespace
}  // namespace golvix::test
