// What a child sees of each moment of a match: the phase's result before the
// next dialog, a question running out of time, and the right card after a miss.

#include <gtest/gtest.h>

#include "match/Fase.h"
#include "match/TelaDeJogo.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "shell/ResultadoDaFase.h"
#include "shell/Shell.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

TEST(LinhaDoResultado, IsWordedForWhatThePhaseEarned) {
  struct Caso {
    ResultadoDaFase r;
    const char* linha;
  };
  const Caso casos[] = {
      {{0, 0, 0, 0}, "Essa foi difícil, mas treino faz craque. Vamos com tudo!"},
      {{-4, 0, 0, 2}, "Essa foi difícil, mas treino faz craque. Vamos com tudo!"},
      {{1, 1, 0, 0}, "Muito bem! Você fez 1 ponto nesta fase."},
      {{12, 5, 0, 1}, "Muito bem! Você fez 12 pontos nesta fase."},
      {{35, 12, 1, 0}, "Parabéns! Você ganhou 1 estrela e 35 pontos."},
      {{61, 0, 2, 2}, "Parabéns! Você ganhou 2 estrelas e 61 pontos."},
      // the teachers' shortcut can leave a part with fewer points than it had
      {{-20, 9, 2, 0}, "Parabéns! Você ganhou 2 estrelas."},
      {{98, 8, 3, 0}, "Que show! 3 estrelas e 98 pontos nesta fase!"},
      {{-45, 0, 3, 0}, "Que show! Você ganhou as 3 estrelas!"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(linhaDoResultado(c.r), c.linha) << c.r.pontos << " points, " << c.r.estrelas;
    if (c.r.semConquista()) {
      EXPECT_EQ(linhaDoResultado(c.r).find("Parabéns"), std::string::npos);
    }
  }
  EXPECT_EQ(pontosDoResultado({-3, 0, 0, 0}), "Pontos da fase: -3 (bônus do tempo: 0)");
  EXPECT_EQ(pontosDoResultado({35, 12, 1, 0}), "Pontos da fase: 35 (bônus do tempo: 12)");
}

class WhatTheChildSeesTest : public MatchTest {
 protected:
  /// The text of a shown field inside the result panel or band on top.
  std::string shown(const std::string& field) { return game().text(field); }
  /// Lit (1) or dimmed (0.25) in the panel on top; -1 when there is none.
  double lit(const std::string& name) {
    Element* e = game().shownElement(name);
    return e ? e->alpha() : -1;
  }
  void expectStars(int n) {
    for (int k = 1; k <= 3; ++k)
      EXPECT_DOUBLE_EQ(lit("estrelaResultado" + std::to_string(k)), k <= n ? 1 : 0.25) << k;
  }
  /// Lets the phase clock run out and the final whistle sound.
  void untilTimeUp() {
    for (int i = 0; i < 700 && phase() && clockText() != "00:00:0"; ++i) game().wait(100);
  }
  std::string instructionText(int parte, int fase) {
    return shell().textoTelaInstrucoes[parte][fase][1];
  }
  Element* kickLuz(int pos) {
    Element* card = phase()->find("alternativa" + std::to_string(pos));
    return card ? card->child("luz") : nullptr;
  }
};

TEST_F(WhatTheChildSeesTest, APhaseWithPointsAndAStarShowsItsResultAtTheWhistleAndAfter) {
  Fase& f = openPhase(3, 1, 1, 12);
  for (int q = 1; q <= 10; ++q) answer(true);  // a star and its bonus
  untilTimeUp();
  ASSERT_NE(phase(), nullptr) << "the whistle is still blowing";
  const std::uint32_t total = f.acerto;  // the phase screen goes with the whistle's end
  const long long pontos = static_cast<long long>(total) - 12;
  ASSERT_GT(pontos, 20);
  const std::string linha =
      "Parabéns! Você ganhou 1 estrela e " + std::to_string(pontos) + " pontos.";
  Element* painel = f.find("mcResultado");
  ASSERT_TRUE(painel && painel->shown()) << "the result shows while the whistle blows";
  EXPECT_EQ(shown("textoResultado"), linha);
  EXPECT_EQ(shown("pontosResultado"),
            "Pontos da fase: " + std::to_string(pontos) + " (bônus do tempo: 0)");
  expectStars(1);
  EXPECT_EQ(f.root().childAt(f.root().numChildren() - 1), painel) << "on top of the screen";

  game().wait(3000);  // the whistle ends
  ASSERT_EQ(phase(), nullptr);
  ASSERT_NE(shell().mcTelaInstrucao.get(), nullptr);
  Element& d = *shell().mcTelaInstrucao.get();
  EXPECT_EQ(shown("textoResultado"), linha) << "the next instructions open with it";
  expectStars(1);
  auto* texto = d.childAs<TextField>("texto");
  auto* band = d.child("resultado");
  ASSERT_TRUE(texto && band);
  EXPECT_EQ(texto->text(), instructionText(3, 2)) << "the instruction text is as it was";
  EXPECT_GE(texto->y(), band->y() + band->subtreeBounds().bottom()) << "the line is above it";

  // Nothing new is stored: the record has exactly the keys of a new one.
  const Record& r = shell().registroAtual();
  std::vector<std::string> keys, expected;
  for (const auto& [k, v] : r) keys.push_back(k);
  for (const auto& [k, v] : novoRegistroAluno()) expected.push_back(k);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(r.get("pontosGanho3").asInt(), static_cast<std::int64_t>(total));
}

TEST_F(WhatTheChildSeesTest, APhaseThatEarnedNothingGetsAKindLineNotACongratulation) {
  // Started with 5 points, every question runs out: the part loses 3 of them.
  openPhase(3, 1, 1, 5);
  untilTimeUp();
  const std::string line = shown("textoResultado");
  EXPECT_EQ(line, "Essa foi difícil, mas treino faz craque. Vamos com tudo!");
  EXPECT_EQ(shown("pontosResultado"), "Pontos da fase: -3 (bônus do tempo: 0)");
  expectStars(0);
  game().wait(3000);
  ASSERT_NE(shell().mcTelaInstrucao.get(), nullptr);
  EXPECT_EQ(shown("textoResultado"), line);
  EXPECT_EQ(shown("textoResultado").find("Parabéns"), std::string::npos);
}

TEST_F(WhatTheChildSeesTest, TheStarButtonShowsTheResultInTheDialogThatFollows) {
  Fase& f = openPhase(3, 1, 1, 0);
  for (int q = 1; q <= 10; ++q) answer(true);
  game().wait(2000);
  const long long bonus = static_cast<long long>(f.contador2);
  const long long pontos = 30 + bonus;
  game().click("botaoEstrela");
  ASSERT_EQ(phase(), nullptr);
  EXPECT_EQ(shown("textoResultado"),
            "Parabéns! Você ganhou 1 estrela e " + std::to_string(pontos) + " pontos.");
  EXPECT_EQ(shown("pontosResultado"), "Pontos da fase: " + std::to_string(pontos) +
                                          " (bônus do tempo: " + std::to_string(bonus) + ")");
  expectStars(1);
  EXPECT_DOUBLE_EQ(lit("bolaResultado1"), 0.25) << "the star took the run's balls";
}

TEST_F(WhatTheChildSeesTest, EveryOtherPathShowsTheResultInTheDialogThatFollows) {
  enum class Fim { Respondida, TempoEsgotado, Atalho };
  struct Caso {
    const char* path;
    int fase;
    Fim fim;
    const char* before;  ///< the line, around the points handed back
    const char* after;
  };
  // Each from 0 points, so the part's points handed back are the phase's.
  const Caso casos[] = {
      {"question 30 answered", 1, Fim::Respondida, "Muito bem! Você fez ", " pontos nesta fase."},
      {"question 30 timed out, its seconds left still count", 1, Fim::TempoEsgotado,
       "Muito bem! Você fez ", " pontos nesta fase."},
      {"the shortcut", 2, Fim::Atalho, "Que show! 3 estrelas e ", " pontos nesta fase!"},
  };
  for (const Caso& c : casos) {
    openPhase(3, c.fase, 30, 0);
    if (c.fim == Fim::Respondida) answer(true);
    if (c.fim == Fim::TempoEsgotado) game().wait(15050);
    if (c.fim == Fim::Atalho) game().click("botaoAcerto");
    ASSERT_EQ(phase(), nullptr) << c.path;
    EXPECT_EQ(shown("textoResultado"), c.before + std::to_string(shell().acerto.value()) + c.after)
        << c.path;
    EXPECT_EQ(shell().mcTelaInstrucao->childAs<TextField>("texto")->text(),
              instructionText(3, c.fase + 1))
        << c.path;
    wipe();
  }
}

TEST_F(WhatTheChildSeesTest, TheLineAlsoOpensTheEndOfPartMessageAndFollowsTheCongratulations) {
  openPhase(3, 4, 1, 0);
  game().click("botaoAcerto");
  EXPECT_EQ(shell().mcTelaInstrucao->childAs<TextField>("texto")->text(),
            "Parabéns pela conquista!!!")
      << "the part's message as it was";
  EXPECT_EQ(shown("textoResultado").rfind("Que show! 3 estrelas e ", 0), 0u);
  wipe();

  // Part 2 phase 2 answered to its end: the congratulations show the figures,
  // and the instructions after them open with the line.
  openPhase(2, 2, 30, 0);
  answer(false);
  ASSERT_NE(shell().mcTelaAcerto.get(), nullptr);
  EXPECT_EQ(shown("pontosResultado"),
            "Pontos da fase: " + std::to_string(shell().acerto.value()) +
                " (bônus do tempo: " + std::to_string(shell().acerto.value()) + ")");
  EXPECT_EQ(shown("textoResultado"), "") << "no second line under the dialog's own words";
  game().click("btnContinuar");
  EXPECT_EQ(shown("textoResultado").empty(), false);
  EXPECT_EQ(shell().mcTelaInstrucao->childAs<TextField>("texto")->text(), instructionText(2, 3));
}

TEST_F(WhatTheChildSeesTest, NoResultWhereNoPhaseHasJustEnded) {
  openPhase(3, 1, 1, 0);
  game().click("botaoErro");
  game().click("btnOK");  // the error box leads to the same phase's instructions
  ASSERT_NE(shell().mcTelaInstrucao.get(), nullptr);
  EXPECT_FALSE(shell().mcTelaInstrucao->child("resultado")->visible());
  EXPECT_EQ(shell().mcTelaInstrucao->childAs<TextField>("texto")->y(), -142)
      << "the text keeps its whole height";
}

TEST_F(WhatTheChildSeesTest, ATimeOutRingsShowsTempoAndTheNextQuestionPopsIn) {
  Fase& f = openPhase();
  answer(true);
  answer(true);
  auto* cue = f.findAs<Clip>("mcTempoEsgotado");
  auto* menosUm = f.findAs<Clip>("mcMenosUm");
  ASSERT_TRUE(cue && menosUm);
  EXPECT_EQ(game().shownElement("tempo"), nullptr) << "nothing before the time-out";
  const std::uint32_t q = f.pergunta;
  game().wait(15000);
  ASSERT_EQ(f.pergunta, q + 1) << "the next question follows at once, as before";
  EXPECT_NE(game().shownElement("tempo"), nullptr) << "\"Tempo!\" on the board";
  EXPECT_NE(game().shownElement("alarme"), nullptr) << "the stopwatch flashes";
  EXPECT_TRUE(menosUm->playing()) << "the point flies off the score";
  EXPECT_LT(f.find("alternativa1")->scaleX(), 1) << "the new question pops in";
  EXPECT_EQ(points(), "1");
  game().wait(1400);
  EXPECT_EQ(game().shownElement("tempo"), nullptr) << "gone by itself";
  EXPECT_EQ(cue->currentFrame(), 1);
  EXPECT_DOUBLE_EQ(f.find("alternativa1")->scaleX(), 1);

  // The cue goes with its question: answering at once takes it off.
  game().wait(15000 - 1400);
  ASSERT_EQ(f.pergunta, q + 2);
  ASSERT_NE(game().shownElement("tempo"), nullptr);
  game().click(rightCard());
  EXPECT_EQ(game().shownElement("tempo"), nullptr);
  finishKick();
  // At 0 points no point can go.
  wipe();
  Fase& g = openPhase();
  game().wait(15000);
  EXPECT_NE(game().shownElement("tempo"), nullptr);
  EXPECT_FALSE(g.findAs<Clip>("mcMenosUm")->playing());
}

TEST_F(WhatTheChildSeesTest, AMissLightsTheRightCardWhileTheKickPlaysAndCallsBackOnTime) {
  Fase& f = openPhase();
  const std::string right = rightCard(), wrong = wrongCard();
  const int rightPos = right.back() - '0', wrongPos = wrong.back() - '0';
  const std::uint32_t q = f.pergunta;
  game().click(wrong);
  game().frames(1);  // the kick screen loads
  ASSERT_TRUE(kickPlaying());
  auto* kick = dynamic_cast<TelaDeJogo*>(f.carregadorAnimacoes->module());
  ASSERT_NE(kick, nullptr);
  auto* ball = kick->findAs<Clip>("mcBola");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(kickLuz(i)->visible(), i == rightPos) << "card " << i;
  EXPECT_TRUE(kickLuz(rightPos)->shown());
  // To the ball's end frame, the card still lit...
  for (int i = 0; i < 200 && ball->playing(); ++i) game().frames(1);
  ASSERT_FALSE(ball->playing());
  EXPECT_TRUE(kickLuz(rightPos)->visible());
  EXPECT_FALSE(kickLuz(wrongPos)->visible());
  // ...then 700 ms, and the phase takes over once, with no card lit.
  game().wait(690);
  EXPECT_TRUE(kickPlaying());
  EXPECT_EQ(f.pergunta, q);
  game().wait(20);
  EXPECT_FALSE(kickPlaying());
  EXPECT_EQ(f.pergunta, q + 1);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(kickLuz(i)->visible()) << "card " << i;
  game().wait(3000);
  EXPECT_EQ(f.pergunta, q + 1) << "called back exactly once";

  // A goal lights no card.
  game().click(rightCard());
  game().frames(1);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(kickLuz(i)->visible()) << "card " << i;
}

}  // namespace
}  // namespace golvix::test
