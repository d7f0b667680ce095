// Every text of every screen against what is drawn behind it (WCAG 2.1 AA:
// 3:1 for large text, 4.5:1 for the rest), measured by tools/contraste on the
// real game driven as a child plays it. A failure names the screen, the text
// and the ratio; every measure is printed, so the figures can be read.

#include <gtest/gtest.h>

#include <cstdio>

#include "game/Fontes.h"
#include "match/Fase.h"
#include "platform/display/Art.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/TtfFonts.h"
#include "ranking/EnderecoBase.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/ranking/RankingFixture.h"
#include "tests/support/MatchFixture.h"
#include "tests/support/TurmaDeExemplo.h"
#include "tools/contraste/Contraste.h"

namespace golvix::test {
namespace {

using namespace platform;

// Drives the game into one state after another and checks the contrast of the text on the stage at
// each stop. The fixture keeps one set of fonts and one measurer for a whole test; `medir` reads
// the stage as it stands at the call, so the clicks, frames and waits before it decide what is
// judged. Players are stored before the game starts, because the registration list is where the
// tests pick them. Some dialogs are opened by calling the shell directly instead of playing up to
// them. `wipe` stands between two games started within one test.
class ContrasteTest : public MatchTest {
 protected:
  // The measurer is built from `fonts_`, and the options are handed over here so that they are in
  // place before a test body starts a game.
  ContrasteTest()
      : fonts_(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", fontesDoJogo()),
        medidor_(fonts_) {
    SvgDocument::registerFonts(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts");
    TestGameOptions o;
    o.settings.set(kAjusteEnderecoRanking, kEnderecoDeTeste);
    useOptions(std::move(o));
  }

  /// Not judged: the e-mail's two colours are the design's, and the game's name
  /// on the opening screen is its logotype.
  static bool isento(const Element& e) {
    // The e-mail field is left out by its name, on whatever screen it appears. The logotype has to
    // be known by its drawing: the cast gives null for anything but an `Art`, and a missing
    // document is ruled out before its file name is read.
    if (e.name() == "txtEmail") return true;
    auto* arte = dynamic_cast<const Art*>(&e);
    return arte && arte->document() && arte->document()->file().filename() == "titulo.svg";
  }

  /// Measures every text the stage shows now.
  void medir(const std::string& tela) { medir(tela, game().stage()); }
  // Takes the stage as an argument so that a second game, such as the opening screen's, can be
  // measured with the same rules.
  void medir(const std::string& tela, Stage& stage) {
    const auto medidas = medidor_.medir(stage, isento);
    // With an empty list the loop below would check nothing and the test would pass, so finding no
    // text is a failure in itself.
    EXPECT_FALSE(medidas.empty()) << tela << ": no text measured";
    for (const auto& m : medidas) {
      // A text lying under something else is listed but not held to a ratio.
      if (m.coberta) {
        std::printf("%-34s (under something)  %s  [%s]\n", tela.c_str(),
                    m.palavras.substr(0, 40).c_str(), m.onde.c_str());
        continue;
      }
      std::printf("%-34s %6.2f  %3.1f  %s  [%s]\n", tela.c_str(), m.razao, m.exigida,
                  m.palavras.substr(0, 48).c_str(), m.onde.c_str());
      // An expectation, not an assertion: one weak text does not keep the rest of the screen from
      // being measured.
      EXPECT_TRUE(m.passa()) << tela << ": \"" << m.palavras << "\" " << m.razao << ":1, needs "
                             << m.exigida << ":1 (" << m.onde << ")";
    }
  }

  // The player is written before the start so that the list has a row to click; with a single
  // player stored, that row is `mcBarra[1]`.
  void entrar(const Record& jogador) {
    gravarJogadores(dataDir(), {jogador});
    startGame();
    game().run("click mcBarra[1]\nclick btnAvancar");
  }

  // Must stay declared before `medidor_`: members are built in this order, and the measurer's
  // constructor is given the fonts.
  TtfFonts fonts_;
  contraste::Medidor medidor_;
};

TEST(ContrasteMedida, RatiosAndWhatTextNeedsFollowWcag) {
  // The widest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(contraste::razao(0xFFFFFF, 0x000000), 21, 1e-9);
  // A grey just short of 4.5, so a ratio rounded up too early would show here.
  EXPECT_NEAR(contraste::razao(0x777777, 0xFFFFFF), 4.48, 0.01);
  EXPECT_NEAR(contraste::razao(0xFFFFFF, 0xEC7A12), 2.86, 0.01) << "white on the old orange";
  EXPECT_NEAR(contraste::razao(0xFFFFFF, 0x2FA84F), 3.07, 0.01) << "white on the old green";
  // Text counts as large from 24 px, or from 18.66 px when bold. Each limit is tried at its value
  // and just below it: bold 18 and plain 23 still need 4.5.
  EXPECT_DOUBLE_EQ(contraste::exigida(18.66, true), 3);
  EXPECT_DOUBLE_EQ(contraste::exigida(18, true), 4.5);
  EXPECT_DOUBLE_EQ(contraste::exigida(24, false), 3);
  EXPECT_DOUBLE_EQ(contraste::exigida(23, false), 4.5);
  // Three text elements, of which two should come back. The first has the same words and place as
  // the second but is half transparent, which makes it a shadow; the third has a gradient fill, an
  // escaped ampersand and its words inside a `tspan`.
  const auto textos = contraste::textosDaArte(
      R"svg(<svg><text x="0" fill="#8A1F19" opacity=".5" font-size="30">Olá</text>)svg"
      R"svg(<text x="0" fill="#FFFFFF" font-weight="bold" font-size="30">Olá</text>)svg"
      R"svg(<text fill="url(#g)" font-size="12"><tspan>a &amp; b</tspan></text></svg>)svg");
  ASSERT_EQ(textos.size(), 2u) << "the shadow is the text's background, not a text";
  EXPECT_EQ(textos[0].cor, 0xFFFFFFu);
  EXPECT_TRUE(textos[0].negrito);
  EXPECT_EQ(textos[1].palavras, "a & b");
  // A gradient has no single colour to compare, and the result has to say so.
  EXPECT_FALSE(textos[1].corLisa);
}

TEST_F(ContrasteTest, TheOpeningAndRegistrationScreens) {
  startGame();
  medir("TelaCadastro, nobody stored");
  wipe();
  gravarJogadores(dataDir(), {jogador("Ana Clara", "ana@escola.br", "00042"),
                              jogador("João Pedro", "joao@escola.br", "00043")});
  startGame();
  game().click("mcBarra[1]");
  medir("TelaCadastro, a player picked");
  typeInto("txtNome", std::string(27, 'x'));
  typeInto("txtNumero", "12");
  // Nothing follows "escola", so the address is refused and the field is measured in its error
  // state.
  typeInto("txtEmail", "bia@escola");
  medir("TelaCadastro, name at its limit, e-mail wrong");
  game().run("click mcBarra[1]\nclick btnApagar");
  medir("TelaCadastro, delete?");
  // A separate game with a stage of its own, hence the two-argument `medir`. The 200 frames bring
  // the opening as far as its start button.
  TestGame abertura;
  abertura.load("abertura");
  abertura.frames(200);
  medir("abertura, start button", abertura.stage());
}

TEST_F(ContrasteTest, TheMenuAndTheDialogsBetweenPhases) {
  entrar(jogador("Maria Eduarda"));
  medir("main menu");
  Shell& s = shell();
  s.chamaTelaEspera();
  medir("wait screen");
  // Taken off again so that the wait screen is not up during the measures that follow.
  s.removeTelaEspera();
  // Part, phase and result are set before `telaInstrucoes` is called, so that the screen opens
  // with a result to show.
  s.valor_parte = 3;
  s.valor_fase = 2;
  s.resultadoDaFase = ResultadoDaFase{35, 12, 1, 2};
  s.telaInstrucoes();
  medir("instructions, with a result");
  game().click("btnOK");
  game().frames(1);
  s.funcaoErro();
  medir("error box");
  game().click("btnOK");
  s.removerEscolhaFases();
  s.resultadoDaFase = ResultadoDaFase{0, 0, 0, 0};
  s.telaParabens();
  medir("congratulations");
  game().click("btnContinuar");
  s.removerEscolhaFases();
  // With phase 5 the same call brings up the end of the part instead of another phase's
  // instructions.
  s.valor_fase = 5;
  s.telaInstrucoes();
  medir("end of part");
}

TEST_F(ContrasteTest, StartContinueAndTheScoreCard) {
  Record ana = jogador("Ana Clara");
  // Part 3, multiplication, is left under way, so choosing it leads to the screen that offers to
  // start or continue.
  ana.set("fase3", 2);
  ana.set("pontosGanho3", 40);
  for (int n = 1; n <= 4; ++n) {
    // Skipped so that part 3 keeps its own 40 points and is not marked finished; parts 1, 2 and 4
    // get 151, 152 and 154.
    if (n == 3) continue;
    ana.set(chave("pontosGanho", n), 150 + n);
    ana.set(chave("tempoFase", n), "00:31:5");
    ana.set(chave("finalizado", n), true);
    ana.set(chave("estrela", n), 2);
  }
  entrar(ana);
  game().run("click btnMultiplicacao\nframes 2");
  medir("start_continue");
  // Starting a part already under way asks for confirmation first; the answer below is no, which
  // leaves the stored progress for the score card.
  game().run("click btnStart\nframes 1");
  medir("start_continue, start afresh?");
  game().run("click btnNao\nclick btnHome\nclick score\nframes 1\nwait 3100");
  medir("score card");
}

TEST_F(ContrasteTest, TheTeachersPage) {
  gravarTurmaDeExemplo(dataDir());
  startGame();
  game().run("click mcBarra[1]\nclick btnAvancar\nclick Shift+score\nframes 1");
  // Had the shortcut failed, another page would be measured under this name, so the test stops
  // here.
  ASSERT_EQ(loadedModule(), "professor");
  medir("teacher's page");
}

TEST_F(ContrasteTest, TheRanking) {
  // The four scores add up to 255 (62 + 58 + 71 + 64), the figure beside this name in the second
  // list below.
  entrar(jogadorCom("Maria Eduarda", {62, 58, 71, 64}));
  game().run("click ranking\nframes 1");
  medir("ranking, waiting");
  // Three replies in order: a list without the child, the acknowledgement of the score sent, and a
  // list where 255 puts the child fourth. The first list's long name also tries the width of a
  // row.
  game().http().answer(listagem({{"1º", "Pedro Henrique Albuquerque de Souza Lima", "298"},
                                 {"2º", "Ana Clara", "276"},
                                 {"3º", "João Pedro", "262"},
                                 {"4º", "Luísa Gonçalves", "249"},
                                 {"5º", "Rafael dos Santos", "231"}}));
  game().http().answer("ok");
  game().http().answer(listagem({{"1º", "Pedro Henrique", "298"},
                                 {"2º", "Ana Clara", "276"},
                                 {"3º", "João Pedro", "262"},
                                 {"4º", "Maria Eduarda", "255"},
                                 {"5º", "Luísa Gonçalves", "249"}}));
  game().frames(2);
  medir("ranking, the child's row");
  // Leaving and coming back makes the page ask again, and this time the request fails.
  game().run("click btnHome\nframes 1\nclick ranking\nframes 1");
  game().http().answerIoFailure();
  game().frames(2);
  medir("ranking, no connection");
}

TEST_F(ContrasteTest, TheMatchInEveryPartsColours) {
  for (int parte = 1; parte <= 4; ++parte) {
    const std::string p = "parte" + std::to_string(parte);
    Fase& f = openPhase(parte, 1);
    game().wait(400);
    medir(p + " question");
    // Only part 3 is taken through the states of a match; the other parts are measured on their
    // first question.
    if (parte == 3) {
      for (int q = 0; q < 10; ++q) answer(true);
      medir(p + " with a star and its button");
      game().wait(15000);
      medir(p + " time-out");
      game().click(wrongCard());
      game().frames(30);
      medir(p + " a miss, the right card lit");
      // The kick has to end before the next card is clicked, and again before the clock is run
      // down.
      finishKick();
      game().click(rightCard());
      game().frames(24);
      medir(p + " a goal");
      finishKick();
      // At most 700 steps of 100, so a clock that never reaches zero cannot hang the test.
      // `phase()` is asked first, so the clock is not read once the phase is gone.
      for (int i = 0; i < 700 && phase() && clockText() != "00:00:0"; ++i) game().wait(100);
      game().frames(20);
      medir(p + " result at the whistle");
    }
    (void)f;
    wipe();
  }
  // The loop above opens phase 1 only, so the written divisions of part 4 are opened here.
  for (int fase : {3, 4}) {
    openPhase(4, fase, fase == 3 ? 11 : 26);
    game().wait(400);
    medir("parte4 fase" + std::to_string(fase) + " a written division");
    wipe();
  }
}

}  // namespace
}  // namespace golvix::test
