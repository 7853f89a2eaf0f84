/*
 * Checks a single tween through its life: start and end values, easing, loops, rotation paths,
 * killing, vanished targets and stale handles. A tween is started on a Transform or, through
 * getter and setter lambdas, on a Gauge component; the test then steps frames and reads back both
 * the target and the handle. Linear easing is set where values along the way are worked out by
 * hand, since the default is out-quad. Callbacks write to locals by reference, so those locals
 * have to live until the tween has completed or been dropped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TweenFixture.h"
#include "engine/core/Curve.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace {

using pc::Ease;
using pc::LoopType;
using pc::RotateMode;
using pc::Vec2;
using pc::Vec3;
using pctest::SameRotation;

// Stands in for a UI element: a component with values that only setters reach.
class Gauge : public pc::Component {
 public:
  float alpha = 0.0f;
  Vec2 anchored{0.0f};
};

class TweenTest : public pctest::TweenFixture {
 protected:
  Gauge& MakeGauge(const std::string& name) {
    return world_.CreateObject(name).AddComponent<Gauge>();
  }
  // The lambdas hold the gauge by reference. Passing the gauge as the target as well ties the
  // tween to it, so that the tween is dropped when the component is destroyed and KillTweensOf can
  // find it.
  static pc::Tween Alpha(Gauge& g, float to, float duration) {
    return pc::FloatTo(
        g, [&g] { return g.alpha; }, [&g](float a) { g.alpha = a; }, to, duration);
  }
};

void ExpectVec(Vec3 actual, Vec3 expected, const std::string& what, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---------------------------------------------------------------- end values of each kind

struct KindCase {
  const char* name;
  // Starting and reading go through functions so that one loop can run transform and gauge tweens
  // alike; read widens smaller values to a Vec3 with zeros in the unused axes.
  std::function<pc::Tween(pc::Transform&, Gauge&)> start;
  std::function<Vec3(pc::Transform&, Gauge&)> read;
  Vec3 end;
};

TEST_F(TweenTest, EachKindReachesItsEndValueAndThenRunsItsCallback) {
  const KindCase cases[] = {
      {"move",
       [](pc::Transform& t, Gauge&) {
         return pc::MoveTo(t, {4, 5, 6}, 1.0f);
       },
       [](pc::Transform& t, Gauge&) { return t.Position(); },
       {4, 5, 6}},
      {"jump",
       [](pc::Transform& t, Gauge&) {
         return pc::JumpTo(t, {-3, 0.8f, 2}, 5, 2, 1.0f);
       },
       [](pc::Transform& t, Gauge&) { return t.Position(); },
       {-3, 0.8f, 2}},
      {"scale",
       [](pc::Transform& t, Gauge&) { return pc::ScaleTo(t, Vec3(1.2f, 2, 3), 1.0f); },
       [](pc::Transform& t, Gauge&) { return t.LocalScale(); },
       {1.2f, 2, 3}},
      {"uniform scale",
       [](pc::Transform& t, Gauge&) { return pc::ScaleTo(t, 0.0f, 1.0f); },
       [](pc::Transform& t, Gauge&) { return t.LocalScale(); },
       {0, 0, 0}},
      {"float",
       [](pc::Transform&, Gauge& g) { return Alpha(g, 1.0f, 1.0f); },
       [](pc::Transform&, Gauge& g) { return Vec3(g.alpha, 0, 0); },
       {1, 0, 0}},
      {"vec2",
       [](pc::Transform&, Gauge& g) {
         return pc::Vec2To(
             g, [&g] { return g.anchored; }, [&g](Vec2 v) { g.anchored = v; }, {7, -2}, 1.0f);
       },
       [](pc::Transform&, Gauge& g) { return Vec3(g.anchored, 0); },
       {7, -2, 0}},
      {"vec2 jump",
       [](pc::Transform&, Gauge& g) {
         return pc::Vec2JumpTo(
             g, [&g] { return g.anchored; }, [&g](Vec2 v) { g.anchored = v; }, {-50, 420}, 100, 1,
             1.0f);
       },
       [](pc::Transform&, Gauge& g) { return Vec3(g.anchored, 0); },
       {-50, 420, 0}},
  };
  for (const KindCase& c : cases) {
    pc::Transform& t = Make(c.name, {1, 1, 1});
    Gauge& g = MakeGauge(c.name);
    // A value that no case ends on, so a callback that never ran fails the comparison below.
    Vec3 seenInCallback{-99.0f};
    pc::Tween tween = c.start(t, g).OnComplete([&] { seenInCallback = c.read(t, g); });
    // Half of the 1 s duration. Out-quad is already at 0.75 of the way here, which still leaves
    // every case more than 0.01 from its end.
    Step(0.25f, 2);
    EXPECT_TRUE(tween.IsPlaying()) << c.name;
    EXPECT_GT(glm::length(c.read(t, g) - c.end), 0.01f) << c.name << " is not there halfway";
    Step(0.25f, 2);
    ExpectVec(c.read(t, g), c.end, c.name);
    ExpectVec(seenInCallback, c.end, std::string(c.name) + " in its callback");
    EXPECT_FALSE(tween.IsActive()) << c.name;
  }
}

TEST_F(TweenTest, JumpFollowsTheEasedLinePlusParabolicHops) {
  pc::Transform& t = Make("Fish");
  // The hops are added to a line that itself climbs from 0 to 2. At a quarter the line is at 0.5
  // and the first hop at its top; at three quarters the line is at 1.5 and the second hop at its
  // top.
  pc::JumpTo(t, {10, 2, 0}, 3, 2, 1.0f).SetEase(Ease::Linear);
  // Two hops of height 3: tops at a quarter and three quarters, floor at the middle.
  const Vec3 expected[] = {{2.5f, 0.5f + 3, 0}, {5, 1, 0}, {7.5f, 1.5f + 3, 0}, {10, 2, 0}};
  for (int i = 0; i < 4; ++i) {
    Step(0.25f);
    ExpectVec(t.Position(), expected[i], "quarter " + std::to_string(i + 1));
  }
}

TEST_F(TweenTest, JumpEasingRunsOverTheWholeJump) {
  pc::Transform& t = Make("Jar");
  pc::JumpTo(t, {8, 0, 0}, 2, 1, 1.0f);  // default out-quad
  Step(0.25f);
  // Out-quad at a quarter: 0.4375 of the way; the one hop is at that point of its arc.
  const float e = 0.4375f;
  // Out-quad gives 1 - 0.75 * 0.75 = 0.4375. So x is 8 * 0.4375 = 3.5, and the hop, height * 4e(1
  // - e), is about 1.97. Easing each hop by itself or only the line would give other numbers.
  ExpectVec(t.Position(), {8 * e, 2 * 4 * e * (1 - e), 0}, "a quarter in");
}

TEST_F(TweenTest, SnappingRoundsEveryValue) {
  pc::Transform& t = Make("Box");
  // The end value is rounded too: the tween stops at 10, not at 10.4.
  pc::MoveTo(t, {10.4f, 0, 0}, 1.0f, true).SetEase(Ease::Linear);
  Step(0.25f);
  EXPECT_EQ(t.Position().x, 3.0f);  // 2.6
  Step(0.25f, 3);
  EXPECT_EQ(t.Position().x, 10.0f);
}

// ---------------------------------------------------------------- start values, relative

TEST_F(TweenTest, StartValueIsTakenWhenPlayingBeginsNotWhenMade) {
  pc::Transform& t = Make("Camera", {0, 0, 0});
  // Nothing is read from the target here. The start value is taken once the second of delay is
  // over, so a change made during the wait counts.
  pc::Tween tween = pc::MoveTo(t, {10, 0, 0}, 1.0f).SetDelay(1.0f).SetEase(Ease::Linear);
  Step(0.25f, 2);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FALSE(tween.IsPlaying());
  ExpectVec(t.Position(), {0, 0, 0}, "untouched during the delay");
  t.SetPosition({6, 0, 0});  // moved by someone else while the tween waits
  Step(0.25f, 2);            // the delay ends: start value (6, 0, 0)
  Step(0.25f, 2);
  // From 6 to 10, half way is 8; a start value taken at creation would have given 5.
  ExpectVec(t.Position(), {8, 0, 0}, "halfway from where it was at the start");
  // Elapsed leaves out the delay: 1.5 s have been stepped, but only 0.5 s of them were spent
  // playing.
  EXPECT_NEAR(tween.Elapsed(), 0.5f, 1e-5f);
}

TEST_F(TweenTest, EndValueIsFixedWhenMade) {
  pc::Transform& goal = Make("Goal", {5, 0, 0});
  pc::Transform& t = Make("Coin");
  pc::MoveTo(t, goal.Position(), 1.0f);
  // The end value was handed over when the tween was made, so a tween does not follow a moving
  // goal.
  goal.SetPosition({50, 0, 0});
  Step(0.5f, 2);
  ExpectVec(t.Position(), {5, 0, 0}, "the goal moved after the tween was made");
}

TEST_F(TweenTest, RelativeScaleAddsToTheScaleAtStart) {
  pc::Transform& pocket = Make("FishPocket");
  pocket.SetLocalScale(Vec3(1.0f));
  bool back = false;
  // The 0.3 is an amount to add, not an end value, and it is added to whatever the scale is after
  // the delay: 2.0 + 0.3 = 2.3.
  pc::ScaleTo(pocket, Vec3(0.3f), 0.2f).SetRelative().SetDelay(0.1f).OnComplete([&] {
    pc::ScaleTo(pocket, Vec3(1.0f), 0.2f).OnComplete([&] { back = true; });
  });
  Step(0.05f);
  pocket.SetLocalScale(Vec3(2.0f));  // the start is read after the delay
  // With the frame above, these five make 0.3 s: 0.1 s of delay and 0.2 s of scaling. The callback
  // starts the way back in the last of them, but that tween first advances in the next frame, so
  // 2.3 can still be read.
  Step(0.05f, 5);
  ExpectVec(pocket.LocalScale(), Vec3(2.3f), "start + by");
  Step(0.05f, 4);
  ExpectVec(pocket.LocalScale(), Vec3(1.0f), "back to one");
  EXPECT_TRUE(back);
}

// ---------------------------------------------------------------- easing by curve

TEST_F(TweenTest, CurveEasingStretchesOverTheCurveAndMayOvershoot) {
  // Flat tangents make the keys exact checkpoints; the curve runs to time 2.
  const pc::Curve overshoot({{0, 0, 0, 0}, {1, 1.2f, 0, 0}, {2, 1, 0, 0}});
  Gauge& g = MakeGauge("Boat");
  Alpha(g, 10.0f, 1.0f).SetEase(overshoot);
  Step(0.25f);
  // The tween's duration is stretched over the whole curve: a quarter of the 1 s tween reads the
  // curve at time 0.5 of 2.
  EXPECT_NEAR(g.alpha, 10.0f * overshoot.Evaluate(0.5f), 1e-4f);
  Step(0.25f);
  // Half way reads the key at time 1, whose value 1.2 carries the gauge past its end value: 10 *
  // 1.2 = 12.
  EXPECT_NEAR(g.alpha, 12.0f, 1e-4f);
  Step(0.5f);
  EXPECT_NEAR(g.alpha, 10.0f, 1e-4f);
}

// ---------------------------------------------------------------- loops and rotation

TEST_F(TweenTest, RestartAndIncrementalLoops) {
  struct Case {
    LoopType type;
    float midSecondLoop;
    float end;
  };
  for (const Case c : {Case{LoopType::Restart, 5, 10}, Case{LoopType::Incremental, 15, 30}}) {
    pc::Transform& t = Make("Box");
    int completions = 0;
    // After 1.5 s the second loop is half done. Restart begins each loop at 0 again and reads 5;
    // Incremental keeps the 10 of the finished loop and reads 15, then ends at 3 * 10 = 30. The
    // callback belongs to the tween as a whole, so it must run once and not after each loop.
    pc::MoveTo(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(3, c.type).OnComplete([&] {
      ++completions;
    });
    Step(0.5f, 3);
    EXPECT_NEAR(t.Position().x, c.midSecondLoop, 1e-4f);
    EXPECT_EQ(completions, 0);
    Step(0.5f, 3);
    EXPECT_NEAR(t.Position().x, c.end, 1e-4f);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenTest, IncrementalEndlessSpinKeepsTurningAtTheRightPhase) {
  pc::Transform& fish = Make("Fish");
  const float loop = 0.125f;
  // 1/64 and 0.125 are exact in binary, so every eighth frame falls precisely on a loop boundary,
  // where a phase error would show up.
  const float dt = 1.0f / 64.0f;  // eight frames a loop
  pc::Tween spin = pc::RotateLocalTo(fish, {360, 0, 0}, loop, RotateMode::Fast)
                       .SetLoops(-1, LoopType::Incremental)
                       .SetEase(Ease::Linear);
  pc::Quat previous = fish.LocalRotation();
  for (int frame = 1; frame <= 8 * 25; ++frame) {
    Step(dt);
    // Each frame adds an eighth of a turn, or 45 degrees: frame 12 is 1.5 turns, deep in the
    // second loop.
    const float turns = static_cast<float>(frame) / 8.0f;
    ASSERT_TRUE(SameRotation(fish.LocalRotation(), pc::QuatFromEuler({360.0f * turns, 0, 0})))
        << "frame " << frame;
    // One loop's end and the next one's start are the same orientation, so showing both in
    // successive frames would look like a stall. Neighbouring frames must always be 45 degrees
    // apart.
    ASSERT_FALSE(SameRotation(fish.LocalRotation(), previous)) << "stuck at frame " << frame;
    previous = fish.LocalRotation();
  }
  EXPECT_TRUE(spin.IsActive());
  // Elapsed adds up across loops instead of starting again with each one: 25 loops of 0.125 s are
  // 3.125 s.
  EXPECT_NEAR(spin.Elapsed(), 25 * loop, 1e-4f);
}

TEST_F(TweenTest, EndlessSpinWithDefaultEasingRepeatsItsInLoopShape) {
  pc::Transform& fish = Make("Fish");
  // The easing applies within each loop, not to the endless whole, so every round must show the
  // same shape.
  pc::RotateLocalTo(fish, {360, 0, 0}, 0.125f).SetLoops(-1, LoopType::Incremental);
  for (int n = 0; n < 6; ++n) {
    Step(1.0f / 64.0f, 4);  // half a loop: out-quad is three quarters of the turn
    EXPECT_TRUE(SameRotation(fish.LocalRotation(), pc::QuatFromEuler({270, 0, 0}))) << n;
    Step(1.0f / 64.0f, 4);
    EXPECT_TRUE(SameRotation(fish.LocalRotation(), pc::Quat(1, 0, 0, 0))) << n;
  }
}

TEST_F(TweenTest, RotateModesChooseThePath) {
  struct Case {
    RotateMode mode;
    Vec3 from;
    Vec3 to;
    Vec3 halfway;
  };
  // A turn from 0 to 350 tells the modes apart: Fast goes back 10 degrees and is at -5 half way,
  // while FastBeyond360 turns all 350 and is at 175.
  const Case cases[] = {
      {RotateMode::Fast, {0, 0, 0}, {0, 350, 0}, {0, -5, 0}},  // the short way round
      {RotateMode::Fast, {0, 10, 0}, {0, 100, 0}, {0, 55, 0}},
      {RotateMode::Fast, {0, 0, 0}, {360, 0, 0}, {180, 0, 0}},  // a full turn asked for
      {RotateMode::FastBeyond360, {0, 0, 0}, {0, 350, 0}, {0, 175, 0}},
      {RotateMode::FastBeyond360, {0, 0, 0}, {0, 720, 0}, {0, 360, 0}},
  };
  for (const Case& c : cases) {
    pc::Transform& t = Make("Arrow");
    t.SetLocalEulerAngles(c.from);
    pc::RotateLocalTo(t, c.to, 1.0f, c.mode).SetEase(Ease::Linear);
    Step(0.5f);
    // The path can be told only from the middle, because the ends coincide: 350 and -10 degrees
    // are the same orientation.
    EXPECT_TRUE(SameRotation(t.LocalRotation(), pc::QuatFromEuler(c.halfway)))
        << "to " << c.to.x << "," << c.to.y;
    Step(0.5f);
    EXPECT_TRUE(SameRotation(t.LocalRotation(), pc::QuatFromEuler(c.to)));
  }
}

TEST_F(TweenTest, RelativeRotationTurnsByTheGivenAngles) {
  pc::Transform& t = Make("Arrow");
  t.SetLocalEulerAngles({0, 30, 0});
  // With SetRelative the angles are a turn to make, not shortened even beyond a full circle: a
  // quarter of 540 is 135, on top of the starting 30.
  pc::RotateLocalTo(t, {0, 540, 0}, 1.0f).SetRelative().SetEase(Ease::Linear);
  Step(0.25f);
  EXPECT_TRUE(SameRotation(t.LocalRotation(), pc::QuatFromEuler({0, 30 + 135, 0})));
  Step(0.75f);
  EXPECT_TRUE(SameRotation(t.LocalRotation(), pc::QuatFromEuler({0, 30 + 540, 0})));
}

// ---------------------------------------------------------------- kill

TEST_F(TweenTest, KillStopsWhereItIsWithoutTheCallback) {
  pc::Transform& t = Make("Coin");
  bool completed = false;
  pc::Tween tween =
      pc::MoveTo(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  Step(0.25f);
  tween.Kill();
  // The six frames last 1.5 s, more than the 0.75 s that were left, so a tween still running would
  // have moved on and completed.
  Step(0.25f, 6);
  EXPECT_NEAR(t.Position().x, 2.5f, 1e-4f);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(Tweens().ActiveTweenCount(), 0);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEndAndRunsTheCallbackOnce) {
  pc::Transform& t = Make("Coin");
  int completed = 0;
  // The delay of 5 s is longer than the 2 s stepped below, so only the completing kill can bring
  // the coin to its end. The second kill meets a finished tween and must not run the callback
  // again.
  pc::Tween tween = pc::MoveTo(t, {10, 0, 0}, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completed; });
  tween.Kill(true);  // even before it started playing
  tween.Kill(true);
  Step(0.5f, 4);
  EXPECT_NEAR(t.Position().x, 10.0f, 1e-4f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillTweensOfATargetLeavesOthersRunning) {
  pc::Transform& a = Make("A");
  pc::Transform& b = Make("B");
  // A component on the same object is a target of its own. Killing by transform, by component and
  // by object therefore reach different sets of tweens, and the returned counts show which.
  Gauge& gaugeOnA = a.Object().AddComponent<Gauge>();
  bool aDone = false;
  pc::Tween moveA = pc::MoveTo(a, {5, 0, 0}, 1.0f).OnComplete([&] { aDone = true; });
  pc::Tween scaleA = pc::ScaleTo(a, 2.0f, 1.0f);
  pc::Tween fadeA = Alpha(gaugeOnA, 1.0f, 1.0f);
  pc::Tween moveB = pc::MoveTo(b, {5, 0, 0}, 1.0f);
  Step(0.25f);

  EXPECT_EQ(pc::KillTweensOf(a), 2);  // the transform's own, not the component's
  EXPECT_FALSE(moveA.IsActive());
  EXPECT_FALSE(scaleA.IsActive());
  EXPECT_TRUE(fadeA.IsActive());
  EXPECT_EQ(pc::KillTweensOf(gaugeOnA), 1);
  EXPECT_TRUE(moveB.IsActive());

  pc::Tween again = pc::MoveTo(a, {1, 0, 0}, 1.0f);
  pc::Tween fadeAgain = Alpha(gaugeOnA, 0.0f, 1.0f);
  // The second argument completes the tweens instead of leaving them where they are, so position
  // and alpha jump to their end values without a further step.
  EXPECT_EQ(pc::KillTweensOf(a.Object(), true), 2);  // the object's: transform and components
  EXPECT_NEAR(a.Position().x, 1.0f, 1e-4f);
  EXPECT_EQ(gaugeOnA.alpha, 0.0f);
  Step(0.5f, 2);
  // The first move was killed without completing, so its callback must stay silent even though a
  // later move on the same target completed.
  EXPECT_FALSE(aDone);
  EXPECT_NEAR(b.Position().x, 5.0f, 1e-4f);
  EXPECT_EQ(pc::KillTweensOf(a), 0);
}

// ---------------------------------------------------------------- targets that go away

TEST_F(TweenTest, DestroyedTargetDropsTheTweenWithoutItsCallback) {
  pc::Transform& fish = Make("Fish");
  Gauge& panel = MakeGauge("Panel");
  bool fishLanded = false;
  bool faded = false;
  pc::Tween jump = pc::JumpTo(fish, {0, 0, 5}, 8, 1, 0.5f).OnComplete([&] { fishLanded = true; });
  pc::Tween fade = Alpha(panel, 1.0f, 0.5f).OnComplete([&] { faded = true; });
  // Both tweens are under way before their targets are destroyed, so the removal hits playing
  // tweens and not waiting ones.
  Step(0.1f);
  world_.Destroy(fish.Object());
  world_.Destroy(panel);  // only the component goes
  Step(0.1f);             // deleted at the end of this frame
  // The steps add up to 0.7 s, past the 0.5 s duration, so a tween that had been kept would have
  // run its callback by now.
  Step(0.1f, 5);
  EXPECT_FALSE(fishLanded);
  EXPECT_FALSE(faded);
  EXPECT_FALSE(jump.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_EQ(Tweens().ActiveTweenCount(), 0);
}

// ---------------------------------------------------------------- handles

TEST_F(TweenTest, StaleHandlesDoNothingEvenWhenTheirSlotIsReused) {
  pc::Tween empty;
  // A default handle refers to no tween, yet its setters can still be chained and its queries
  // answer false or zero.
  empty.SetEase(Ease::Linear).SetLoops(3).SetDelay(1).Kill(true);
  EXPECT_FALSE(empty.IsActive());
  EXPECT_EQ(empty.Duration(), 0.0f);

  pc::Transform& t = Make("Coin");
  pc::Tween first = pc::MoveTo(t, {1, 0, 0}, 0.1f);
  Step(0.1f);
  EXPECT_FALSE(first.IsActive());
  bool secondDone = false;
  pc::Tween second = pc::MoveTo(t, {2, 0, 0}, 0.5f).OnComplete([&] { secondDone = true; });
  first.Kill();  // the old handle must not reach the new tween in its old record
  // If these calls reached the second tween, its delay or its endless looping would keep the
  // callback below from running.
  first.SetDelay(9).SetLoops(-1);
  EXPECT_TRUE(second.IsActive());
  EXPECT_FALSE(first == second);
  Step(0.5f);
  EXPECT_TRUE(secondDone);
}

TEST(TweenHandle, OutlivingItsWorldIsHarmless) {
  pc::Tween tween;
  {
    // Made in an inner scope instead of the fixture, so that the world is gone while the handle
    // still exists.
    pc::World world;
    pc::Transform& t = world.CreateObject("Box").GetTransform();
    tween = pc::MoveTo(t, {1, 0, 0}, 1.0f);
    EXPECT_TRUE(tween.IsActive());
  }
  tween.Kill(true);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(tween.Elapsed(), 0.0f);
}

TEST_F(TweenTest, ZeroDurationLandsInItsFirstUpdate) {
  pc::Transform& t = Make("Box");
  bool done = false;
  // A loop of no length that never ends has to finish anyway: the value lands and the callback
  // runs in the first update, not while the tween is being made.
  pc::MoveTo(t, {3, 0, 0}, 0.0f).SetLoops(-1).OnComplete([&] { done = true; });
  EXPECT_EQ(t.Position().x, 0.0f);
  Step(0.016f);
  EXPECT_EQ(t.Position().x, 3.0f);
  EXPECT_TRUE(done);
}

}  // namespace
