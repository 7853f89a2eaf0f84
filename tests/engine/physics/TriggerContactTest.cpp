#include <gtest/gtest.h>

#include <algorithm>

#include "support/PhysicsFixture.h"

using pctest::ContactRecorder;
using Strings = std::vector<std::string>;

namespace {

class TriggerContactTest : public pctest::PhysicsFixture {
 protected:
  // A trigger box of size 2 at the origin and a ball waiting outside it.
  TriggerContactTest()
      : trigger_(Box("Trigger", {0, 0, 0}, pc::Vec3(2.0f), true)), ball_(Ball("Ball", kOutside)) {
    Listen(trigger_, "trigger");
    Listen(ball_, "ball");
  }
  void Enter() { ball_.GetTransform().SetPosition({0.5f, 0, 0}); }
  void Leave() { ball_.GetTransform().SetPosition(kOutside); }
  size_t Count(const Strings& journal, const std::string& line) {
    return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
  }

  static constexpr pc::Vec3 kOutside{-5.0f, 0.0f, 0.0f};
  pc::BoxCollider& trigger_;
  pc::SphereCollider& ball_;
};

TEST_F(TriggerContactTest, BeginsPersistsAndEndsWithReportsToBothObjects) {
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  Enter();
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball", "ball.begin:Trigger"}));
  EXPECT_TRUE(physics_->HasContact(trigger_, ball_));
  Steps(2);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.persist:Ball", "ball.persist:Trigger",
                                    "trigger.persist:Ball", "ball.persist:Trigger"}));
  Leave();
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.end:Ball", "ball.end:Trigger"}));
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  EXPECT_EQ(physics_->ContactCount(), 0);
}

TEST_F(TriggerContactTest, BallMovingThroughGetsOneBeginAPersistPerStepAndOneEnd) {
  ball_.GetAttachedRigidBody()->SetVelocity({10.0f, 0, 0});  // 0.2 per step, 10 units in 1 s
  Steps(50);
  const Strings journal = TakeJournal();
  EXPECT_EQ(Count(journal, "ball.begin:Trigger"), 1u);
  EXPECT_EQ(Count(journal, "ball.end:Trigger"), 1u);
  // Overlapping while the ball's centre is within 1.5 of the trigger's: 3 units, 15 steps.
  const size_t persists = Count(journal, "ball.persist:Trigger");
  EXPECT_GE(persists, 13u);
  EXPECT_LE(persists, 15u);
  const auto begin = std::find(journal.begin(), journal.end(), "ball.begin:Trigger");
  const auto end = std::find(journal.begin(), journal.end(), "ball.end:Trigger");
  EXPECT_LT(begin, end);
}

TEST_F(TriggerContactTest, ReportsRunInsideThePhysicsStepWithItsFixedTime) {
  struct TimeProbe : pc::Component {
    float seen = 0.0f;
    bool inStep = false;
    void OnContactBegin(pc::Collider&) override {
      seen = GetWorld().DeltaTime();
      inStep = GetWorld().InPhysicsStep();
    }
  };
  auto& probe = ball_.Object().AddComponent<TimeProbe>();
  Enter();
  world_.Frame(1.0f / 60.0f + 0.005f);  // a frame longer than the step
  EXPECT_FLOAT_EQ(probe.seen, kStep);
  EXPECT_TRUE(probe.inStep);
}

// Each way of leaving without a report: the contact disappears, and no end is ever reported,
// also not on the steps after.
struct SilentCase {
  const char* name;
  void (*leave)(pc::World& world, pc::Collider& trigger, pc::Collider& ball);
};

class SilentEndTest : public TriggerContactTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(SilentEndTest, EndsWithoutReport) {
  Enter();
  Steps(2);
  ASSERT_EQ(physics_->ContactCount(), 1);
  TakeJournal();
  GetParam().leave(world_, trigger_, ball_);
  Steps(1);  // a destroyed object still takes part until the end of this frame
  for (const std::string& line : TakeJournal())
    EXPECT_EQ(line.find(".end:"), std::string::npos) << line;
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  EXPECT_EQ(physics_->ContactCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SilentEndTest,
    testing::Values(
        SilentCase{"DisableTrigger",
                   [](pc::World&, pc::Collider& t, pc::Collider&) { t.SetEnabled(false); }},
        SilentCase{"DisableOther",
                   [](pc::World&, pc::Collider&, pc::Collider& b) { b.SetEnabled(false); }},
        SilentCase{"DeactivateTrigger",
                   [](pc::World&, pc::Collider& t, pc::Collider&) { t.Object().SetActive(false); }},
        SilentCase{"DeactivateOther",
                   [](pc::World&, pc::Collider&, pc::Collider& b) { b.Object().SetActive(false); }},
        SilentCase{"DeactivateParentOfOther",
                   [](pc::World& w, pc::Collider&, pc::Collider& b) {
                     pc::SceneObject& parent = w.CreateObject("Parent");
                     b.GetTransform().SetParent(&parent.GetTransform());
                     parent.SetActive(false);
                   }},
        SilentCase{"DestroyTrigger",
                   [](pc::World& w, pc::Collider& t, pc::Collider&) { w.Destroy(t.Object()); }},
        SilentCase{"DestroyOther",
                   [](pc::World& w, pc::Collider&, pc::Collider& b) { w.Destroy(b.Object()); }},
        SilentCase{"DestroyTriggerComponent",
                   [](pc::World& w, pc::Collider& t, pc::Collider&) { w.Destroy(t); }}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

TEST_F(TriggerContactTest, DestroyedObjectStillReportsUntilTheEndOfTheFrame) {
  Enter();
  Steps(1);
  TakeJournal();
  world_.Destroy(ball_.Object());
  world_.Frame(2 * kStep);  // two steps run before the frame ends
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.persist:Ball", "ball.persist:Trigger",
                                    "trigger.persist:Ball", "ball.persist:Trigger"}));
  Steps(1);
  EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(TriggerContactTest, ReenabledColliderBeginsAgain) {
  Enter();
  Steps(1);
  ball_.SetEnabled(false);
  Steps(1);
  TakeJournal();
  ball_.SetEnabled(true);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball", "ball.begin:Trigger"}));
}

// The first trigger's handler switches the ball's collider off while the reports of one step
// are being delivered: the ball hears nothing more, neither of this pair nor of the next one,
// now or later.
TEST_F(TriggerContactTest, HandlerThatDisablesTheOtherColliderStopsItsPendingReports) {
  struct DisableOther : pc::Component {
    void OnContactBegin(pc::Collider& other) override { other.SetEnabled(false); }
  };
  trigger_.Object().AddComponent<DisableOther>();  // after the trigger's recorder
  pc::BoxCollider& second = Box("Second", {1, 0, 0}, pc::Vec3(2.0f), true);
  Listen(second, "second");
  Enter();
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball"}));
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  EXPECT_EQ(physics_->ContactCount(), 0);
}

// Pairs are reported in joining order, the earlier collider's object first: the ball hears of
// the pond, then the pond's first component switches the pond off and its second hears nothing.
TEST_F(TriggerContactTest, HandlerThatDisablesItsOwnColliderStopsTheRestOfItsReports) {
  struct DisableSelf : pc::Component {
    void OnContactBegin(pc::Collider&) override { GetComponent<pc::Collider>()->SetEnabled(false); }
  };
  pc::SceneObject& o = Object("Pond", {0, 0, 0});
  auto& pond = o.AddComponent<pc::BoxCollider>();
  pond.isTrigger = true;
  o.AddComponent<DisableSelf>();
  Listen(pond, "pond");
  Enter();
  Steps(1);
  EXPECT_EQ(TakeJournal(),
            (Strings{"trigger.begin:Ball", "ball.begin:Trigger", "ball.begin:Pond"}));
  EXPECT_FALSE(physics_->HasContact(pond, ball_));
  EXPECT_TRUE(physics_->HasContact(trigger_, ball_));
}

// Who meets whom: a contact needs a trigger, a rigid body on at least one side, and layers
// that collide.
struct PairingCase {
  const char* name;
  bool otherTrigger;
  bool otherBody;
  bool otherKinematic;
  bool triggerOnKinematicBody;
  bool expectContact;
};

class PairingTest : public pctest::PhysicsFixture,
                    public testing::WithParamInterface<PairingCase> {};

TEST_P(PairingTest, ContactOnlyWithARigidBody) {
  const PairingCase& c = GetParam();
  pc::BoxCollider& trigger = Box("Trigger", {0, 0, 0}, pc::Vec3(2.0f), true);
  if (c.triggerOnKinematicBody) trigger.Object().AddComponent<pc::RigidBody>().isKinematic = true;
  pc::BoxCollider& other = Box("Other", {0.5f, 0, 0}, pc::Vec3(1.0f), c.otherTrigger);
  if (c.otherBody) {
    auto& body = other.Object().AddComponent<pc::RigidBody>();
    body.useGravity = false;
    body.isKinematic = c.otherKinematic;
  }
  Listen(trigger, "trigger");
  Steps(2);
  EXPECT_EQ(physics_->HasContact(trigger, other), c.expectContact);
  EXPECT_EQ(TakeJournal().empty(), !c.expectContact);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PairingTest,
    testing::Values(PairingCase{"StaticSolid", false, false, false, false, false},
                    PairingCase{"StaticTrigger", true, false, false, false, false},
                    PairingCase{"DynamicBody", false, true, false, false, true},
                    PairingCase{"KinematicBody", false, true, true, false, true},
                    PairingCase{"TriggerOnBody", true, true, false, false, true},
                    PairingCase{"TriggerOnKinematicMeetsStaticSolid", false, false, false, true,
                                true}),
    [](const testing::TestParamInfo<PairingCase>& info) { return std::string(info.param.name); });

TEST_F(TriggerContactTest, LayersThatDoNotCollideHaveNoContact) {
  ball_.Object().SetLayer(3);
  physics_->SetLayerCollision(0, 3, false);
  Enter();
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  physics_->SetLayerCollision(3, 0, true);
  ball_.Object().SetLayer(4);  // a new layer puts the ball through the layer rules again
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball", "ball.begin:Trigger"}));
}

TEST_F(TriggerContactTest, ResizedTriggerReachesABallItDidNotTouch) {
  ball_.GetTransform().SetPosition({2.0f, 0, 0});
  Steps(1);
  EXPECT_TRUE(TakeJournal().empty());
  trigger_.size = pc::Vec3(4.0f);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball", "ball.begin:Trigger"}));
  trigger_.center = pc::Vec3(-5.0f, 0, 0);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.end:Ball", "ball.end:Trigger"}));
}

TEST_F(TriggerContactTest, MovingTheTriggerObjectMovesItsVolume) {
  trigger_.GetTransform().SetPosition(kOutside);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball", "ball.begin:Trigger"}));
}

TEST_F(TriggerContactTest, CollidersThatExistedBeforeThePhysicsAreTakenIn) {
  pc::World world;
  pc::SceneObject& t = world.CreateObject("Trigger");
  auto& trigger = t.AddComponent<pc::BoxCollider>();
  trigger.isTrigger = true;
  pc::SceneObject& b = world.CreateObject("Ball");
  auto& ball = b.AddComponent<pc::SphereCollider>();
  b.AddComponent<pc::RigidBody>().useGravity = false;
  pc::InstallPhysics(world);
  world.Frame(kStep);
  EXPECT_TRUE(world.GetSystem<pc::PhysicsSystem>()->HasContact(trigger, ball));
}

}  // namespace
