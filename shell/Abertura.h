#pragma once
// The opening screen: the intro plays with the soundtrack, then the start button
// loads the shell on top.

#include "platform/audio/Audio.h"
#include "platform/module/Module.h"

namespace platform {
class Slot;
}

namespace golvix {

class Abertura final : public platform::Module {
 public:
  void start() override;

  /// Starts the soundtrack once, from the intro's 6th frame.
  void tocarSom_();
  /// The start button: silence, then the shell in a new slot on top.
  void clickBtStart();

  /// The soundtrack this screen started.
  platform::Channel channel = 0;

 private:
  void mostrarBtStart();

  platform::Element* btStart_ = nullptr;
  bool shellRequested_ = false;
};

}  // namespace golvix
