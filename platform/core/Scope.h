#pragma once
// A scope owns the pending work of one screen module: timers, tweens, frame
// events, sound handlers, network call-backs and subscriptions. Cancelling it
// stops all of them at once, so nothing of the module can run again.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class Scope {
 public:
  using HookId = std::uint64_t;

  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  /// Runs every cancel hook once, newest first. Idempotent.
  void cancel();
  bool cancelled() const { return *alive_ == false; }

  /// Registers work to undo at cancel. On a cancelled scope the hook runs at once
  /// and 0 is returned.
  HookId addHook(std::function<void()> onCancel);
  /// Forgets a hook whose work ended by itself. Unknown ids are ignored.
  void removeHook(HookId id);

  /// A flag that outlives the scope: true until the scope is cancelled or gone.
  std::shared_ptr<const bool> aliveFlag() const { return alive_; }

  /// Wraps f so that it does nothing once this scope is cancelled or destroyed.
  template <class F>
  auto guard(F f) const {
    return [alive = std::weak_ptr<const bool>(alive_), f = std::move(f)](auto&&... args) mutable {
      auto a = alive.lock();
      if (a && *a) f(std::forward<decltype(args)>(args)...);
    };
  }

  std::size_t hookCount() const { return hooks_.size(); }

 private:
  std::shared_ptr<bool> alive_;
  std::map<HookId, std::function<void()>> hooks_;
  HookId nextId_ = 1;
};

/// One piece of pending work held for a scope (a timer, a tween, a sound, a
/// request, a frame event): while it is held, cancelling the scope runs the
/// work's cancel action once; when the work ends by itself, releasing (or
/// destroying) this forgets it. It never touches a scope that is cancelled or
/// gone, so the work may outlive its scope safely.
class ScopedWork {
 public:
  ScopedWork() = default;
  /// Holds the work for `scope` (nothing when null). On a cancelled scope
  /// `onCancel` runs at once.
  ScopedWork(Scope* scope, std::function<void()> onCancel);
  ScopedWork(ScopedWork&& o) noexcept { *this = std::move(o); }
  ScopedWork& operator=(ScopedWork&& o) noexcept;
  ScopedWork(const ScopedWork&) = delete;
  ScopedWork& operator=(const ScopedWork&) = delete;
  ~ScopedWork() { release(); }

  /// The work ended by itself: its scope forgets it. Idempotent.
  void release();
  /// Held for a scope that is still live.
  bool held() const;

 private:
  Scope* scope_ = nullptr;
  std::weak_ptr<const bool> alive_;
  Scope::HookId id_ = 0;
};

/// A subscription that ends when this token is destroyed or reset.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  Subscription(Subscription&& o) noexcept : unsubscribe_(std::move(o.unsubscribe_)) {
    o.unsubscribe_ = nullptr;
  }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      unsubscribe_ = std::move(o.unsubscribe_);
      o.unsubscribe_ = nullptr;
    }
    return *this;
  }
  ~Subscription() { reset(); }
  void reset() {
    if (auto f = std::move(unsubscribe_)) {
      unsubscribe_ = nullptr;
      f();
    }
  }
  explicit operator bool() const { return static_cast<bool>(unsubscribe_); }

 private:
  std::function<void()> unsubscribe_;
};

}  // namespace platform
