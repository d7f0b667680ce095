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

ScopedWork::ScopedWork(Scope* scope, std::function<void()> onCancel) {
  if (!scope) return;
  id_ = scope->addHook(std::move(onCancel));
  if (id_ == 0) return;  // the scope was cancelled already: the work is undone
  scope_ = scope;
  alive_ = scope->aliveFlag();
}

ScopedWork& ScopedWork::operator=(ScopedWork&& o) noexcept {
  if (this != &o) {
    release();
    scope_ = o.scope_;
    alive_ = std::move(o.alive_);
    id_ = o.id_;
    o.scope_ = nullptr;
    o.id_ = 0;
  }
  return *this;
}

bool ScopedWork::held() const {
  auto alive = alive_.lock();
  return scope_ && alive && *alive;
}

void ScopedWork::release() {
  if (held()) scope_->removeHook(id_);
  scope_ = nullptr;
  alive_.reset();
  id_ = 0;
}

}  // namespace platform
