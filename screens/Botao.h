#pragma once
// A button of the player screens: enabled at full opacity with its handler
// attached, disabled at opacity 0.3 with no handler, so a click does nothing.

#include <functional>

#include "platform/core/Scope.h"
#include "platform/display/Element.h"

namespace golvix {

class Botao {
 public:
  Botao() = default;
  Botao(platform::Element* element, std::function<void()> onClick, platform::Scope* scope)
      : element_(element), onClick_(std::move(onClick)), scope_(scope) {
    if (element_) element_->setHandCursor(true);
  }

  /// Enabling an enabled button changes nothing; it never holds its handler twice.
  void habilitar() {
    if (!element_ || enabled_) return;
    enabled_ = true;
    element_->setAlpha(1);
    element_->setOnClick(onClick_, scope_);
  }
  void bloquear() {
    if (!element_) return;
    enabled_ = false;
    element_->setAlpha(0.3);
    element_->clearOnClick();
  }
  bool habilitado() const { return enabled_; }
  platform::Element* element() const { return element_; }

 private:
  platform::Element* element_ = nullptr;
  std::function<void()> onClick_;
  platform::Scope* scope_ = nullptr;
  bool enabled_ = false;
};

}  // namespace golvix
