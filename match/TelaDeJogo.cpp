/*
 * Picks the phase's keeper, sends ball, keeper and kicker to one shared frame label, and returns
 * control to the host when the show is over. start() needs a Fase as host, because all that
 * follows reads from it. The actions it defines are the way back in: terminoAnimacao starts the
 * timer whose callback ends the screen, and the others play the crowd.
 */
#include "match/TelaDeJogo.h"

#include "match/Fase.h"
#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/module/Runtime.h"

namespace golvix {

using namespace platform;

void TelaDeJogo::start() {
  mcGame = host<Fase>();
  if (!mcGame) {
    logError("the kick animation needs a phase screen as its host");
    return;
  }
  defineAction("terminoAnimacao", [this] { terminoAnimacao(); });
  defineAction("tocarSom_torcida", [this] { tocarSom_torcida(); });
  defineAction("tocarSom_torcida_erro", [this] { tocarSom_torcida_erro(); });

  auto* goleiro = findAs<Clip>("mcGoleiro");
  auto* goleira = findAs<Clip>("mcGoleira");
  if (goleiro) goleiro->hide();
  if (goleira) goleira->hide();
  int fase = static_cast<int>(mcGame->receberValorFase);
  // Phases 1 and 3 take mcGoleiro, other values mcGoleira. Both were hidden above, so one at most
  // shows.
  Clip* goleiroDaFase = (fase == 1 || fase == 3) ? goleiro : goleira;
  if (goleiroDaFase) goleiroDaFase->show();
  tocarSom_bola();
  // With pegarID 3 and "acerto" this gives "chute3_acerto"; any other acertoErro gives
  // "chute3_erro".
  std::string rotulo = "chute" + std::to_string(mcGame->pegarID.value()) +
                       (mcGame->acertoErro == "acerto" ? "_acerto" : "_erro");
  if (auto* bola = findAs<Clip>("mcBola")) bola->gotoAndPlay(rotulo);
  if (goleiroDaFase) goleiroDaFase->gotoAndPlay(rotulo);
  // The kicker strikes the ball on the sequence's first frame.
  if (auto* batedor = findAs<Clip>("mcBatedor")) batedor->gotoAndPlay(rotulo);
  timer.reset(
      runtime().scheduler(), ms(700),
      [this] {
        // chamou_ is set before the call because this object may be gone after it.
        if (chamou_) return;
        chamou_ = true;
        // The phase unloads this screen from inside this call.
        mcGame->funcaoAcertoErro();
      },
      &scope());
}

void TelaDeJogo::terminoAnimacao() {
  // A repeated call neither restarts the delay nor fires it again.
  if (!chamou_ && !timer.running()) timer.start();
}

void TelaDeJogo::tocarSom_bola() {
  channel = playSound("../sounds/bola.mp3", 1, nullptr).channel;
}

void TelaDeJogo::tocarSom_torcida() {
  channel = playSound("../sounds/somTorcida_acerto.mp3", 1, nullptr).channel;
}

void TelaDeJogo::tocarSom_torcida_erro() {
  channel = playSound("../sounds/somTorcida_erro.mp3", 1, nullptr).channel;
}

}  // namespace golvix
