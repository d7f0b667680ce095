// Work held for a scope: undone once when the scope goes, forgotten when it
// ends by itself, and safe whichever of the two outlives the other.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Scope.h"

namespace platform {
namespace {

TEST(ScopedWork, CancellingTheScopeUndoesHeldWorkOnce) {
  Scope scope;
  int undone = 0;
  ScopedWork work(&scope, [&] { ++undone; });
  EXPECT_TRUE(work.held());
  scope.cancel();
  scope.cancel();
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(work.held());
  work.release();  // after the scope is done with it: nothing happens
  EXPECT_EQ(undone, 1);
}

TEST(ScopedWork, WorkThatEndsByItselfLeavesNoHookBehind) {
  Scope scope;
  int undone = 0;
  {
    ScopedWork work(&scope, [&] { ++undone; });
    ScopedWork moved = std::move(work);
    EXPECT_FALSE(work.held());
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(scope.hookCount(), 1u);
  }
  EXPECT_EQ(scope.hookCount(), 0u);
  scope.cancel();
  EXPECT_EQ(undone, 0);
}

TEST(ScopedWork, OutlivesItsScopeSafely) {
  auto scope = std::make_unique<Scope>();
  int undone = 0;
  ScopedWork work(scope.get(), [&] { ++undone; });
  scope.reset();  // a scope that goes is cancelled first
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(work.held());
  work.release();
}

TEST(ScopedWork, OnACancelledScopeTheWorkIsUndoneAtOnce) {
  Scope scope;
  scope.cancel();
  int undone = 0;
  ScopedWork work(&scope, [&] { ++undone; });
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(work.held());
  ScopedWork none(nullptr, [&] { ++undone; });
  EXPECT_FALSE(none.held());
  EXPECT_EQ(undone, 1);
}

}  // namespace
}  // namespace platform
