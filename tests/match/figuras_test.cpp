// The long divisions of the division's semifinal and final: each question's
// picture, as the phase shows it, draws the division its bank records and hides
// nothing the child needs. Pictures of three of them and of a question of each
// part go to $GOLVIX_SCREENSHOTS_DIR when it is set (docs/ holds them), else to
// a temporary folder.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "match/Fase.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

class FiguraTest : public MatchTest {
 protected:
  /// The picture the phase shows for its question on show.
  Element* naTela(Fase& f) {
    return f.find("fase" + std::to_string(static_cast<int>(f.receberValorFase)) + "_alternativa" +
                  std::to_string(f.pergunta.value()));
  }
};

// The record the picture was drawn from, kept in the SVG's <desc>.
nlohmann::json desenhado(int fase, int q) {
  fs::path svg = fs::path(GOLVIX_DEFAULT_ASSETS) / "art/fase/divisoes" /
                 ("fase" + std::to_string(fase) + "_alternativa" + std::to_string(q) + ".svg");
  std::stringstream s;
  s << std::ifstream(svg).rdbuf();
  std::string t = s.str();
  auto a = t.find("<desc>"), b = t.find("</desc>");
  if (a == std::string::npos || b == std::string::npos) return {};
  return nlohmann::json::parse(t.substr(a + 6, b - a - 6), nullptr, false);
}

TEST_F(FiguraTest, EachPictureDrawsItsRecordAndHidesNothingTheChildNeeds) {
  // What the child reads or taps during a question: the cards, the top strip,
  // the buttons, the stopwatch, and the shell's corners.
  const char* precisos[] = {"alternativa1", "alternativa2", "alternativa3", "alternativa4", "faixa",
                            "botaoEstrela", "botaoErro",    "botaoAcerto",  "mcRelogio"};
  const Rect cantosDoShell[] = {{630, 0, 170, 80}, {0, 495, 100, 105}};
  for (int fase : {3, 4}) {
    Fase& f = openPhase(4, fase, fase == 3 ? 11 : 26);
    auto lido = lerBanco(fs::path(GOLVIX_DEFAULT_ASSETS) / "parte4" /
                             ("parte4_fase" + std::to_string(fase) + ".banco.json"),
                         nullptr);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->variantes.figurasDepoisDe, fase == 3 ? 10 : 25);
    for (int q = lido->variantes.figurasDepoisDe + 1; q <= 30; ++q) {
      // Each next question through a time-out, the quickest way the game goes on.
      if (q > lido->variantes.figurasDepoisDe + 1) {
        f.acabouTempo15Segundos();
        game().wait(400);  // the new question has popped in
      }
      ASSERT_EQ(f.pergunta, static_cast<std::uint32_t>(q));
      // The bank's record, as the reader gives it, is what the picture shows.
      ASSERT_TRUE(lido->figuras[q]) << q;
      const Figura& r = *lido->figuras[q];
      nlohmann::json d = desenhado(fase, q);
      EXPECT_EQ(d.value("dividendo", ""), r.dividendo) << fase << "/" << q;
      EXPECT_EQ(d.value("divisor", ""), r.divisor) << fase << "/" << q;
      EXPECT_EQ(d.value("quociente", ""), r.quociente) << fase << "/" << q;
      EXPECT_EQ(d.value("resto", ""), r.resto) << fase << "/" << q;
      EXPECT_EQ(d.value("falta", ""), nomeDaFalta(r.falta)) << fase << "/" << q;

      Element* mostrada = naTela(f);
      ASSERT_NE(mostrada, nullptr) << "question " << q << " shows no picture";
      Element& pic = *mostrada;
      // The board with the division, and the question written on the empty panel.
      Element* quadro = pic.find("quadro");
      Element* pergunta = pic.find("pergunta");
      ASSERT_TRUE(quadro && pergunta) << q;
      Rect onde = quadro->worldBounds();
      EXPECT_GE(onde.x, 0);
      EXPECT_LE(onde.bottom(), 600);
      EXPECT_GT(onde.w, 200) << "large enough to read";
      EXPECT_LE(onde.unite(pic.find("conta")->worldBounds()).w, onde.w)
          << "the division stays on its board";
      Rect painel = f.find("textoPergunta")->worldBounds();
      Rect texto = pergunta->worldBounds();
      EXPECT_NEAR(texto.center().x, painel.center().x, 1) << q;
      EXPECT_NEAR(texto.center().y, painel.center().y, 1) << q;
      EXPECT_TRUE(texto.x >= painel.x && texto.right() <= painel.right() && texto.y >= painel.y &&
                  texto.bottom() <= painel.bottom())
          << "question " << q << ": its question stays on the panel";
      for (const char* nome : precisos) {
        Element* e = f.find(nome);
        ASSERT_NE(e, nullptr) << nome;
        EXPECT_FALSE(onde.intersects(e->worldBounds())) << "question " << q << " covers " << nome;
      }
      for (const Rect& canto : cantosDoShell) EXPECT_FALSE(onde.intersects(canto)) << q;
    }
    wipe();
  }
}

TEST_F(FiguraTest, ThreeDivisionsAndAQuestionOfEachPartAsAChildSeesThem) {
  TempDir tmp;
  fs::path out = screenshotDir(tmp);
  std::vector<std::string> shots;
  auto foto = [&](const std::string& nome) {
    game().run("frames 2\nscreenshot " + (out / nome).string());
    shots.push_back(nome);
  };
  // Semifinal questions: the dividend missing in 9:2, the divisor in 137:?, the remainder in 251:7.
  for (auto [q, nome] :
       {std::pair{11, "divisao-dividendo.png"}, std::pair{21, "divisao-divisor.png"},
        std::pair{28, "divisao-resto.png"}}) {
    Fase& f = openPhase(4, 3, q);
    EXPECT_EQ(game().text("textoPergunta"), "");
    EXPECT_NE(naTela(f), nullptr) << q;
    foto(nome);
    wipe();
  }
  const char* partes[] = {"", "fase-adicao.png", "fase-subtracao.png", "fase-multiplicacao.png",
                          "fase-divisao.png"};
  for (int n = 1; n <= 4; ++n) {
    openPhase(n, 4, 5);
    foto(partes[n]);
    wipe();
  }
  expectStagePngs(out, shots);
}

}  // namespace
}  // namespace golvix::test
