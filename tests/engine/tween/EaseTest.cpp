/*
 * Checks easing curves point by point against a table, then for properties that hold over a range.
 * Every ease up to InOutBounce must return exactly 0 and 1 at and beyond the ends. The bounce
 * curves must stay within 0 to 1, while the back curves must leave it.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace {

using pc::Ease;

struct Checkpoint {
  Ease ease;
  float t;
  float expected;
};

// Values of the standard formulas, worked out by hand from their breakpoints.
constexpr Checkpoint kCheckpoints[] = {
    {Ease::Linear, 0.3f, 0.3f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::OutQuad, 0.2f, 0.36f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::OutBounce, 0.2f, 0.3025f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 0.8f, 0.94f},
    {Ease::OutBounce, 0.95f, 0.98453125f},
    {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
    {Ease::InBounce, 0.2f, 0.06f},
    {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::InBounce, 0.8f, 0.6975f},
    {Ease::InBounce, 0.05f, 0.01546875f},
    {Ease::InOutBounce, 0.25f, 0.1171875f},
};

TEST(Ease, MatchesStandardFormulaCheckpoints) {
  for (const Checkpoint& c : kCheckpoints) {
    EXPECT_NEAR(pc::EaseValue(c.ease, c.t), c.expected, 1e-5f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  }
}

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndClampsOutside) {
  // Counts values from 0, so an ease numbered above InOutBounce is not visited unless this bound
  // moves.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const auto ease = static_cast<Ease>(i);
    EXPECT_EQ(pc::EaseValue(ease, 0.0f), 0.0f) << i;
    EXPECT_EQ(pc::EaseValue(ease, 1.0f), 1.0f) << i;
    EXPECT_EQ(pc::EaseValue(ease, -0.5f), 0.0f) << i;
    EXPECT_EQ(pc::EaseValue(ease, 1.5f), 1.0f) << i;
  }
}

TEST(Ease, BounceStaysInsideTheUnitRangeAndBackOvershoots) {
  // The step adds up with rounding, so t need not land on 1 exactly; the test above covers that
  // end.
  for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
    EXPECT_GE(pc::EaseValue(Ease::OutBounce, t), -1e-6f) << t;
    EXPECT_LE(pc::EaseValue(Ease::OutBounce, t), 1.0f + 1e-6f) << t;
    EXPECT_GE(pc::EaseValue(Ease::InBounce, t), -1e-6f) << t;
    EXPECT_LE(pc::EaseValue(Ease::InBounce, t), 1.0f + 1e-6f) << t;
  }
  EXPECT_GT(pc::EaseValue(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(pc::EaseValue(Ease::InBack, 0.3f), 0.0f);
}

}  // namespace
