#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rank {

namespace {

// Past this many addresses, those whose buckets are full again are forgotten, so
// a flood from many addresses cannot grow the table without bound.
constexpr std::size_t kMaxAddresses = 10000;

}  // namespace

int RateLimiter::take(const std::string& address, Clock::time_point now) {
  if (perMinute_ <= 0) return 0;
  const double capacity = perMinute_;
  const double perSecond = perMinute_ / 60.0;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= kMaxAddresses) forgetIdle(now);
    it = buckets_.emplace(address, Bucket{capacity, now}).first;
  }
  Bucket& b = it->second;
  double elapsed = std::chrono::duration<double>(now - b.updated).count();
  b.tokens = std::min(capacity, b.tokens + std::max(0.0, elapsed) * perSecond);
  b.updated = now;
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond)));
}

void RateLimiter::forgetIdle(Clock::time_point now) {
  const double refill = 60.0;  // seconds for an empty bucket to fill up again
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    double idle = std::chrono::duration<double>(now - it->second.updated).count();
    it = idle >= refill ? buckets_.erase(it) : std::next(it);
  }
  // Every address recorded within the last minute: the oldest half goes.
  if (buckets_.size() >= kMaxAddresses) {
    std::vector<std::pair<Clock::time_point, std::string>> ages;
    ages.reserve(buckets_.size());
    for (const auto& [address, b] : buckets_) ages.emplace_back(b.updated, address);
    std::nth_element(ages.begin(), ages.begin() + static_cast<long>(ages.size() / 2), ages.end());
    for (std::size_t i = 0; i < ages.size() / 2; ++i) buckets_.erase(ages[i].second);
  }
}

}  // namespace rank
