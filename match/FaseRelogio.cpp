// The phase screen's two clocks: the minute of the phase, counted in 83 ms
// ticks of tenths, and the 15 seconds of each question, an animation.

#include "match/Fase.h"
#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "shell/FluxoDaParte.h"

namespace golvix {

using namespace platform;

std::string Fase::textoRelogio(double segundos, double decimos) {
  auto s = static_cast<long long>(segundos), d = static_cast<long long>(decimos);
  return std::string(s < 10 ? "00:0" : "00:") + std::to_string(s) + ":" + std::to_string(d);
}

void Fase::comecarTimer() {
  // A fresh one-shot of 83 ms; the counters stay as they are.
  timer.reset(
      runtime().scheduler(), ms(83), [this] { tick(); }, &scope());
  timer.start();
}

void Fase::tick() {
  contador -= 1;
  if (!inicio) {
    // The first tick shows the full minute and moves on to second 59 at once.
    contador = 0;
    inicio = true;
  }
  if (auto* t = findAs<TextField>("textoTimer")) t->setText(textoRelogio(contador2, contador));
  if (contador == 0) {
    if (contador2 == 0) {
      tempoEsgotado();
      return;
    }
    comecarTimer();
    contador2 -= 1;
    contador = 10;
  } else {
    timer.start();
  }
}

void Fase::tempoEsgotado() {
  bloquearAlternativas();
  if (mcRelogio_) mcRelogio_->stop();  // frozen where it stands until the whistle ends
  // While the whistle blows the child sees what the phase has earned.
  if (Element* painel = find("mcResultado")) {
    mostrarResultado(*painel, resultado());
    painel->raise();  // above a question's picture too
    painel->show();
    painel->setScale(0.6);
    runtime().tweens().start(*painel, {.scaleX = 1.0, .scaleY = 1.0}, 0.5, Ease::BackOut, &scope());
  }
  auto fim = [this] {
    voltarTimer_questao();
    fimDaFase(false);
  };
  PlayResult r = playSound("../sounds/apitoFinal.mp3", 1, fim);
  channel = r.channel;
  // A whistle that cannot sound must not freeze the phase: its end comes now.
  if (!r.ok()) fim();
}

void Fase::comecarTimer_questao() {
  if (mcRelogio_) mcRelogio_->gotoAndPlay(2);
}

void Fase::voltarTimer_questao() {
  if (mcRelogio_) mcRelogio_->gotoAndStop(1);
}

void Fase::acabouTempo15Segundos() {
  carregadorMain->registros().contarPergunta(Desfecho::TempoEsgotado, carregadorMain->valor_parte,
                                             receberValorFase, pergunta, Array_pergunta[pergunta],
                                             alternativa_[pergunta][1]);
  removerFigura();
  bloquearAlternativas();
  voltarTimer_questao();
  // The stopwatch rings and flashes, "Tempo!" shows on the board, and the
  // point that goes flies off the score.
  channel = playSound("../sounds/somErro.mp3", 1, nullptr).channel;
  tocarAviso("mcTempoEsgotado");
  if (acerto != 0) {
    acerto -= 1;
    tocarAviso("mcMenosUm");
  }
  mostrarPontos();
  proximaPergunta(DepoisDe::TempoEsgotado);
}

}  // namespace golvix
