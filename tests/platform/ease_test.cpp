/*
 * Checks the easing curves against known values, at and beyond both ends, and the lookup of a
 * curve by name.
 */
#include <gtest/gtest.h>

#include "platform/core/Ease.h"

namespace platform {
namespace {

struct EaseCase {
  Ease ease;
  double t;
  double expected;
};

TEST(Ease, KnownPoints) {
  const EaseCase cases[] = {
      // f(t) = 2^(-10t)·sin((t − 0.075)·2π/0.3) + 1
      {Ease::ElasticOut, 0.0, 0.0},
      {Ease::ElasticOut, 0.05, 0.6464466094067263},
      {Ease::ElasticOut, 0.1, 1.25},
      {Ease::ElasticOut, 0.2, 1.125},
      {Ease::ElasticOut, 0.3, 0.875},
      {Ease::ElasticOut, 0.5, 1.015625},
      {Ease::ElasticOut, 0.9, 0.998046875},
      {Ease::ElasticOut, 1.0, 1.0},
      {Ease::Linear, 0.25, 0.25},
      {Ease::In, 0.5, 0.25},
      {Ease::Out, 0.5, 0.75},
      {Ease::InOut, 0.25, 0.125},
      {Ease::BounceOut, 1.0, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 1e-12)
        << "ease " << int(c.ease) << " at " << c.t;
}

// Compared exactly, without a tolerance. The elastic formula alone would give about 1.00049 at t =
// 1, so the end has to be pinned to 1.
TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndClampsOutside) {
  for (Ease e : {Ease::Linear, Ease::In, Ease::Out, Ease::InOut, Ease::ElasticOut, Ease::BounceOut,
                 Ease::BackOut}) {
    EXPECT_EQ(applyEase(e, 0), 0);
    EXPECT_EQ(applyEase(e, 1), 1);
    EXPECT_EQ(applyEase(e, -0.5), 0);
    EXPECT_EQ(applyEase(e, 1.5), 1);
  }
}

TEST(Ease, NamesOfModuleFiles) {
  Ease e;
  EXPECT_TRUE(parseEase("elastic", e));
  EXPECT_EQ(e, Ease::ElasticOut);
  EXPECT_TRUE(parseEase("bounce", e));
  EXPECT_EQ(e, Ease::BounceOut);
  // An unknown name returns false and also resets the output to Linear, replacing the BounceOut
  // left from before.
  EXPECT_FALSE(parseEase("wobbly", e));
  EXPECT_EQ(e, Ease::Linear);
}

}  // namespace
}  // namespace platform
