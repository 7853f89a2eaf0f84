/*
 * Checks what happens when completion callbacks change the set of tweens while it is being
 * updated, and how the pool and the installation of the system behave. Callbacks append to events_
 * or count, and the tests compare the result after stepping whole frames. Step lengths add up to
 * the tween durations, so the frame in which a tween completes is known in advance.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

namespace {

using pc::Vec3;
using Strings = std::vector<std::string>;

class TweenSystemTest : public pctest::TweenFixture {};

TEST_F(TweenSystemTest, CallbacksRunInCreationOrderAfterTheValuesOfTheirFrame) {
  pc::Transform& a = Make("A");
  pc::Transform& b = Make("B");
  // B's tween is made before A's although the objects were made the other way round, so the
  // expected order can come only from the creation of the tweens.
  pc::MoveTo(b, {2, 0, 0}, 0.5f).OnComplete([&] { events_.push_back("b"); });
  pc::MoveTo(a, {1, 0, 0}, 0.5f).OnComplete([&] {
    events_.push_back("a sees b at " + std::to_string(static_cast<int>(b.Position().x)));
  });
  Step(0.5f);
  EXPECT_EQ(events_, (Strings{"b", "a sees b at 2"}));
}

TEST_F(TweenSystemTest, CallbackMayStartKillAndDestroyDuringTheUpdate) {
  pc::Transform& first = Make("First");
  pc::Transform& victim = Make("Victim");
  pc::Transform& doomed = Make("Doomed");
  pc::Tween follow;
  pc::Tween victimTween =
      pc::MoveTo(victim, {1, 0, 0}, 0.5f).OnComplete([&] { events_.push_back("victim"); });
  pc::MoveTo(first, {1, 0, 0}, 0.5f).OnComplete([&] {
    events_.push_back("first");
    victimTween.Kill();
    world_.Destroy(doomed.Object());
    follow = pc::MoveTo(first, {1, 5, 0}, 0.5f).OnComplete([&] { events_.push_back("follow"); });
    // Enough new tweens to grow the pool while it is being walked.
    for (int i = 0; i < 300; ++i) pc::ScaleTo(Make("Crowd"), 2.0f, 0.5f);
  });
  pc::MoveTo(doomed, {1, 0, 0}, 0.5f).OnComplete([&] { events_.push_back("doomed"); });
  pc::Transform& late = Make("Late");
  pc::MoveTo(late, {1, 0, 0}, 0.5f).OnComplete([&] { events_.push_back("late"); });

  Step(0.5f);
  // The victim was made first, so it completed before the kill; the doomed object still
  // existed in that frame (destruction waits for the end of the frame) and completed too.
  EXPECT_EQ(events_, (Strings{"victim", "first", "doomed", "late"}));
  EXPECT_TRUE(follow.IsActive());
  EXPECT_EQ(follow.Elapsed(), 0.0f) << "a tween made in the update first advances next frame";
  Step(0.25f);
  EXPECT_NEAR(follow.Elapsed(), 0.25f, 1e-5f);
  Step(0.25f);
  EXPECT_EQ(events_.back(), "follow");
  // The 300 crowd tweens began in the same callback as the follow-up and also last 0.5 s, so the
  // two quarter steps finish them as well.
  EXPECT_EQ(Tweens().ActiveTweenCount(), 0);
}

TEST_F(TweenSystemTest, CallbackKillingALaterTweenStopsItBeforeItCompletes) {
  pc::Transform& a = Make("A");
  pc::Transform& b = Make("B");
  // Declared empty and captured by reference, because the tween to be killed has to be made after
  // A's: only then is it still waiting for its turn when A's callback runs.
  pc::Tween later;
  pc::MoveTo(a, {1, 0, 0}, 0.5f).OnComplete([&] {
    later.Kill();
    pc::KillTweensOf(b);  // already gone: a no-op
  });
  later = pc::MoveTo(b, {1, 0, 0}, 0.5f).OnComplete([&] { events_.push_back("later"); });
  Step(0.5f);
  EXPECT_TRUE(events_.empty());
  EXPECT_LT(b.Position().x, 1.0f);
}

TEST_F(TweenSystemTest, CallbackMayRestartATweenOnTheSameTargetChainingBounces) {
  pc::Transform& box = Make("CoinBox");
  int bounces = 0;
  // A named std::function lets the innermost callback start the next round. The callbacks refer to
  // locals of the test, which therefore have to outlive the steps.
  std::function<void()> bounce = [&] {
    pc::ScaleTo(box, 1.2f, 0.2f).OnComplete([&] {
      pc::ScaleTo(box, 1.0f, 0.2f).OnComplete([&] {
        if (++bounces < 3) bounce();
      });
    });
  };
  bounce();
  // Three bounces of 0.2 s up and 0.2 s down take 1.2 s, exactly twelve frames. This fits only if
  // no frame is lost between a completion and the first advance of the tween it starts.
  Step(0.1f, 12);
  EXPECT_EQ(bounces, 3);
  EXPECT_NEAR(box.LocalScale().x, 1.0f, 1e-5f);
  EXPECT_EQ(Tweens().ActiveTweenCount(), 0);
}

TEST_F(TweenSystemTest, CapacityIsOnlyAHintAndRecordsAreReused) {
  EXPECT_EQ(Tweens().CapacityTweens(), 0);
  Tweens().SetCapacity(2000, 50);
  EXPECT_EQ(Tweens().CapacityTweens(), 2000);
  EXPECT_EQ(Tweens().CapacitySequences(), 50);
  pc::Transform& t = Make("Box");
  for (int round = 0; round < 3; ++round) {
    // 2500 tweens go past the hint of 2000, so the pool has to grow, and each round must end with
    // none active before the next begins.
    for (int i = 0; i < 2500; ++i) pc::MoveTo(t, {1, 0, 0}, 0.1f);
    EXPECT_EQ(Tweens().ActiveTweenCount(), 2500);
    Step(0.1f);
    EXPECT_EQ(Tweens().ActiveTweenCount(), 0);
  }
  Tweens().SetCapacity(-1, 0);  // nonsense sizes are ignored
  // The negative size reads back as zero; the earlier 2000 does not stay in place.
  EXPECT_EQ(Tweens().CapacityTweens(), 0);
  EXPECT_EQ(Tweens().CapacitySequences(), 0);
  EXPECT_NEAR(t.Position().x, 1.0f, 1e-5f);
}

TEST_F(TweenSystemTest, OfInstallsOnce) {
  pc::World bare;
  EXPECT_EQ(bare.GetSystem<pc::TweenSystem>(), nullptr);
  // The first call of Of creates the system in a world that has none; later calls of Of and
  // InstallTweens must find that same instance.
  pc::TweenSystem& installed = pc::TweenSystem::Of(bare);
  EXPECT_EQ(&pc::TweenSystem::Of(bare), &installed);
  pc::InstallTweens(bare);
  EXPECT_EQ(bare.GetSystem<pc::TweenSystem>(), &installed);
}

}  // namespace
