// Recordings per client address.

#include <gtest/gtest.h>

#include "server/RateLimiter.h"

namespace rank {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, LetsABurstThroughThenRefillsSteadily) {
  RateLimiter limiter(6);  // one every ten seconds, six at once
  auto t = RateLimiter::Clock::time_point{} + 1000s;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(limiter.take("10.0.0.1", t), 0) << i;
  EXPECT_EQ(limiter.take("10.0.0.1", t), 10);
  EXPECT_EQ(limiter.take("10.0.0.1", t + 4s), 6);
  EXPECT_EQ(limiter.take("10.0.0.1", t + 10s), 0);
  EXPECT_GT(limiter.take("10.0.0.1", t + 10s), 0);
  // Another address has a bucket of its own.
  EXPECT_EQ(limiter.take("10.0.0.2", t), 0);
  // A long pause fills the bucket, no further than its size.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(limiter.take("10.0.0.1", t + 3600s), 0) << i;
  EXPECT_GT(limiter.take("10.0.0.1", t + 3600s), 0);
}

TEST(RateLimiter, ZeroMeansNoLimit) {
  RateLimiter limiter(0);
  auto t = RateLimiter::Clock::now();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(limiter.take("10.0.0.1", t), 0);
}

TEST(RateLimiter, AFloodFromManyAddressesStaysBounded) {
  RateLimiter limiter(1);
  auto t = RateLimiter::Clock::time_point{} + 1000s;
  for (int i = 0; i < 30000; ++i) limiter.take("10.1." + std::to_string(i), t);
  // Addresses seen a minute ago are forgotten first; a current one keeps its state.
  EXPECT_GT(limiter.take("10.1.29999", t), 0);
}

}  // namespace
}  // namespace rank
