#include <gtest/gtest.h>

#include <algorithm>

#include "engine/motion/DirectionSource.h"
#include "engine/motion/TurnToWalkDirection.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerInput.h"
#include "engine/motion/WalkerMover.h"
#include "engine/scene/Camera.h"
#include "support/PhysicsFixture.h"

namespace {

using pc::ControllerState;

// Stands in for the on-screen joystick.
class FakeJoystick : public pc::Component, public pc::DirectionSource {
 public:
  pc::Vec2 direction{0.0f};
  pc::Vec2 Direction() const override { return direction; }
};

// A ground box whose top is y = 0 from -10 to 10 in x and z, and the player standing at the
// origin: capsule of radius 0.5 and height 2 centred 1 above its feet.
class WalkerTest : public pctest::PhysicsFixture {
 protected:
  WalkerTest() {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    pc::SceneObject& player = Object("Player", {0, 0, 0});
    player.AddComponent<pc::RigidBody>();
    player.AddComponent<pc::CapsuleCollider>().SetCenter({0, 1, 0});
    input_ = &player.AddComponent<pc::WalkerInput>();
    mover_ = &player.AddComponent<pc::WalkerMover>();
    walker_ = &player.AddComponent<pc::Walker>();
    joystick_ = &world_.CreateObject("Joystick").AddComponent<FakeJoystick>();
    input_->joystick = joystick_;
    player_ = &player;
  }
  pc::Vec3 Feet() const { return player_->GetTransform().Position(); }
  ControllerState State() const { return walker_->currentControllerState; }
  void Settle() { Steps(10); }

  pc::SceneObject* player_ = nullptr;
  pc::WalkerInput* input_ = nullptr;
  pc::WalkerMover* mover_ = nullptr;
  pc::Walker* walker_ = nullptr;
  FakeJoystick* joystick_ = nullptr;
};

TEST_F(WalkerTest, StandsOnTheGroundWhenLeftAlone) {
  Steps(50);
  EXPECT_EQ(State(), ControllerState::Grounded);
  EXPECT_TRUE(walker_->IsGrounded());
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
  EXPECT_NEAR(Feet().x, 0.0f, 1e-3f);
  EXPECT_NEAR(Feet().z, 0.0f, 1e-3f);
}

// Half a second of holding the joystick: each axis under the dead zone counts as nothing.
struct StickCase {
  const char* name;
  pc::Vec2 stick;
  pc::Vec2 expectedVelocityXZ;  // units per second
};

class WalkerStickTest : public WalkerTest, public testing::WithParamInterface<StickCase> {};

TEST_P(WalkerStickTest, WalksByTheAxesOutsideTheDeadZone) {
  const StickCase& c = GetParam();
  Settle();
  const pc::Vec3 start = Feet();
  joystick_->direction = c.stick;
  Steps(25);
  const pc::Vec3 moved = Feet() - start;
  EXPECT_NEAR(moved.x, c.expectedVelocityXZ.x * 0.5f, 0.05f);
  EXPECT_NEAR(moved.z, c.expectedVelocityXZ.y * 0.5f, 0.05f);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
  EXPECT_EQ(State(), ControllerState::Grounded);
}

INSTANTIATE_TEST_SUITE_P(
    Sticks, WalkerStickTest,
    testing::Values(StickCase{"Forward", {0, 1}, {0, 5}},
                    StickCase{"HalfRight", {0.5f, 0}, {2.5f, 0}},
                    StickCase{"BothBelowDeadZone", {0.19f, -0.19f}, {0, 0}},
                    StickCase{"OneAxisBelowDeadZone", {0.1f, -0.6f}, {0, -3}},
                    StickCase{"DiagonalIsCappedAtWalkSpeed", {1, 1}, {3.5355f, 3.5355f}}),
    [](const testing::TestParamInfo<StickCase>& instance) {
      return std::string(instance.param.name);
    });

TEST_F(WalkerTest, HardLandingFromHighUpEndsStandingOnTheGround) {
  player_->GetTransform().SetPosition({0, 12, 0});
  Steps(1);
  EXPECT_EQ(State(), ControllerState::Falling);
  Steps(80);  // lands after about 0.9 s at 30 units per second squared
  EXPECT_EQ(State(), ControllerState::Grounded);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
  EXPECT_NEAR(player_->GetComponent<pc::RigidBody>()->Velocity().y, 0.0f, 0.01f);
}

TEST_F(WalkerTest, ItsOwnChildrensCollidersAreNeverTakenForGround) {
  pc::SceneObject& pocket = world_.CreateObject("Pocket", player_);
  pocket.GetTransform().SetLocalPosition({0, 0.3f, 0});
  pocket.AddComponent<pc::BoxCollider>().SetSize(pc::Vec3(0.6f));
  player_->GetTransform().SetPosition({0, 5, 0});
  Steps(2);
  EXPECT_EQ(State(), ControllerState::Falling);
  EXPECT_FALSE(walker_->IsGrounded());
}

TEST_F(WalkerTest, WallStopsTheWalk) {
  Box("Wall", {0, 1, 4}, {6, 2, 1});  // its near face at z = 3.5
  Settle();
  joystick_->direction = {0, 1};
  Steps(100);
  EXPECT_LT(Feet().z, 3.0f + 0.02f);  // the capsule's radius short of the face
  EXPECT_GT(Feet().z, 2.9f);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
}

TEST_F(WalkerTest, WalkingOffTheEdgeFallsWithItsOwnGravity) {
  player_->GetTransform().SetPosition({9, 0, 0});
  Settle();
  joystick_->direction = {1, 0};
  for (int i = 0; i < 40 && State() != ControllerState::Falling; ++i) Steps(1);
  ASSERT_EQ(State(), ControllerState::Falling);
  EXPECT_GT(Feet().x, 9.5f);
  const float y = Feet().y;
  const float vy = player_->GetComponent<pc::RigidBody>()->Velocity().y;
  Steps(10);
  EXPECT_EQ(State(), ControllerState::Falling);
  EXPECT_LT(Feet().y, y - 0.5f);
  // 30 units per second squared, not the world's 9.81.
  EXPECT_NEAR(player_->GetComponent<pc::RigidBody>()->Velocity().y - vy, -30.0f * 10 * kStep,
              0.05f);
}

TEST_F(WalkerTest, ClimbRisesFourUnitsPerSecondAndIgnoresTheJoystick) {
  Settle();
  walker_->gravity = 0.0f;  // the character's ladder contact sets both, then Climb
  walker_->slideGravity = 0.0f;
  walker_->currentControllerState = ControllerState::Climb;
  joystick_->direction = {1, 1};
  Steps(50);
  EXPECT_EQ(State(), ControllerState::Climb);
  EXPECT_NEAR(Feet().y, 4.0f, 0.1f);
  EXPECT_NEAR(Feet().x, 0.0f, 1e-3f);
  EXPECT_NEAR(Feet().z, 0.0f, 1e-3f);
  EXPECT_NEAR(player_->GetComponent<pc::RigidBody>()->Velocity().y, 4.0f, 0.05f);
  // Back to normal when the game says so: still going up, then down to the ground.
  walker_->gravity = 30.0f;
  walker_->currentControllerState = ControllerState::Grounded;
  Steps(1);
  EXPECT_EQ(State(), ControllerState::Rising);
  Steps(10);
  EXPECT_EQ(State(), ControllerState::Falling);
  Steps(50);
  EXPECT_EQ(State(), ControllerState::Grounded);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
}

TEST_F(WalkerTest, ClimbSteersByTheStickWhenNotCameraRelative) {
  Settle();
  walker_->cameraRelative = false;
  walker_->gravity = 0.0f;
  walker_->currentControllerState = ControllerState::Climb;
  joystick_->direction = {0, 1};
  Steps(25);
  EXPECT_NEAR(Feet().z, 2.5f, 0.05f);
  EXPECT_NEAR(Feet().y, 2.0f, 0.1f);
}

TEST_F(WalkerTest, DisablingTheControllerOrTheMoverStopsSteering) {
  for (pc::Component* part :
       {static_cast<pc::Component*>(walker_), static_cast<pc::Component*>(mover_)}) {
    Settle();
    joystick_->direction = {0, 1};
    Steps(10);
    part->SetEnabled(false);
    Steps(1);
    const pc::Vec3 stopped = Feet();
    Steps(25);
    EXPECT_NEAR(Feet().z, stopped.z, 0.02f);
    EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
    part->SetEnabled(true);
    Steps(10);
    EXPECT_GT(Feet().z, stopped.z + 0.5f);  // walks on once switched back on
    joystick_->direction = {0, 0};
  }
}

// The island trip: frozen where it stands (controller, capsule and mover off, body asleep),
// then put back at its start and switched on again.
TEST_F(WalkerTest, FrozenForATripThenBackAtItsStartAndWalking) {
  auto* capsule = player_->GetComponent<pc::CapsuleCollider>();
  auto* body = player_->GetComponent<pc::RigidBody>();
  player_->GetTransform().SetPosition({5, 0, 5});
  Settle();
  joystick_->direction = {0, 1};
  walker_->SetEnabled(false);
  capsule->SetEnabled(false);
  mover_->SetEnabled(false);
  body->Sleep();
  const pc::Vec3 frozen = Feet();
  Steps(50);
  EXPECT_EQ(Feet(), frozen);
  player_->GetTransform().SetPosition({0, 0, 0});
  walker_->SetEnabled(true);
  capsule->SetEnabled(true);
  mover_->SetEnabled(true);
  body->WakeUp();
  Steps(25);
  EXPECT_EQ(State(), ControllerState::Grounded);
  EXPECT_NEAR(Feet().z, 2.5f, 0.05f);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
}

// The ladder: movement off and the body kinematic while the ladder lifts the transform; the
// body's capsule still meets the exit trigger at the top; movement back on, it falls and stands.
TEST_F(WalkerTest, LiftedUpALadderWhileKinematicThenWalksAgain) {
  auto* body = player_->GetComponent<pc::RigidBody>();
  pc::BoxCollider& exit = Box("LadderExit", {0, 3, 0}, {2, 1, 2}, true);
  Listen(exit, "exit");
  Settle();
  mover_->SetEnabled(false);
  walker_->SetEnabled(false);
  body->isKinematic = true;
  for (int i = 0; i < 25; ++i) {
    player_->GetTransform().Translate({0, 3 * kStep, 0});
    Steps(1);
  }
  EXPECT_NEAR(Feet().y, 1.5f, 1e-3f);
  EXPECT_EQ(pctest::Journal().front(), "exit.begin:Player");
  pctest::Journal().clear();
  mover_->SetEnabled(true);
  walker_->SetEnabled(true);
  body->isKinematic = false;
  Steps(40);
  EXPECT_EQ(State(), ControllerState::Grounded);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
  EXPECT_EQ(std::count(pctest::Journal().begin(), pctest::Journal().end(), "exit.end:Player"), 1);
}

TEST_F(WalkerTest, BodyStillFallsWithTheControllerOff) {
  player_->GetTransform().SetPosition({0, 5, 0});
  walker_->SetEnabled(false);
  Steps(25);
  // The world's gravity now: 9.81 g dt^2 n (n + 1) / 2 below the start.
  EXPECT_NEAR(Feet().y, 5.0f - 9.81f * kStep * kStep * 25 * 26 / 2, 0.01f);
}

TEST_F(WalkerTest, SteersRelativeToTheMainCameraHeading) {
  pc::SceneObject& view = Object("MainCamera", {0, 10, -10});
  view.SetTag("MainCamera");
  view.AddComponent<pc::Camera>();
  view.GetTransform().SetEulerAngles({45, 90, 0});  // looking down, towards +X
  Settle();
  joystick_->direction = {0, 1};
  Steps(25);
  EXPECT_NEAR(Feet().x, 2.5f, 0.05f);
  EXPECT_NEAR(Feet().z, 0.0f, 0.02f);
  walker_->cameraRelative = false;
  Steps(25);
  EXPECT_NEAR(Feet().z, 2.5f, 0.05f);
}

TEST_F(WalkerTest, SteepSlopeSlidesAndAJumpLeavesTheGround) {
  pc::BoxCollider& ramp = Box("Ramp", {-5, 0, 0}, {4, 0.5f, 4});
  ramp.GetTransform().SetEulerAngles({0, 0, 60});
  player_->GetTransform().SetPosition({-5.2f, 2.0f, 0});
  for (int i = 0; i < 30 && State() != ControllerState::Sliding; ++i) Steps(1);
  EXPECT_EQ(State(), ControllerState::Sliding);

  player_->GetTransform().SetPosition({5, 0, 5});
  Settle();
  ASSERT_EQ(State(), ControllerState::Grounded);
  bool pressed = true;
  input_->SetJumpTest([&] { return std::exchange(pressed, false); });
  Steps(1);
  EXPECT_EQ(State(), ControllerState::Jumping);
  Steps(10);
  EXPECT_EQ(State(), ControllerState::Jumping);
  EXPECT_GT(Feet().y, 0.5f);
  Steps(60);
  EXPECT_EQ(State(), ControllerState::Grounded);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
}

TEST_F(WalkerTest, TurnHelperFacesTheModelAlongTheWalkAtItsTurnSpeed) {
  pc::SceneObject& model = world_.CreateObject("ModelRoot", player_);
  auto& turn = player_->AddComponent<pc::TurnToWalkDirection>();
  turn.model = &model.GetTransform();
  turn.turnSpeed = 180.0f;
  Settle();
  joystick_->direction = {1, 0};  // +X: a quarter turn from the model's +Z
  world_.Frame(0.25f);            // 45 degrees at 180 per second
  EXPECT_NEAR(model.GetTransform().EulerAngles().y, 45.0f, 0.5f);
  world_.Frame(0.5f);
  EXPECT_NEAR(model.GetTransform().EulerAngles().y, 90.0f, 0.5f);
  EXPECT_NEAR(player_->GetTransform().EulerAngles().y, 0.0f, 1e-3f);  // the body stays put
  joystick_->direction = {0, 0};
  world_.Frame(0.5f);
  EXPECT_NEAR(model.GetTransform().EulerAngles().y, 90.0f, 0.5f);
}

}  // namespace
