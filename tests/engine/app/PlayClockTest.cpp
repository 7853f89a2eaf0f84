/*
 * Checks how PlayClock turns wall time into game time: Advance returns the time to simulate, which
 * is zero while paused or unfocused and limited after a stall. The first test passes that result
 * to World::Frame, so the world's own time shows the effect; the others read the return value
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/app/PlayClock.h"
#include "engine/core/World.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(PlayClock, GameTimeStopsWhileUnfocusedAndResumesOnReturn) {
  pc::World world;
  pc::PlayClock clock;
  auto step = [&] { world.Frame(static_cast<float>(clock.Advance(kFrame))); };
  for (int i = 0; i < 30; ++i) step();
  const double before = world.Time();
  EXPECT_NEAR(before, 0.5, 1e-4);

  clock.SetFocused(false);
  EXPECT_TRUE(clock.Paused());
  EXPECT_TRUE(clock.Muted());
  // Frames still run while unfocused, but each is 0 s long, so the time can be compared exactly.
  for (int i = 0; i < 120; ++i) step();
  EXPECT_DOUBLE_EQ(world.Time(), before);

  clock.SetFocused(true);
  EXPECT_FALSE(clock.Muted());
  for (int i = 0; i < 30; ++i) step();
  EXPECT_NEAR(world.Time(), 1.0, 1e-4);
}

TEST(PlayClock, EscapePauseAndFocusLossAreIndependent) {
  pc::PlayClock clock;
  // Two separate states are at work: the pause toggle and the focus. The clock runs only when
  // neither holds it, so regaining focus ends just its own half.
  clock.TogglePause();
  clock.SetFocused(false);
  clock.SetFocused(true);
  // Coming back to the window does not undo the player's own pause.
  EXPECT_TRUE(clock.Paused());
  EXPECT_EQ(clock.Advance(kFrame), 0.0);
  clock.TogglePause();
  EXPECT_FALSE(clock.Paused());
  EXPECT_DOUBLE_EQ(clock.Advance(kFrame), kFrame);
}

TEST(PlayClock, StallsAreClampedAndBackwardClocksIgnored) {
  pc::PlayClock clock;
  EXPECT_DOUBLE_EQ(clock.Advance(2.5), pc::PlayClock::kMaxFrameTime);
  EXPECT_DOUBLE_EQ(clock.Advance(-0.01), 0.0);
}

}  // namespace
