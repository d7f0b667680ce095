#pragma once
// The yes/no dialog telaConfirmacao: a symbol of the screen that asks, created
// anew each time at (400, 300) on top of that screen, removed when answered.
// At most one is open at a time.

#include <functional>

#include "platform/display/Element.h"

namespace platform {
class Module;
}

namespace golvix {

class TelaConfirmacao {
 public:
  /// Opens the dialog unless one is open already (then nothing happens and
  /// false is returned). The answer's handler runs after the dialog is gone.
  bool abrir(platform::Module& tela, std::function<void()> sim, std::function<void()> nao = {});
  bool aberta() const { return static_cast<bool>(dialogo_); }
  /// The dialog on show (mcTelaConfirmacao), or null.
  platform::Element* dialogo() const { return dialogo_.get(); }
  void fechar();

 private:
  platform::Ref<platform::Element> dialogo_;
};

}  // namespace golvix
