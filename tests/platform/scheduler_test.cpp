/*
 * Checks timers against a clock the test sets by hand, so due times are exact and nothing sleeps.
 * Callbacks run only inside the fixture's runTo, which plays the part of an event loop. They leave
 * their trace in a list of strings or a counter, which the test compares after each stretch of
 * time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scheduler.h"

namespace platform {
namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Scheduler scheduler{clock};
  std::vector<std::string> fired;

  // Sets the clock to each due time before firing, so a timer set inside a callback counts from
  // that moment and not from t. Asking nextDue again on every pass lets such a timer fire in the
  // same call. One due exactly at t still fires.
  void runTo(Micros t) {
    while (auto due = scheduler.nextDue()) {
      if (*due > t) break;
      clock.set(*due);
      scheduler.fireNext(*due);
    }
    clock.set(t);
  }
};

TEST_F(SchedulerTest, FiresOnceInDueOrderAndSameDueInSettingOrder) {
  scheduler.after(ms(30), [&] { fired.push_back("c"); });
  scheduler.after(ms(10), [&] { fired.push_back("a"); });
  scheduler.after(ms(10), [&] { fired.push_back("b"); });
  runTo(ms(9));
  EXPECT_TRUE(fired.empty());
  runTo(ms(100));
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
  runTo(ms(1000));
  EXPECT_EQ(fired.size(), 3u);
}

TEST_F(SchedulerTest, CancelledTimersNeverFire) {
  auto id = scheduler.after(ms(10), [&] { fired.push_back("x"); });
  EXPECT_TRUE(scheduler.pending(id));
  EXPECT_TRUE(scheduler.cancel(id));
  EXPECT_FALSE(scheduler.cancel(id));
  runTo(ms(50));
  EXPECT_TRUE(fired.empty());
}

TEST_F(SchedulerTest, ACallbackMaySetAndCancelTimers) {
  Scheduler::TimerId later = 0;
  // Captures later by reference because its id is assigned only below; by 10 ms it holds the 12 ms
  // timer. The chained timer then falls due at 15 ms.
  scheduler.after(ms(10), [&] {
    fired.push_back("first");
    scheduler.cancel(later);
    scheduler.after(ms(5), [&] { fired.push_back("chained"); });
  });
  later = scheduler.after(ms(12), [&] { fired.push_back("cancelled"); });
  runTo(ms(100));
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "chained"}));
}

TEST_F(SchedulerTest, ScopeCancelDropsItsTimersAndOnlyThose) {
  auto scope = std::make_unique<Scope>();
  scheduler.after(
      ms(10), [&] { fired.push_back("scoped"); }, scope.get());
  scheduler.after(ms(10), [&] { fired.push_back("free"); });
  scope->cancel();
  EXPECT_EQ(scheduler.size(), 1u);
  // Destroying a cancelled scope is harmless, and a cancelled scope takes no timers.
  EXPECT_EQ(scheduler.after(
                ms(1), [&] { fired.push_back("late"); }, scope.get()),
            0u);
  scope.reset();
  runTo(ms(100));
  EXPECT_EQ(fired, (std::vector<std::string>{"free"}));
}

TEST_F(SchedulerTest, OneShotTimerRestartsFromNowAndStops) {
  int ticks = 0;
  OneShotTimer t(scheduler, ms(83), [&] { ++ticks; });
  t.start();
  runTo(ms(50));
  t.start();  // restarting drops the pending run
  runTo(ms(100));
  EXPECT_EQ(ticks, 0);
  // The restart at 50 ms moves the due time to 50 + 83 = 133 ms; the first run would have ticked
  // at 83 ms, before the check at 100.
  runTo(ms(133));
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(t.running());
  t.start();
  t.stop();
  runTo(ms(500));
  EXPECT_EQ(ticks, 1);
}

TEST_F(SchedulerTest, ATimerChainIsExactOnTheVirtualClock) {
  // 600 one-shots of 83 ms, each set from the previous one's call-back.
  int count = 0;
  std::function<void()> tick = [&] {
    if (++count < 600) scheduler.after(ms(83), tick);
  };
  scheduler.after(ms(83), tick);
  // 600 × 83 = 49800 ms, so one unit earlier only 599 links have run, the last at 49717 ms. Any
  // drift per link would add up and show here.
  runTo(ms(49800) - 1);
  EXPECT_EQ(count, 599);
  runTo(ms(49800));
  EXPECT_EQ(count, 600);
}

}  // namespace
}  // namespace platform
