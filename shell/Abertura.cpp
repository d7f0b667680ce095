#include "shell/Abertura.h"

#include "platform/core/Log.h"
#include "platform/module/Runtime.h"
#include "platform/module/Slot.h"
#include "shell/DisplaySettings.h"

namespace golvix {

using namespace platform;

void Abertura::start() {
  btStart_ = find("btStart");
  if (btStart_) btStart_->hide();
  applyGameDisplaySettings(runtime().stage());
  if (btStart_) {
    btStart_->setOnClick([this] { clickBtStart(); }, &scope());
    // Enter starts too, once the button has come up: a child without a mouse gets in.
    runtime().stage().addKeyShortcut({"Return", "Enter", "Keypad Enter"}, *btStart_, &scope());
  }
  defineAction("tocarSom_", [this] { tocarSom_(); });
  defineAction("mostrarBtStart", [this] { mostrarBtStart(); });
}

void Abertura::tocarSom_() {
  // Once, with no restart at its end: the shell plays its own soundtrack later.
  channel = playSound("sounds/trilha.mp3", 1.0, nullptr).channel;
}

void Abertura::mostrarBtStart() {
  if (!btStart_) return;
  btStart_->show();
  btStart_->setScale(0.2);
  runtime().tweens().start(*btStart_, {.scaleX = 1.0, .scaleY = 1.0}, 0.9, Ease::ElasticOut,
                           &scope());
}

void Abertura::clickBtStart() {
  // One press, one shell: presses while it loads are ignored.
  if (shellRequested_) return;
  shellRequested_ = true;
  runtime().audio().stopAll();
  Slot& slot = loadModule("main");
  slot.setName("carregadorMain");
  slot.setOnLoaded(
      [this, s = Ref<Slot>(&slot)](bool ok) {
        if (ok) return;
        // Nothing is shown to the player; another press may try again.
        shellRequested_ = false;
        if (Slot* failed = s.get()) failed->remove();
      },
      &scope());
}

}  // namespace golvix
