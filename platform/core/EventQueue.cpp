/*
 * Passes work between threads through a vector under a mutex, which is never held while a waker or
 * work item runs.
 */
#include "platform/core/EventQueue.h"

namespace platform {

void EventQueue::setWaker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

void EventQueue::post(std::function<void()> fn) {
  std::function<void()> waker;
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(fn));
    waker = waker_;
  }
  if (waker) waker();
}

int EventQueue::drain() {
  std::vector<std::function<void()>> items;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole batch lets items post more without deadlock; those wait for the next drain.
    items.swap(items_);
  }
  for (auto& fn : items) fn();
  return static_cast<int>(items.size());
}

bool EventQueue::empty() const {
  std::lock_guard lock(mutex_);
  return items_.empty();
}

}  // namespace platform
