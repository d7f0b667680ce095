#pragma once
// One-shot timers at absolute due times on the runtime's clock.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/core/Clock.h"
#include "platform/core/Scope.h"

namespace platform {

class Scheduler {
 public:
  using TimerId = std::uint64_t;

  explicit Scheduler(const Clock& clock) : clock_(clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Calls fn once, `delay` after now. With a scope, cancelling the scope drops the
  /// timer. Returns an id that is never 0.
  TimerId after(Micros delay, std::function<void()> fn, Scope* scope = nullptr);
  /// Drops a pending timer; false when it already fired or was dropped.
  bool cancel(TimerId id);
  bool pending(TimerId id) const { return index_.count(id) != 0; }

  /// Due time of the earliest pending timer.
  std::optional<Micros> nextDue() const;
  /// Fires the earliest timer if it is due at or before `until`. Timers with the
  /// same due time fire in the order they were set.
  bool fireNext(Micros until);
  /// Fires, in order, every timer due at or before `until`, including timers that
  /// those set meanwhile. Returns how many fired.
  int fireDue(Micros until);

  std::size_t size() const { return index_.size(); }
  const Clock& clock() const { return clock_; }

 private:
  using Key = std::pair<Micros, TimerId>;
  struct Entry {
    std::function<void()> fn;
    ScopedWork work;
  };

  const Clock& clock_;
  std::map<Key, Entry> queue_;
  std::unordered_map<TimerId, Micros> index_;
  TimerId nextId_ = 1;
};

/// A restartable one-shot timer, as the screens use it: start, stop, start again.
/// Stops itself when destroyed.
class OneShotTimer {
 public:
  OneShotTimer() = default;
  OneShotTimer(Scheduler& scheduler, Micros delay, std::function<void()> fn, Scope* scope = nullptr)
      : scheduler_(&scheduler), delay_(delay), fn_(std::move(fn)), scope_(scope) {}
  // Its pending call-back refers to this object, so it stays where it was made.
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;
  /// Gives an idle timer its settings; a running one is stopped first.
  void reset(Scheduler& scheduler, Micros delay, std::function<void()> fn, Scope* scope = nullptr);
  ~OneShotTimer() { stop(); }

  /// (Re)starts the countdown from now; a pending run is dropped first.
  void start();
  void stop();
  bool running() const;

 private:
  Scheduler* scheduler_ = nullptr;
  Micros delay_ = 0;
  std::function<void()> fn_;
  Scope* scope_ = nullptr;
  Scheduler::TimerId id_ = 0;
};

}  // namespace platform
