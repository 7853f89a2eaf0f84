/*
 * Plays sequences of tweens frame by frame and checks positions, callback order and what is still
 * active. A test builds tweens on transforms, appends them to a sequence made in the fixture's
 * world, then advances time with Step, whose second argument is a number of frames. The sequence
 * decides when its appended tweens start, and killing either side ends both. Callbacks record
 * their names in events_, so one comparison checks both which ran and in what order.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"

namespace {

using pc::Ease;
using pc::Vec3;
using Strings = std::vector<std::string>;

class SequenceTest : public pctest::TweenFixture {};

void ExpectVec(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A coin waits 1 s at its source, jumps for 1 s and flies to the purse in 0.8 s.
TEST_F(SequenceTest, CoinFlightWaitsJumpsFliesAndCompletesInTheFrameCrossingItsEnd) {
  // Timeline: the delay ends at 1.0 s, the jump at 2.0 s and the flight at 2.8 s, which falls
  // between the frames ending at 2.79 and 2.82.
  pc::Transform& coin = Make("Coin", {3, 0, 4});
  const Vec3 landing{5, 0.8f, 6};
  const Vec3 purse{0, 1, 0};
  bool credited = false;
  pc::Tween jump = pc::JumpTo(coin, landing, 5, 2, 1.0f).SetEase(Ease::OutBounce);
  pc::Tween fly = pc::MoveTo(coin, purse, 0.8f);
  pc::Sequence flight = pc::MakeSequence(world_);
  flight.Append(jump).Append(fly).SetDelay(1.0f).OnComplete([&] {
    // Checked inside the callback because a check after Step could not tell whether the coin
    // landed before or after it ran.
    ExpectVec(coin.Position(), purse, "landed before the callback");
    credited = true;
  });
  // The sequence's own delay is not counted: 1.0 for the jump plus 0.8 for the flight.
  EXPECT_NEAR(flight.Duration(), 1.8f, 1e-6f);

  const float dt = 0.03f;       // frames end at 0.03, 0.06, ... 2.79, 2.82
  Step(dt, 16);                 // 0.48 s
  coin.SetPosition({2, 0, 2});  // nudged while the sequence waits: the jump starts here
  Step(dt, 17);                 // 0.99 s
  ExpectVec(coin.Position(), {2, 0, 2}, "still during the start delay");
  EXPECT_FALSE(jump.IsPlaying());
  EXPECT_FALSE(fly.IsPlaying());
  Step(dt, 34);  // 2.01 s: the jump has landed and the flight begun
  EXPECT_TRUE(fly.IsPlaying());
  Step(dt, 26);  // 2.79 s
  EXPECT_FALSE(credited);
  EXPECT_TRUE(flight.IsActive());
  Step(dt);  // 2.82 s
  EXPECT_TRUE(credited);
  EXPECT_FALSE(flight.IsActive());
  EXPECT_FALSE(jump.IsActive());
  EXPECT_EQ(Tweens().ActiveTweenCount(), 0);
}

TEST_F(SequenceTest, EachTweenStartsFromWhereThePreviousLeftIt) {
  pc::Transform& coin = Make("Coin", {0, 0, 0});
  pc::Sequence s = pc::MakeSequence(world_);
  s.Append(pc::MoveTo(coin, {4, 0, 0}, 1.0f).SetEase(Ease::Linear))
      .Append(pc::MoveTo(coin, {4, 8, 0}, 1.0f).SetEase(Ease::Linear))
      .SetDelay(0.5f);
  Step(0.5f, 2);  // 1.0 s: halfway through the first move
  ExpectVec(coin.Position(), {2, 0, 0}, "first move");
  // Had the second move taken its start when it was created, at x = 0, x would be 2 here instead
  // of 4.
  Step(0.5f, 2);  // 2.0 s: halfway through the second, which started at (4, 0, 0)
  ExpectVec(coin.Position(), {4, 4, 0}, "second move");
}

TEST_F(SequenceTest, IntervalsAndTweenDelaysHoldTheirPlaceInTheTimeline) {
  pc::Transform& a = Make("A");
  pc::Transform& b = Make("B");
  pc::Tween second =
      pc::MoveTo(b, {1, 0, 0}, 0.5f).SetDelay(0.25f).OnComplete([&] { events_.push_back("b"); });
  pc::Sequence s = pc::MakeSequence(world_);
  s.Append(pc::MoveTo(a, {1, 0, 0}, 0.5f).OnComplete([&] { events_.push_back("a"); }))
      .AppendInterval(0.5f)
      .Append(second)
      .OnComplete([&] { events_.push_back("sequence"); });
  // A delay on an appended tween does count, unlike one on the sequence: 0.5 + 0.5 + 0.25 + 0.5.
  EXPECT_NEAR(s.Duration(), 1.75f, 1e-6f);
  // Binary fractions add up exactly, so the 14 frames of this test end at 1.75 s with no rounding
  // error.
  Step(0.125f, 9);  // 1.125 s: the interval is over, b is still in its own delay
  EXPECT_EQ(events_, Strings{"a"});
  EXPECT_FALSE(second.IsPlaying());
  EXPECT_EQ(b.Position().x, 0.0f);
  Step(0.125f, 2);
  EXPECT_TRUE(second.IsPlaying());
  // No ease is set on this move, so only the fact that it has started is checked, not how far it
  // got.
  EXPECT_GT(b.Position().x, 0.0f);
  Step(0.125f, 3);  // 1.75 s
  // The parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(events_, (Strings{"a", "b", "sequence"}));
}

TEST_F(SequenceTest, AFrameThatSkipsOverSeveralTweensPlaysEachToItsEndInOrder) {
  pc::Transform& t = Make("Box");
  pc::Sequence s = pc::MakeSequence(world_);
  s.Append(pc::MoveTo(t, {1, 0, 0}, 0.1f).OnComplete([&] { events_.push_back("x"); }))
      .Append(pc::ScaleTo(t, 3.0f, 0.1f).OnComplete([&] { events_.push_back("scale"); }))
      .OnComplete([&] { events_.push_back("sequence"); });
  // One frame of 1 s covers both 0.1 s tweens, so the second has to start and finish within the
  // same update.
  Step(1.0f);
  EXPECT_EQ(events_, (Strings{"x", "scale", "sequence"}));
  ExpectVec(t.Position(), {1, 0, 0}, "move");
  ExpectVec(t.LocalScale(), Vec3(3.0f), "scale");
}

TEST_F(SequenceTest, RestartLoopsReplayFromTheFirstStartValues) {
  pc::Transform& t = Make("Finger", {2, 0, 0});
  int loops = 0;
  pc::Sequence s = pc::MakeSequence(world_);
  // Despite its name, loops counts completions: the callback runs once after all three loops, not
  // once per loop.
  s.Append(pc::MoveTo(t, {-2, 0, 0}, 1.0f).SetEase(Ease::Linear)).SetLoops(3).OnComplete([&] {
    ++loops;
  });
  Step(0.5f, 3);  // halfway through the second loop
  // Starting again from the current x of -2 would leave the box motionless there; halfway from 2
  // to -2 is 0.
  ExpectVec(t.Position(), {0, 0, 0}, "second loop");
  Step(0.5f, 3);
  ExpectVec(t.Position(), {-2, 0, 0}, "end");
  EXPECT_EQ(loops, 1);
}

TEST_F(SequenceTest, IncrementalLoopsWarnAndRestart) {
  // Must exist before SetLoops is called, as the warning is expected by the time the chain
  // returns.
  pc::LogCapture log;
  pc::Transform& t = Make("Box");
  pc::MakeSequence(world_)
      .Append(pc::MoveTo(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
      .SetLoops(2, pc::LoopType::Incremental);
  EXPECT_EQ(log.Count("tween sequence: incremental loops are played as restarting loops"), 1);
  Step(0.5f, 3);
  // At 1.5 s a restarted second loop is halfway from 0 to 1; an incremental one would be at 1.5.
  EXPECT_NEAR(t.Position().x, 0.5f, 1e-4f);
}

TEST_F(SequenceTest, KillWithoutCompletingRunsNoCallbacks) {
  pc::Transform& t = Make("Coin");
  pc::Tween jump = pc::JumpTo(t, {1, 0, 1}, 2, 1, 1.0f).OnComplete([&] { events_.push_back("j"); });
  pc::Sequence s = pc::MakeSequence(world_);
  s.Append(jump).OnComplete([&] { events_.push_back("sequence"); });
  Step(0.5f);
  const Vec3 stopped = t.Position();
  s.Kill();
  // Runs to 2.0 s in total, well past the jump's end at 1.0 s, so a tween still running would show
  // up.
  Step(0.5f, 3);
  EXPECT_TRUE(events_.empty());
  ExpectVec(t.Position(), stopped, "left where it was");
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(jump.IsActive());
}

TEST_F(SequenceTest, KillCompletingPlaysTheRestToTheEnd) {
  pc::Transform& t = Make("Coin");
  pc::Sequence s = pc::MakeSequence(world_);
  s.Append(pc::MoveTo(t, {1, 0, 0}, 1.0f).OnComplete([&] { events_.push_back("move"); }))
      .Append(pc::ScaleTo(t, 0.0f, 1.0f).OnComplete([&] { events_.push_back("shrink"); }))
      .SetDelay(1.0f)
      .OnComplete([&] { events_.push_back("sequence"); });
  // Still inside the 1 s delay, so neither tween has started when the sequence is killed.
  Step(0.5f);
  s.Kill(true);
  // No Step comes between, so Kill(true) has to run the remaining tweens and callbacks before it
  // returns.
  EXPECT_EQ(events_, (Strings{"move", "shrink", "sequence"}));
  ExpectVec(t.Position(), {1, 0, 0}, "moved");
  ExpectVec(t.LocalScale(), Vec3(0.0f), "shrunk");
}

TEST_F(SequenceTest, KillingAnAppendedTweenKillsItsSequence) {
  pc::Transform& t = Make("Coin");
  pc::Tween move = pc::MoveTo(t, {1, 0, 0}, 1.0f);
  pc::Sequence s = pc::MakeSequence(world_);
  s.Append(move).OnComplete([&] { events_.push_back("sequence"); });
  // The count covers the one tween on this transform and not the sequence that holds it.
  EXPECT_EQ(pc::KillTweensOf(t), 1);
  EXPECT_FALSE(s.IsActive());
  Step(0.5f, 3);
  EXPECT_TRUE(events_.empty());
}

TEST_F(SequenceTest, DestroyedTargetDropsTheSequenceWithoutItsCallback) {
  pc::Transform& coin = Make("Coin");
  pc::Transform& other = Make("Other");
  pc::Sequence s = pc::MakeSequence(world_);
  s.Append(pc::MoveTo(other, {1, 0, 0}, 0.5f))
      .Append(pc::MoveTo(coin, {1, 0, 0}, 0.5f))
      .OnComplete([&] { events_.push_back("credited"); });
  // The first move is only halfway, so the tween on coin has not begun when its target is
  // destroyed.
  Step(0.25f);
  world_.Destroy(coin.Object());
  // Goes on to 1.75 s, past the 1.0 s the sequence would have lasted.
  Step(0.25f, 6);
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tweens().ActiveTweenCount(), 0);
  EXPECT_EQ(Tweens().ActiveSequenceCount(), 0);
}

TEST_F(SequenceTest, AnEmptySequenceCompletesAfterItsDelay) {
  pc::Sequence s = pc::MakeSequence(world_);
  s.SetDelay(0.5f).OnComplete([&] { events_.push_back("done"); });
  Step(0.25f);
  EXPECT_TRUE(events_.empty());
  // With nothing appended the length is zero, so the frame that reaches 0.5 s both ends the delay
  // and completes it.
  Step(0.25f);
  EXPECT_EQ(events_, Strings{"done"});
}

}  // namespace
