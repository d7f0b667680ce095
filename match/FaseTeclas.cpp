// Keys on the phase screen: 1 to 4 pick the answer at that place in the goal,
// left to right, through the same check a click goes through.

#include "match/Fase.h"
#include "platform/module/Runtime.h"

namespace golvix {

using namespace platform;

void Fase::ligarTeclas() {
  for (int i = 1; i <= 4; ++i) {
    Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(i)) : nullptr;
    if (!card) continue;
    std::string tecla = std::to_string(i);
    // Only while the answers take clicks does a key press one.
    runtime().stage().addKeyShortcut({tecla, "Keypad " + tecla}, *card, &scope());
  }
}

}  // namespace golvix
