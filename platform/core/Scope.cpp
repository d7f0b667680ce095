#include "platform/core/Scope.h"

#include <vector>

namespace platform {

Scope::Scope() : alive_(std::make_shared<bool>(true)) {}

Scope::~Scope() {
  cancel();
}

void Scope::cancel() {
  if (!*alive_) return;
  *alive_ = false;
  // A hook may add or remove hooks of this scope while it runs: work on a copy.
  auto hooks = std::move(hooks_);
  hooks_.clear();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) it->second();
}

Scope::HookId Scope::addHook(std::function<void()> onCancel) {
  if (!*alive_) {
    onCancel();
    return 0;
  }
  HookId id = nextId_++;
  hooks_.emplace(id, std::move(onCancel));
  return id;
}

void Scope::removeHook(HookId id) {
  hooks_.erase(id);
}

}  // namespace platform
