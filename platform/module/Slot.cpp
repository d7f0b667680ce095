/*
 * Holds one loaded module as its first child and tells a one-time handler how the load ended.
 */
#include "platform/module/Slot.h"

#include "platform/module/Module.h"

namespace platform {

Slot::~Slot() = default;

Module* Slot::module() const {
  Element* c = content();
  return c ? dynamic_cast<Module*>(c->behaviour()) : nullptr;
}

void Slot::unload() {
  request_ = 0;  // a pending load sees this and drops its result
  onLoaded_ = nullptr;
  if (Element* c = content()) c->remove();
  state_ = State::Empty;
}

void Slot::setOnLoaded(std::function<void(bool)> handler, Scope* scope) {
  onLoaded_ =
      scope ? std::function<void(bool)>(scope->guard(std::move(handler))) : std::move(handler);
}

void Slot::finishLoad(bool ok) {
  state_ = ok ? State::Loaded : State::Failed;
  if (auto h = std::move(onLoaded_)) {
    // A moved-from std::function has an unspecified value, so it is cleared here, before the call,
    // which may set a new handler.
    onLoaded_ = nullptr;
    h(ok);
  }
}

}  // namespace platform
