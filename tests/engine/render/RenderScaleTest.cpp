#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/RenderScale.h"

namespace {

using pc::RenderScaleControl;

constexpr double kBudget = RenderScaleControl::kDefaultBudget;

// Feeds `frames` frames whose time follows the scale they were drawn at; returns how often the
// scale changed.
int RunFrames(RenderScaleControl& control, int frames, const std::function<double(float)>& frameTime) {
  int changes = 0;
  for (int i = 0; i < frames; ++i) {
    const float before = control.Scale();
    control.AddFrame(frameTime(before));
    if (control.Scale() != before) ++changes;
  }
  return changes;
}

// A frame of the software renderer: a part that does not depend on the pixels (the game, the
// draw calls, the copy to the screen) and a part that grows with them.
struct Machine {
  const char* name;
  double fixedMs;
  double pixelMsAtFullScale;
};

class RenderScaleMachines : public testing::TestWithParam<Machine> {};

// On any machine the scale settles within a few seconds, then holds still for good: a frame
// that fits the budget where it can, the smallest scale where nothing fits, and never a step
// up that would have to come back down.
TEST_P(RenderScaleMachines, SettlesWhereTheFrameFitsAndStaysThere) {
  const Machine& m = GetParam();
  const auto frameTime = [&](float s) {
    return (m.fixedMs + m.pixelMsAtFullScale * static_cast<double>(s) * s) / 1000.0;
  };
  RenderScaleControl control;
  RunFrames(control, 600, frameTime);
  const float settled = control.Scale();
  EXPECT_EQ(RunFrames(control, 6000, frameTime), 0) << "the picture flickers between sizes";
  EXPECT_GE(settled, pc::kMinRenderScale);
  EXPECT_LE(settled, pc::kMaxRenderScale);
  const double at = frameTime(settled);
  if (settled > pc::kMinRenderScale) {
    EXPECT_LE(at, RenderScaleControl::kDropAbove * kBudget) << "settled at " << settled;
  }
  if (settled < pc::kMaxRenderScale) {
    const float up = settled + RenderScaleControl::kStep;
    EXPECT_GT(frameTime(settled) * (up / settled) * (up / settled),
              RenderScaleControl::kRiseBelow * kBudget)
        << "room was left at " << settled;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RenderScaleMachines,
    testing::Values(Machine{"RoomToSpare", 2.0, 5.0}, Machine{"JustFitsAtFull", 3.0, 10.0},
                    Machine{"FullIsTooSlow", 3.0, 25.0}, Machine{"MostlyPixels", 0.5, 40.0},
                    Machine{"NothingFits", 20.0, 30.0}, Machine{"SlowButNotPixels", 15.0, 2.0}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(RenderScale, FallsWhenFramesRunLongAndRisesBackWhenThereIsRoom) {
  RenderScaleControl control;
  EXPECT_EQ(control.Scale(), pc::kMaxRenderScale) << "starts sharp";
  double pixelMs = 40.0;  // something heavy on screen
  const auto frameTime = [&](float s) { return (1.0 + pixelMs * s * s) / 1000.0; };
  RunFrames(control, 300, frameTime);
  const float low = control.Scale();
  EXPECT_LT(low, 0.7f);
  pixelMs = 4.0;  // gone again
  RunFrames(control, 1200, frameTime);
  EXPECT_EQ(control.Scale(), pc::kMaxRenderScale);
}

// The scale keeps nearly every frame within the budget, not only the middle one: frames whose
// median fits but whose slowest fifth runs over make it drop, and it settles where the slow
// end fits too.
TEST(RenderScale, FramesThatOnlyFitOnAverageStillDropTheScale) {
  RenderScaleControl control;
  int frame = 0;
  // Every fourth frame half as long again as the rest; the rest well within the budget.
  const auto frameTime = [&](float s) {
    const double ms = 1.0 + 11.0 * s * s;
    return (frame++ % 4 == 0 ? 1.5 * ms : ms) / 1000.0;
  };
  RunFrames(control, 600, frameTime);
  const float settled = control.Scale();
  EXPECT_LT(settled, pc::kMaxRenderScale) << "the slow frames were ignored";
  EXPECT_LE(1.5 * (1.0 + 11.0 * settled * settled) / 1000.0,
            RenderScaleControl::kDropAbove * kBudget);
  EXPECT_EQ(RunFrames(control, 3000, frameTime), 0) << "the picture flickers between sizes";
}

// A faster display gives each frame less: the same frames that fit at 60 Hz drop the scale at
// 120, and a new budget is judged from the frames after it.
TEST(RenderScale, ABudgetForAFasterDisplayDropsTheScale) {
  const auto frameTime = [](float s) { return (1.0 + 9.0 * s * s) / 1000.0; };
  RenderScaleControl control;
  RunFrames(control, 300, frameTime);
  EXPECT_EQ(control.Scale(), pc::kMaxRenderScale);
  control.SetBudget(1.0 / 120.0);
  EXPECT_DOUBLE_EQ(control.Budget(), 1.0 / 120.0);
  RunFrames(control, 600, frameTime);
  EXPECT_LT(control.Scale(), pc::kMaxRenderScale);
  EXPECT_LE(frameTime(control.Scale()), RenderScaleControl::kDropAbove / 120.0);
}

TEST(RenderScale, OneSlowFrameInAFewMovesNothing) {
  RenderScaleControl control;
  // A checkpoint every tenth frame, ten times the budget.
  for (int i = 0; i < 3000; ++i) control.AddFrame(i % 10 == 0 ? 10.0 * kBudget : 0.004);
  EXPECT_EQ(control.Scale(), pc::kMaxRenderScale);
}

// A frame twice the mark falls about as far as its pixels would have to, at once; no frame,
// however long, takes the scale below the floor.
TEST(RenderScale, DropsAsFarAsThePixelsNeedButNeverBelowTheFloor) {
  RenderScaleControl control;
  for (int i = 0; i < RenderScaleControl::kWindow; ++i) control.AddFrame(2.0 * kBudget);
  EXPECT_LT(control.Scale(), 0.7f);
  EXPECT_GT(control.Scale(), 0.55f);
  for (int i = 0; i < RenderScaleControl::kWindow; ++i) control.AddFrame(100.0);
  EXPECT_FLOAT_EQ(control.Scale(), pc::kMinRenderScale);
  for (int i = 0; i < RenderScaleControl::kWindow * 4; ++i) control.AddFrame(100.0);
  EXPECT_FLOAT_EQ(control.Scale(), pc::kMinRenderScale);
}

// Below some scale the picture must be copied up to the window, and that copy can cost more
// than the pixels save. A drop that made frames slower goes back up and the scale stays where
// frames were fastest, trying lower again only now and then; where the smaller scales do pay,
// it drops as before.
TEST(RenderScale, NeverStaysAtAScaleMeasuredSlowerThanTheOneItLeft) {
  struct Case {
    const char* name;
    float copiedBelow;  // scales below this pay for the copy
    double copyMs;
    float settlesAt;    // where most frames are drawn; 0 where it drops to a frame that fits
  };
  // 5 ms that do not shrink with the pixels and 12 ms that do: 17 ms at full scale, over the
  // 60 Hz mark (14.2 ms), so the scale tries lower.
  for (const Case c : {Case{"CopyCostsMoreThanAnyScaleSaves", 1.0f, 12.0, 1.0f},
                       Case{"NoCopyCost", 1.0f, 0.0, 0.0f},
                       Case{"CopyCostsLessThanThePixelsSave", 1.0f, 2.0, 0.0f}}) {
    SCOPED_TRACE(c.name);
    const auto frameTime = [&](float s) {
      return (5.0 + 12.0 * s * s + (s < c.copiedBelow - 1e-4f ? c.copyMs : 0.0)) / 1000.0;
    };
    RenderScaleControl control;
    constexpr int kFrames = 12000;
    int atSettled = 0;
    int slowerThanFull = 0;
    for (int i = 0; i < kFrames; ++i) {
      const float s = control.Scale();
      if (c.settlesAt > 0.0f && std::abs(s - c.settlesAt) < 1e-4f) ++atSettled;
      if (frameTime(s) > frameTime(pc::kMaxRenderScale)) ++slowerThanFull;
      control.AddFrame(frameTime(s));
    }
    if (c.settlesAt > 0.0f) {
      // A try lower costs one handful of frames in every hold.
      EXPECT_GT(atSettled, kFrames * 9 / 10);
      EXPECT_LT(slowerThanFull, kFrames / 10);
    } else {
      EXPECT_EQ(slowerThanFull, 0);
      EXPECT_LT(control.Scale(), pc::kMaxRenderScale);
      EXPECT_LE(frameTime(control.Scale()), RenderScaleControl::kDropAbove * kBudget);
    }
  }
}

TEST(RenderScale, AFixedScaleIgnoresTheFramesUntilToldToAdapt) {
  RenderScaleControl control;
  struct Case {
    float asked;
    float held;
  };
  for (const Case c : {Case{0.5f, 0.5f}, Case{0.75f, 0.75f}, Case{1.0f, 1.0f}, Case{0.2f, 0.5f},
                       Case{3.0f, 1.0f}}) {
    control.Fix(c.asked);
    EXPECT_TRUE(control.Fixed());
    for (int i = 0; i < 300; ++i) control.AddFrame(i % 2 == 0 ? 1.0 : 0.0001);
    EXPECT_FLOAT_EQ(control.Scale(), c.held) << c.asked;
  }
  control.Adapt();
  EXPECT_FALSE(control.Fixed());
  EXPECT_EQ(control.Scale(), pc::kMaxRenderScale);
  for (int i = 0; i < 300; ++i) control.AddFrame(1.0);
  EXPECT_EQ(control.Scale(), pc::kMinRenderScale);
}

}  // namespace
