#pragma once
// Work handed to the main thread by other threads (sound ends, network replies).
// Posting wakes the main loop; the work runs there, one item at a time.

#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class EventQueue {
 public:
  /// Called from the posting thread after each post, to wake the main loop.
  void setWaker(std::function<void()> waker);
  /// Thread-safe.
  void post(std::function<void()> fn);
  /// Runs what was posted before this call; returns how many ran. Main thread only.
  int drain();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> items_;
  std::function<void()> waker_;
};

}  // namespace platform
