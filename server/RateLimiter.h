#pragma once
// How often one client address may record: a bucket of tokens per address that
// refills at a steady rate, so a burst of a few recordings passes and a flood does not.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rank {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  /// `perMinute` recordings a minute per address, and up to that many at once;
  /// 0 lets everything through.
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}

  /// Takes a token for the address at time `now`. Returns 0 when the recording
  /// may go ahead, or the whole seconds to wait before the next one may.
  int take(const std::string& address, Clock::time_point now);

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };

  void forgetIdle(Clock::time_point now);

  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace rank
