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
        SilentCase{"DisableTrigger", [](pc::World&, pc::Collider& fixture,
                                        pc::Collider&) { fixture.SetEnabled(false); }},
        SilentCase{"DisableOther",
                   [](pc::World&, pc::Collider&, pc::Collider& b) { b.SetEnabled(false); }},
        SilentCase{"DeactivateTrigger", [](pc::World&, pc::Collider& fixture,
                                           pc::Collider&) { fixture.Object().SetActive(false); }},
        SilentCase{"DeactivateOther",
                   [](pc::World&, pc::Collider&, pc::Collider& b) { b.Object().SetActive(false); }},
        SilentCase{"DeactivateParentOfOther",
                   [](pc::World& w, pc::Collider&, pc::Collider& b) {
                     pc::SceneObject& parent = w.CreateObject("Parent");
                     b.GetTransform().SetParent(&parent.GetTransform());
                     parent.SetActive(false);
                   }},
        SilentCase{"DestroyTrigger", [](pc::World& w, pc::Collider& fixture,
                                        pc::Collider&) { w.Destroy(fixture.Object()); }},
        SilentCase{"DestroyOther",
                   [](pc::World& w, pc::Collider&, pc::Collider& b) { w.Destroy(b.Object()); }},
        SilentCase{"DestroyTriggerComponent",
                   [](pc::World& w, pc::Collider& fixture, pc::Collider&) { w.Destroy(fixture); }}),
    [](const testing::TestParamInfo<SilentCase>& instance) {
      return std::string(instance.param.name);
    });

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
  pond.SetIsTrigger(true);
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
    [](const testing::TestParamInfo<PairingCase>& instance) {
      return std::string(instance.param.name);
    });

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
  trigger_.SetSize(pc::Vec3(4.0f));
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball", "ball.begin:Trigger"}));
  trigger_.SetCenter(pc::Vec3(-5.0f, 0, 0));
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.end:Ball", "ball.end:Trigger"}));
}

TEST_F(TriggerContactTest, MovingTheTriggerObjectMovesItsVolume) {
  trigger_.GetTransform().SetPosition(kOutside);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"trigger.begin:Ball", "ball.begin:Trigger"}));
}

// A standing trigger is handed to the physics again only when something it is made of
// changes; every way of changing one after it stood still for a while must still be seen on
// the very next step. Each case starts with the trigger's volume off a standing ball (at the
// origin) and brings it onto the ball, then takes it off again.
struct StandingChangeCase {
  const char* name;
  // Builds the trigger (and what carries it) with its volume off the ball.
  pc::Collider& (*build)(pctest::PhysicsFixture& f, pc::World& world);
  // Changes it so that its volume takes in the ball; `on` false undoes that.
  void (*change)(pc::Collider& trigger, bool on);
  // Taken off by leaving the physics (disabled, deactivated): the contact ends unreported.
  bool endsSilently = false;
};

class StandingTriggerTest : public pctest::PhysicsFixture {
 public:
  static pc::BoxCollider& TriggerBox(pc::World& world, const std::string& name,
                                     pc::SceneObject* parent, pc::Vec3 local) {
    pc::SceneObject& o = world.CreateObject(name, parent);
    o.GetTransform().SetLocalPosition(local);
    auto& box = o.AddComponent<pc::BoxCollider>();
    box.SetIsTrigger(true);
    return box;
  }
  static pc::Transform& ParentOf(pc::Collider& c) { return *c.GetTransform().Parent(); }
};

class StandingChangeTest : public StandingTriggerTest,
                           public testing::WithParamInterface<StandingChangeCase> {};

TEST_P(StandingChangeTest, ChangeAfterStandingStillIsSeenOnTheNextStep) {
  pc::SphereCollider& ball = Ball("Ball", {0, 0, 0});
  Listen(ball, "ball");
  pc::Collider& trigger = GetParam().build(*this, world_);
  Steps(3);
  ASSERT_TRUE(TakeJournal().empty());
  GetParam().change(trigger, true);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.begin:Trigger"}));
  Steps(3);
  EXPECT_EQ(TakeJournal().size(), 3u);  // persists while nothing changes
  EXPECT_TRUE(physics_->HasContact(trigger, ball));
  GetParam().change(trigger, false);
  Steps(1);
  EXPECT_EQ(TakeJournal(), GetParam().endsSilently ? Strings{} : (Strings{"ball.end:Trigger"}));
  EXPECT_FALSE(physics_->HasContact(trigger, ball));
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  // And back on once more: the first change did not leave it deaf to the next.
  GetParam().change(trigger, true);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.begin:Trigger"}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StandingChangeTest,
    testing::Values(
        StandingChangeCase{
            "MoveItsObject",
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              return StandingTriggerTest::TriggerBox(w, "Trigger", nullptr, {5, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              fixture.GetTransform().SetLocalPosition({on ? 0.5f : 5.0f, 0, 0});
            }},
        StandingChangeCase{
            "MoveItsParent",
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              pc::SceneObject& parent = w.CreateObject("Parent");
              parent.GetTransform().SetPosition({5, 0, 0});
              return StandingTriggerTest::TriggerBox(w, "Trigger", &parent, {0, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              StandingTriggerTest::ParentOf(fixture).SetPosition({on ? 0.5f : 5.0f, 0, 0});
            }},
        StandingChangeCase{
            "MoveItsGrandparent",
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              pc::SceneObject& level = w.CreateObject("Level");
              level.GetTransform().SetPosition({0, 5, 0});
              pc::SceneObject& areas = w.CreateObject("Areas", &level);
              return StandingTriggerTest::TriggerBox(w, "Trigger", &areas, {0, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              StandingTriggerTest::ParentOf(fixture).Parent()->SetPosition(
                  {0, on ? 0.0f : 5.0f, 0});
            }},
        StandingChangeCase{
            "TurnItsParent",  // the trigger stands 3 along the parent's +X: turned, along -Z
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              pc::SceneObject& parent = w.CreateObject("Parent");
              parent.GetTransform().SetPosition({0, 0, 3});
              return StandingTriggerTest::TriggerBox(w, "Trigger", &parent, {3, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              StandingTriggerTest::ParentOf(fixture).SetEulerAngles({0, on ? 90.0f : 0.0f, 0});
            }},
        StandingChangeCase{
            "ScaleItsParent",  // a box of 1 at 3: grown 6 times it reaches back to the ball
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              pc::SceneObject& parent = w.CreateObject("Parent");
              parent.GetTransform().SetPosition({3, 0, 0});
              return StandingTriggerTest::TriggerBox(w, "Trigger", &parent, {0, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              StandingTriggerTest::ParentOf(fixture).SetLocalScale(pc::Vec3(on ? 6.0f : 1.0f));
            }},
        StandingChangeCase{
            "PutItUnderAnotherParent",
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              w.CreateObject("Here").GetTransform().SetPosition({0.5f, 0, 0});
              pc::SceneObject& there = w.CreateObject("There");
              there.GetTransform().SetPosition({5, 0, 0});
              return StandingTriggerTest::TriggerBox(w, "Trigger", &there, {0, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              pc::SceneObject* parent = fixture.GetWorld().Find(on ? "Here" : "There");
              fixture.GetTransform().SetParent(&parent->GetTransform(), false);
            }},
        StandingChangeCase{"GrowASphere",
                           [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
                             pc::SceneObject& o = w.CreateObject("Trigger");
                             o.GetTransform().SetPosition({2, 0, 0});
                             auto& sphere = o.AddComponent<pc::SphereCollider>();
                             sphere.SetIsTrigger(true);
                             sphere.SetRadius(1.0f);
                             return sphere;
                           },
                           [](pc::Collider& fixture, bool on) {
                             static_cast<pc::SphereCollider&>(fixture).SetRadius(on ? 2.0f : 1.0f);
                           }},
        StandingChangeCase{
            "LengthenACapsule",  // upright at y 3: a height of 6 reaches down to the ball
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              pc::SceneObject& o = w.CreateObject("Trigger");
              o.GetTransform().SetPosition({0, 3, 0});
              auto& capsule = o.AddComponent<pc::CapsuleCollider>();
              capsule.SetIsTrigger(true);
              return capsule;
            },
            [](pc::Collider& fixture, bool on) {
              static_cast<pc::CapsuleCollider&>(fixture).SetHeight(on ? 6.0f : 2.0f);
            }},
        StandingChangeCase{
            "TurnASolidIntoATrigger",  // a standing solid is no contact until it is a trigger
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              pc::BoxCollider& box =
                  StandingTriggerTest::TriggerBox(w, "Trigger", nullptr, {0, 4, 0});
              box.SetIsTrigger(false);
              box.SetSize({1, 5, 1});  // from 1.5 up: clear of the ball's top at 0.5
              return box;
            },
            [](pc::Collider& fixture, bool on) {
              fixture.SetIsTrigger(on);
              fixture.GetTransform().SetPosition({0, on ? 2.5f : 4.0f, 0});
            }},
        StandingChangeCase{
            "GrowABox",  // a box of 1 at 3: grown to 6 it reaches back to the ball
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              return StandingTriggerTest::TriggerBox(w, "Trigger", nullptr, {3, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              static_cast<pc::BoxCollider&>(fixture).SetSize(pc::Vec3(on ? 6.0f : 1.0f));
            }},
        StandingChangeCase{"WidenACapsule",  // upright beside the ball at x 2
                           [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
                             pc::SceneObject& o = w.CreateObject("Trigger");
                             o.GetTransform().SetPosition({2, 0, 0});
                             auto& capsule = o.AddComponent<pc::CapsuleCollider>();
                             capsule.SetIsTrigger(true);
                             return capsule;
                           },
                           [](pc::Collider& fixture, bool on) {
                             static_cast<pc::CapsuleCollider&>(fixture).SetRadius(on ? 2.0f : 0.5f);
                           }},
        StandingChangeCase{
            "FlipItsTriggerFlag",  // a solid round a kinematic ball, which it neither pushes
                                   // nor reports until it is a trigger
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              w.Find("Ball")->GetComponent<pc::RigidBody>()->isKinematic = true;
              pc::BoxCollider& box =
                  StandingTriggerTest::TriggerBox(w, "Trigger", nullptr, {0.5f, 0, 0});
              box.SetIsTrigger(false);
              return box;
            },
            [](pc::Collider& fixture, bool on) { fixture.SetIsTrigger(on); }},
        StandingChangeCase{"EnableIt",
                           [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
                             pc::BoxCollider& box = StandingTriggerTest::TriggerBox(
                                 w, "Trigger", nullptr, {0.5f, 0, 0});
                             box.SetEnabled(false);
                             return box;
                           },
                           [](pc::Collider& fixture, bool on) { fixture.SetEnabled(on); }, true},
        StandingChangeCase{
            "ActivateItsParent",
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              pc::SceneObject& parent = w.CreateObject("Parent");
              parent.SetActive(false);
              return StandingTriggerTest::TriggerBox(w, "Trigger", &parent, {0.5f, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              fixture.GetTransform().Parent()->Object().SetActive(on);
            },
            true},
        StandingChangeCase{
            "ResizeWhileDisabled",  // the size written while out of the physics counts
            [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
              return StandingTriggerTest::TriggerBox(w, "Trigger", nullptr, {3, 0, 0});
            },
            [](pc::Collider& fixture, bool on) {
              fixture.SetEnabled(false);
              static_cast<pc::BoxCollider&>(fixture).SetSize(pc::Vec3(on ? 6.0f : 1.0f));
              fixture.SetEnabled(true);
            },
            true},
        StandingChangeCase{"MoveItsCentre",
                           [](pctest::PhysicsFixture&, pc::World& w) -> pc::Collider& {
                             pc::BoxCollider& box =
                                 StandingTriggerTest::TriggerBox(w, "Trigger", nullptr, {0, 0, 0});
                             box.SetCenter({5, 0, 0});
                             return box;
                           },
                           [](pc::Collider& fixture, bool on) {
                             fixture.SetCenter({on ? 0.5f : 5.0f, 0, 0});
                           }}),
    [](const testing::TestParamInfo<StandingChangeCase>& instance) {
      return std::string(instance.param.name);
    });

// The physics hears of a standing trigger's moves from its transform: a grandparent moved and
// back between two steps changes nothing, and does not keep the next move from being heard,
// nor do several moves between two steps; a standing trigger's new layer is heard too.
TEST_F(StandingTriggerTest, MovesAndLayersOfAStandingTriggerAreHeardAfterAnyPattern) {
  pc::SphereCollider& ball = Ball("Ball", {0, 0, 0});
  Listen(ball, "ball");
  pc::SceneObject& level = Object("Level", {0, 5, 0});
  pc::SceneObject& areas = world_.CreateObject("Areas", &level);
  pc::BoxCollider& trigger = StandingTriggerTest::TriggerBox(world_, "Trigger", &areas, {0, 0, 0});
  Steps(2);
  level.GetTransform().SetPosition({0, 0, 0});
  level.GetTransform().SetPosition({0, 5, 0});
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  level.GetTransform().SetPosition({0, 3, 0});
  level.GetTransform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.begin:Trigger"}));
  areas.GetTransform().SetLocalPosition({0, 4, 0});
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.end:Trigger"}));
  areas.GetTransform().SetLocalPosition({0, 0, 0});
  physics_->SetLayerCollision(0, 6, false);
  trigger.Object().SetLayer(6);
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  trigger.Object().SetLayer(0);
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.begin:Trigger"}));
}

// A standing trigger's own fields written and put back between two steps change nothing, and
// leave it hearing each of the next changes.
TEST_F(StandingTriggerTest, FieldsWrittenAndPutBackChangeNothingAndTheNextChangeIsHeard) {
  pc::SphereCollider& ball = Ball("Ball", {0, 0, 0});
  Listen(ball, "ball");
  pc::BoxCollider& trigger = StandingTriggerTest::TriggerBox(world_, "Trigger", nullptr, {3, 0, 0});
  Steps(2);
  trigger.SetSize(pc::Vec3(6.0f));
  trigger.SetSize(pc::Vec3(1.0f));
  trigger.SetIsTrigger(false);
  trigger.SetIsTrigger(true);
  Steps(2);
  EXPECT_TRUE(TakeJournal().empty());
  trigger.SetCenter({-4.5f, 0, 0});  // beside the ball: only with the size below onto it
  Steps(1);
  EXPECT_TRUE(TakeJournal().empty());
  trigger.SetSize(pc::Vec3(3.0f));
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.begin:Trigger"}));
}

// A handler that resizes a standing trigger inside the step's reports is heard at the next
// step: the ball entering the pond grows the shop next door onto itself.
TEST_F(StandingTriggerTest, TriggerResizedByAContactHandlerIsSeenOnTheNextStep) {
  struct GrowShop : pc::Component {
    pc::BoxCollider* shop = nullptr;
    void OnContactBegin(pc::Collider&) override { shop->SetSize(pc::Vec3(8.0f)); }
  };
  pc::SphereCollider& ball = Ball("Ball", {-5, 0, 0});
  Listen(ball, "ball");
  pc::BoxCollider& pond = StandingTriggerTest::TriggerBox(world_, "Pond", nullptr, {0, 0, 0});
  pc::BoxCollider& shop = StandingTriggerTest::TriggerBox(world_, "Shop", nullptr, {3, 0, 0});
  pond.Object().AddComponent<GrowShop>().shop = &shop;
  Steps(2);
  ball.GetTransform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.begin:Pond"}));
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"ball.persist:Pond", "ball.begin:Shop"}));
}

// A standing trigger whose parent is put under a rigid body rides on that body from then on:
// it meets standing solids, which a standing trigger never does.
TEST_F(StandingTriggerTest, TriggerWhoseParentGoesUnderABodyMeetsStandingSolids) {
  pc::SceneObject& carrier = Object("Carrier", {20, 0, 0});
  pc::BoxCollider& net = StandingTriggerTest::TriggerBox(world_, "Net", &carrier, {0, 0, 0});
  Box("Rock", {20, 0, 0}, pc::Vec3(1.0f));
  pc::SceneObject& cart = Object("Cart", {20, 5, 0});
  cart.AddComponent<pc::RigidBody>().isKinematic = true;
  Listen(net, "net");
  Steps(3);
  EXPECT_TRUE(TakeJournal().empty());
  carrier.GetTransform().SetParent(&cart.GetTransform());
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"net.begin:Rock"}));
  cart.GetTransform().SetPosition({20, 10, 0});  // carries the net away
  Steps(1);
  EXPECT_EQ(TakeJournal(), (Strings{"net.end:Rock"}));
}

// Hundreds of standing triggers: the ball walking through a row of them meets each once, in
// order, and the ones it never reaches say nothing.
TEST_F(StandingTriggerTest, BallCrossingARowOfStandingTriggersMeetsEachInTurn) {
  pc::SceneObject& areas = Object("Areas", {0, 0, 0});
  for (int i = 0; i < 300; ++i) {
    StandingTriggerTest::TriggerBox(
        world_, "Area" + std::to_string(i), &areas,
        {3.0f * static_cast<float>(i % 100), 0, 10.0f * static_cast<float>(i / 100)});
  }
  pc::SphereCollider& ball = Ball("Walker", {-2, 0, 0});
  Listen(ball, "walker");
  ball.GetAttachedRigidBody()->SetVelocity({10, 0, 0});
  Steps(100);  // 20 units: through the areas at 0, 3, ..., 18 of the first row
  std::vector<std::string> begins;
  for (const std::string& line : TakeJournal()) {
    if (line.find(".begin:") != std::string::npos) begins.push_back(line);
  }
  Strings expected;
  for (int i = 0; i <= 6; ++i) expected.push_back("walker.begin:Area" + std::to_string(i));
  EXPECT_EQ(begins, expected);
}

TEST_F(TriggerContactTest, CollidersThatExistedBeforeThePhysicsAreTakenIn) {
  pc::World world;
  pc::SceneObject& t = world.CreateObject("Trigger");
  auto& trigger = t.AddComponent<pc::BoxCollider>();
  trigger.SetIsTrigger(true);
  pc::SceneObject& b = world.CreateObject("Ball");
  auto& ball = b.AddComponent<pc::SphereCollider>();
  b.AddComponent<pc::RigidBody>().useGravity = false;
  pc::InstallPhysics(world);
  world.Frame(kStep);
  EXPECT_TRUE(world.GetSystem<pc::PhysicsSystem>()->HasContact(trigger, ball));
}

}  // namespace
