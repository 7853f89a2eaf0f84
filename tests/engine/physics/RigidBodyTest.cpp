#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "support/PhysicsFixture.h"

namespace {

class RigidBodyTest : public pctest::PhysicsFixture {
 protected:
  pc::RigidBody& BodyOf(pc::Collider& c) { return *c.GetAttachedRigidBody(); }
  pc::Vec3 Pos(pc::Component& c) { return c.GetTransform().Position(); }
};

TEST_F(RigidBodyTest, FallsUnderGravityAndWritesItsPoseBack) {
  pc::SphereCollider& ball = Ball("Ball", {0, 10, 0}, true);
  Steps(50);
  // Semi-implicit steps: v after n steps is n g dt, the drop g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(BodyOf(ball).Velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(Pos(ball).y, 10.0f - 9.81f * kStep * kStep * 50 * 51 / 2, 1e-3f);
  EXPECT_FLOAT_EQ(Pos(ball).x, 0.0f);
}

TEST_F(RigidBodyTest, ComesToRestOnAGroundBoxAndIsStoppedByAWall) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Box("Wall", {3, 1, 0}, {1, 4, 4});
  pc::SphereCollider& ball = Ball("Ball", {0, 2, 0}, true);
  Steps(100);
  EXPECT_NEAR(Pos(ball).y, 0.5f, 0.05f);
  BodyOf(ball).SetVelocity({8, 0, 0});
  Steps(50);
  EXPECT_LT(Pos(ball).x, 2.5f + 0.05f);  // the wall's face at 2.5 minus the radius
  EXPECT_GT(Pos(ball).x, 1.5f);
}

TEST_F(RigidBodyTest, SettingThePositionTeleportsTheBodyAndKeepsItsVelocity) {
  pc::SphereCollider& ball = Ball("Ball", {0, 0, 0});
  BodyOf(ball).SetVelocity({1, 0, 0});
  Steps(1);
  ball.GetTransform().SetPosition({0, 0, 50});
  Steps(1);
  EXPECT_NEAR(Pos(ball).x, kStep, 1e-4f);  // one step on from where it was put
  EXPECT_NEAR(Pos(ball).z, 50.0f, 1e-4f);
  EXPECT_NEAR(BodyOf(ball).Velocity().x, 1.0f, 1e-4f);
}

TEST_F(RigidBodyTest, TeleportingAChildBodyThroughItsParentMovesIt) {
  pc::SceneObject& parent = Object("Parent", {0, 0, 0});
  pc::SphereCollider& ball = Ball("Ball", {1, 0, 0});
  ball.GetTransform().SetParent(&parent.GetTransform());
  Steps(1);
  parent.GetTransform().SetPosition({0, 7, 0});
  Steps(1);
  EXPECT_NEAR(Pos(ball).y, 7.0f, 1e-4f);
  EXPECT_NEAR(Pos(ball).x, 1.0f, 1e-4f);
}

TEST_F(RigidBodyTest, KinematicBodyFollowsItsTransformAndIgnoresGravityAndForces) {
  pc::SphereCollider& ball = Ball("Ball", {0, 0, 0}, true);
  BodyOf(ball).isKinematic = true;
  BodyOf(ball).AddForce({100, 0, 0});
  Steps(5);
  EXPECT_EQ(Pos(ball), pc::Vec3(0.0f));
  ball.GetTransform().SetPosition({1, 0, 0});
  Steps(1);
  EXPECT_EQ(Pos(ball), pc::Vec3(1, 0, 0));
  BodyOf(ball).isKinematic = false;  // falls from where the transform put it
  Steps(10);
  EXPECT_LT(Pos(ball).y, -0.1f);
  EXPECT_NEAR(Pos(ball).x, 1.0f, 1e-4f);
}

// One step of an explosion force on a resting ball of mass 2: Δv = F dt / m along the line
// from the centre to the ball, F = force (1 - d / radius), nothing beyond the radius.
struct ExplosionCase {
  const char* name;
  float force;
  float radius;
  pc::Vec3 ballAt;
  float upwards;
  pc::ForceMode mode;
  pc::Vec3 expectedVelocity;
};

class ExplosionTest : public RigidBodyTest, public testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, ActsAlongTheLineWeakeningWithDistance) {
  const ExplosionCase& c = GetParam();
  pc::SphereCollider& ball = Ball("Ball", c.ballAt);
  BodyOf(ball).mass = 2.0f;
  BodyOf(ball).AddExplosionForce(c.force, {0, 0, 0}, c.radius, c.upwards, c.mode);
  Steps(1);
  const pc::Vec3 v = BodyOf(ball).Velocity();
  EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-4f);
  EXPECT_NEAR(v.y, c.expectedVelocity.y, 1e-4f);
  EXPECT_NEAR(v.z, c.expectedVelocity.z, 1e-4f);
}

constexpr float kDt = pc::World::kPhysicsStep;
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplosionTest,
    testing::Values(
        // A magnet: negative strength pulls towards the centre, 10 (1 - 3/5) = 4 newtons.
        ExplosionCase{
            "NegativePulls", -10, 5, {3, 0, 0}, 0, pc::ForceMode::Force, {-4 * kDt / 2, 0, 0}},
        ExplosionCase{
            "PositivePushes", 10, 5, {0, 0, -3}, 0, pc::ForceMode::Force, {0, 0, -4 * kDt / 2}},
        ExplosionCase{
            "BeyondRadiusNothing", -10, 5, {5.5f, 0, 0}, 0, pc::ForceMode::Force, {0, 0, 0}},
        ExplosionCase{"RadiusZeroFullStrength",
                      -10,
                      0,
                      {30, 0, 0},
                      0,
                      pc::ForceMode::Force,
                      {-10 * kDt / 2, 0, 0}},
        ExplosionCase{
            "ImpulseIgnoresTheStep", 10, 5, {0, 4, 0}, 0, pc::ForceMode::Impulse, {0, 2 / 2.0f, 0}},
        // Centre lowered by 3 for the direction: the line to (4, 0, 0) from (0, -3, 0).
        ExplosionCase{
            "UpwardsModifierLifts", 25, 5, {4, 0, 0}, 3, pc::ForceMode::VelocityChange, {4, 3, 0}}),
    [](const testing::TestParamInfo<ExplosionCase>& instance) {
      return std::string(instance.param.name);
    });

TEST_F(RigidBodyTest, DragSlowsTheBodyExponentially) {
  pc::SphereCollider& ball = Ball("Ball", {0, 0, 0});
  BodyOf(ball).drag = 2.0f;
  BodyOf(ball).SetVelocity({10, 0, 0});
  Steps(50);
  EXPECT_NEAR(BodyOf(ball).Velocity().x, 10.0f * std::exp(-2.0f), 0.05f);
}

TEST_F(RigidBodyTest, SleepingBodyStaysUntilWoken) {
  pc::SphereCollider& ball = Ball("Ball", {0, 5, 0}, true);
  Steps(5);
  BodyOf(ball).Sleep();
  EXPECT_TRUE(BodyOf(ball).IsSleeping());
  const float y = Pos(ball).y;
  Steps(20);
  EXPECT_TRUE(BodyOf(ball).IsSleeping());
  EXPECT_FLOAT_EQ(Pos(ball).y, y);
  EXPECT_EQ(BodyOf(ball).Velocity(), pc::Vec3(0.0f));
  BodyOf(ball).WakeUp();
  EXPECT_FALSE(BodyOf(ball).IsSleeping());
  Steps(5);
  EXPECT_LT(Pos(ball).y, y);
}

TEST_F(RigidBodyTest, FreezeRotationKeepsTheObjectUpright) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  pc::BoxCollider& crate = Box("Crate", {0, 0.6f, 0}, pc::Vec3(1.0f));
  auto& body = crate.Object().AddComponent<pc::RigidBody>();
  body.freezeRotation = true;
  body.AddForce({0, 0, 400}, pc::ForceMode::Force);  // a shove well above the floor's grip
  Steps(30);
  EXPECT_GT(Pos(crate).z, 0.1f);
  EXPECT_NEAR(glm::dot(crate.GetTransform().Rotation(), pc::Quat(1, 0, 0, 0)), 1.0f, 1e-5f);
}

TEST_F(RigidBodyTest, DisabledBodyLeavesItsColliderStaticAndBadMassFallsBackWithAWarning) {
  pc::SphereCollider& ball = Ball("Ball", {0, 5, 0}, true);
  BodyOf(ball).SetEnabled(false);
  Steps(10);
  EXPECT_FLOAT_EQ(Pos(ball).y, 5.0f);
  pc::LogCapture log;
  BodyOf(ball).mass = 0.0f;
  BodyOf(ball).SetEnabled(true);
  Steps(10);
  EXPECT_LT(Pos(ball).y, 5.0f);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "RigidBody on \"Ball\": mass must be above 0; using 1");
}

// A character's children (a net, a pocket) may carry colliders: they ride with the body, never
// push it, and their triggers meet static triggers as the body's own would.
TEST_F(RigidBodyTest, ChildCollidersRideWithTheirBodyAndNeverHitIt) {
  pc::SphereCollider& ball = Ball("Ball", {0, 0, 0});
  pc::SceneObject& net = world_.CreateObject("Net", &ball.Object());
  net.AddComponent<pc::BoxCollider>().SetSize(pc::Vec3(0.8f));  // inside the ball
  pc::SceneObject& pocket = world_.CreateObject("Pocket", &ball.Object());
  pocket.GetTransform().SetLocalPosition({0, 0, -2});
  pocket.AddComponent<pc::BoxCollider>().SetSize(pc::Vec3(0.5f));
  Box("Post", {2, 0, -2}, pc::Vec3(1.0f));  // in the pocket's way only
  pc::SceneObject& hook = world_.CreateObject("Hook", &ball.Object());
  hook.GetTransform().SetLocalPosition({0, 0, 2});
  auto& hookTrigger = hook.AddComponent<pc::SphereCollider>();
  hookTrigger.SetIsTrigger(true);
  pc::BoxCollider& area = Box("Area", {4, 0, 2}, pc::Vec3(1.0f), true);
  EXPECT_EQ(hookTrigger.GetAttachedRigidBody(), ball.GetAttachedRigidBody());
  Steps(5);
  EXPECT_EQ(BodyOf(ball).Velocity(), pc::Vec3(0.0f));
  EXPECT_EQ(Pos(ball), pc::Vec3(0.0f));
  BodyOf(ball).SetVelocity({10, 0, 0});
  Steps(20);  // 4 units: the hook is in the area now
  EXPECT_NEAR(Pos(ball).x, 4.0f, 1e-3f);
  // Only the body's own collider is simulated; the others keep their places on it.
  EXPECT_NEAR(glm::distance(pocket.GetTransform().Position(), pc::Vec3(4, 0, -2)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(net.GetTransform().Position(), Pos(ball)), 0.0f, 1e-3f);
  EXPECT_TRUE(physics_->HasContact(area, hookTrigger));
  EXPECT_FALSE(physics_->HasContact(area, ball));
}

}  // namespace

// A body's shape is the first enabled solid collider on its object. When that changes (a
// trigger before it turns solid, the shape is switched off or back on), the body takes its new
// shape at the next step: one body, resting on the ground by the new shape's size.
struct ShapeChangeCase {
  const char* name;
  std::function<void(pc::BoxCollider& first, pc::SphereCollider& second)> change;
  float restHeight;  // of the object's centre on the ground
};

class BodyShapeChangeTest : public RigidBodyTest,
                            public testing::WithParamInterface<ShapeChangeCase> {};

TEST_P(BodyShapeChangeTest, TheNewFirstSolidColliderIsTheBodysOnlyShape) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  pc::SceneObject& o = Object("Crate", {0, 3, 0});
  auto& box = o.AddComponent<pc::BoxCollider>();  // listed first
  box.SetSize(pc::Vec3(2.0f));
  box.SetIsTrigger(true);
  auto& ball = o.AddComponent<pc::SphereCollider>();  // radius 0.5: the shape for now
  o.AddComponent<pc::RigidBody>().useGravity = true;
  Steps(100);
  ASSERT_NEAR(Pos(ball).y, 0.5f, 0.05f);
  GetParam().change(box, ball);
  o.GetTransform().SetPosition({0, 3, 0});
  Steps(150);
  EXPECT_NEAR(Pos(ball).y, GetParam().restHeight, 0.05f);
  EXPECT_NEAR(Pos(ball).x, 0.0f, 0.05f);
  EXPECT_NEAR(Pos(ball).z, 0.0f, 0.05f);
  EXPECT_NEAR(glm::length(BodyOf(ball).Velocity()), 0.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BodyShapeChangeTest,
    testing::Values(ShapeChangeCase{"TriggerBeforeItTurnsSolid",
                                    [](pc::BoxCollider& box, pc::SphereCollider&) {
                                      box.SetIsTrigger(false);
                                    },
                                    1.0f},
                    ShapeChangeCase{"ShapeAndTriggerSwapTheirParts",
                                    [](pc::BoxCollider& box, pc::SphereCollider& ball) {
                                      ball.SetIsTrigger(true);
                                      box.SetIsTrigger(false);
                                    },
                                    1.0f},
                    ShapeChangeCase{"SolidBeforeTheShapeSwitchedOn",
                                    [](pc::BoxCollider& box, pc::SphereCollider&) {
                                      box.SetEnabled(false);
                                      box.SetIsTrigger(false);
                                      box.SetEnabled(true);
                                    },
                                    1.0f}),
    [](const testing::TestParamInfo<ShapeChangeCase>& instance) { return instance.param.name; });
