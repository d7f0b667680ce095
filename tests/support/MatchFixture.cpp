/*
 * Brings a real game to a chosen question and gives tests the cards, kick and display in terms of
 * the phase on screen. openPhase must run first, since the card helpers use the phase without
 * checking for it. phase() looks the screen up afresh at each call, because the game may replace
 * it when a phase ends. answer joins the parts: pick a card, click it, let the kick play, report
 * the time.
 */
#include "tests/support/MatchFixture.h"

#include "match/Fase.h"
#include "platform/display/TextField.h"
#include "shell/Shell.h"

namespace golvix::test {

using namespace platform;

Fase& MatchTest::openPhase(int parte, int fase, int pergunta, int acerto) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br")});
  startGame();
  game().run("click mcBarra\nclick btnAvancar");
  Shell& s = shell();
  // The shell's values are set before the instructions open, so the phase reached through them
  // starts at the chosen question and score.
  s.valor_parte = parte;
  s.valor_fase = fase;
  s.valor_pergunta = pergunta;
  s.acerto = acerto;
  s.telaInstrucoes();
  game().run("click btnOK\nframes 1");
  Fase* f = phase();
  EXPECT_NE(f, nullptr) << "the phase screen did not load";
  return *f;
}

Fase* MatchTest::phase() {
  return screen<Fase>();
}

// Entry 1 of a question is its right answer, and b2 tells which entry each card shows. With b2[3]
// equal to 1, the result is "alternativa3", unless an earlier card has the same text.
std::string MatchTest::rightCard() {
  Fase* f = phase();
  const std::string& right = f->alternativa_[f->pergunta][1];
  for (int i = 1; i <= 4; ++i)
    if (f->alternativa_[f->pergunta][f->b2[i]] == right) return "alternativa" + std::to_string(i);
  return "";
}

std::string MatchTest::wrongCard() {
  Fase* f = phase();
  const std::string& right = f->alternativa_[f->pergunta][1];
  for (int i = 1; i <= 4; ++i)
    if (f->alternativa_[f->pergunta][f->b2[i]] != right) return "alternativa" + std::to_string(i);
  return "";
}

bool MatchTest::kickPlaying() {
  Fase* f = phase();
  // No phase counts as no kick, so finishKick also stops when the phase screen has gone.
  return f && f->carregadorAnimacoes;
}

void MatchTest::finishKick() {
  // The longest sequence is 84 frames, then 700 ms: ten seconds is plenty.
  for (int i = 0; i < 400 && kickPlaying(); ++i) game().frames(1);
}

long long MatchTest::answer(bool right) {
  auto before = game().clock().now();
  game().click(right ? rightCard() : wrongCard());
  finishKick();
  // The clock's difference is divided by 1000 to give milliseconds: 2500000 becomes 2500.
  return (game().clock().now() - before) / 1000;
}

std::string MatchTest::clockText() {
  return game().text("textoTimer");
}
std::string MatchTest::points() {
  return game().text("quantidadePontos");
}

double MatchTest::alphaOf(const std::string& name) {
  Element* e = phase() ? phase()->find(name) : nullptr;
  // -1 marks an element that was not found, apart from one that is fully transparent at 0.
  return e ? e->alpha() : -1;
}

bool MatchTest::starLit(int k) {
  Element* s = phase() ? phase()->find("mcEstrela" + std::to_string(k)) : nullptr;
  Element* f = s ? s->find("fundo") : nullptr;
  // A star that is still fading in or growing does not count as lit yet.
  return f && f->alpha() == 1 && f->scaleX() == 1;
}

}  // namespace golvix::test
