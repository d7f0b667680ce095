#pragma once
// The kick animation screen (Golvix_tela_de_jogo): loaded by a phase screen
// on top of itself after every answer, it plays the goal or the miss at the
// card clicked, with the phase's keeper and the crowd, and 700 ms after the
// ball's sequence ends calls the phase back, exactly once.

#include "platform/audio/Audio.h"
#include "platform/core/Scheduler.h"
#include "platform/module/Module.h"

namespace golvix {

class Fase;

class TelaDeJogo final : public platform::Module {
 public:
  void start() override;

  void terminoAnimacao();
  void tocarSom_bola();
  void tocarSom_torcida();
  void tocarSom_torcida_erro();

  Fase* mcGame = nullptr;
  platform::Channel channel = 0;
  platform::OneShotTimer timer;

 private:
  bool chamou_ = false;
};

}  // namespace golvix
