/*
 * Keeps timers in a map ordered by due time and id, with an index from id to due time so that
 * cancelling can rebuild the key. Both change together. OneShotTimer holds just the id of its
 * current run.
 */
#include "platform/core/Scheduler.h"

namespace platform {

Scheduler::~Scheduler() = default;

Scheduler::TimerId Scheduler::after(Micros delay, std::function<void()> fn, Scope* scope) {
  // The 0 returned here matches no timer, since ids start at 1.
  if (scope && scope->cancelled()) return 0;
  TimerId id = nextId_++;
  Micros due = clock_.now() + (delay > 0 ? delay : 0);
  Entry e;
  e.fn = std::move(fn);
  e.work = ScopedWork(scope, [this, id] { cancel(id); });
  // Ids rise, so timers with equal due times fire in the order they were set.
  queue_.emplace(Key{due, id}, std::move(e));
  index_.emplace(id, due);
  return id;
}

bool Scheduler::cancel(TimerId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return false;
  queue_.erase({it->second, id});
  index_.erase(it);
  return true;
}

std::optional<Micros> Scheduler::nextDue() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

bool Scheduler::fireNext(Micros until) {
  if (queue_.empty() || queue_.begin()->first.first > until) return false;
  auto node = queue_.extract(queue_.begin());
  index_.erase(node.key().second);
  node.mapped().work.release();
  // The entry is gone before it runs, so the call-back may set or cancel timers freely.
  auto fn = std::move(node.mapped().fn);
  fn();
  return true;
}

int Scheduler::fireDue(Micros until) {
  // A call-back that keeps setting timers due by `until` keeps this loop going.
  int n = 0;
  while (fireNext(until)) ++n;
  return n;
}

void OneShotTimer::reset(Scheduler& scheduler, Micros delay, std::function<void()> fn,
                         Scope* scope) {
  // Must precede the new settings, as the pending id belongs to the old scheduler.
  stop();
  scheduler_ = &scheduler;
  delay_ = delay;
  fn_ = std::move(fn);
  scope_ = scope;
}

void OneShotTimer::start() {
  if (!scheduler_) return;
  stop();
  id_ = scheduler_->after(
      delay_,
      [this] {
        // Cleared first, so the call-back sees the timer as idle and a restart inside it keeps its
        // new id.
        id_ = 0;
        // Copy: the call-back may restart or destroy this timer.
        auto fn = fn_;
        fn();
      },
      scope_);
}

void OneShotTimer::stop() {
  if (scheduler_ && id_) scheduler_->cancel(id_);
  id_ = 0;
}

bool OneShotTimer::running() const {
  return scheduler_ && id_ && scheduler_->pending(id_);
}

}  // namespace platform
