/*
 * Builds a player from a JSON template, checks that the values reach its components, then runs it
 * for half a second. The registry is filled before the template is loaded, and physics is
 * installed in the world before the player is instantiated.
 */
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/motion/DirectionSource.h"
#include "engine/motion/MotionComponents.h"
#include "engine/motion/TurnToWalkDirection.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerInput.h"
#include "engine/motion/WalkerMover.h"
#include "support/PhysicsFixture.h"

namespace {

class Pad : public pc::Component, public pc::DirectionSource {
 public:
  pc::Vec2 Direction() const override { return {0.0f, 0.5f}; }
};

// The player as a level template would describe it, read through the registered fields.
TEST(PhysicsComponentsTest, PlayerTemplateBindsEveryFieldAndClimbIsStateFive) {
  pc::ComponentRegistry registry;
  pc::RegisterPhysicsComponents(registry);
  pc::RegisterMotionComponents(registry);
  // The two calls above register the engine's components; this test's own type needs its own entry
  // for the template's "Pad" to resolve.
  registry.Register<Pad>("Pad");
  pc::ContentLibrary content("/nonexistent", registry);
  // "joystick" and "model" refer to objects by name, and both are children listed further down, so
  // references must also resolve to objects that come later in the template.
  content.AddTemplateJson(
      "Player",
      {{"name", "Player"},
       {"components",
        {{{"type", "RigidBody"},
          {"mass", 2.0},
          {"isKinematic", false},
          {"useGravity", false},
          {"drag", 0.5},
          {"freezeRotation", true}},
         {{"type", "CapsuleCollider"},
          {"center", {0, 1, 0}},
          {"radius", 0.4},
          {"height", 1.8},
          {"isTrigger", false}},
         {{"type", "WalkerInput"}, {"deadZone", 0.3}, {"joystick", "Pad"}},
         {{"type", "WalkerMover"}},
         {{"type", "Walker"},
          {"walkSpeed", 6.0},
          {"gravity", 0.0},
          {"slideGravity", 0.0},
          {"slopeLimit", 40.0},
          {"jumpSpeed", 7.0},
          {"groundCheckDistance", 0.2},
          {"currentControllerState", 5},
          {"cameraRelative", true}},
         {{"type", "TurnToWalkDirection"}, {"model", "ModelRoot"}, {"turnSpeed", 360.0}}}},
       {"children",
        {{{"name", "ModelRoot"}},
         {{"name", "Pad"}, {"components", {{{"type", "Pad"}}}}},
         {{"name", "Net"},
          {"components",
           {{{"type", "BoxCollider"},
             {"isTrigger", true},
             {"size", {2, 3, 4}},
             {"center", {0, 1, 0}}},
            {{"type", "SphereCollider"}, {"radius", 0.25}, {"enabled", false}}}}}}}});
  auto tmpl = content.LoadTemplate("Player");
  ASSERT_NE(tmpl, nullptr);
  // The world receives a pointer to the library, which is declared earlier and so is destroyed
  // after it.
  pc::World world({.content = &content});
  pc::InstallPhysics(world);
  pc::SceneObject* player = world.Instantiate(*tmpl);
  ASSERT_NE(player, nullptr);

  auto* body = player->GetComponent<pc::RigidBody>();
  EXPECT_EQ(body->mass, 2.0f);
  EXPECT_FALSE(body->useGravity);
  EXPECT_EQ(body->drag, 0.5f);
  EXPECT_TRUE(body->freezeRotation);
  auto* capsule = player->GetComponent<pc::CapsuleCollider>();
  EXPECT_EQ(capsule->Center(), pc::Vec3(0, 1, 0));
  // A capsule left alone has radius 0.5 and height 2, so 0.4 and 1.8 can only come from the
  // template.
  EXPECT_EQ(capsule->Radius(), 0.4f);
  EXPECT_EQ(capsule->Height(), 1.8f);
  auto* input = player->GetComponent<pc::WalkerInput>();
  EXPECT_EQ(input->deadZone, 0.3f);
  // Shows that the joystick reference was bound: no direction was set by code, so the fallback
  // would give zero. The pad's 0.5 is above the 0.3 dead zone and passes unchanged.
  EXPECT_EQ(input->Axes(), pc::Vec2(0.0f, 0.5f));
  auto* walker = player->GetComponent<pc::Walker>();
  EXPECT_EQ(walker->walkSpeed, 6.0f);
  EXPECT_EQ(walker->slopeLimit, 40.0f);
  EXPECT_EQ(walker->jumpSpeed, 7.0f);
  EXPECT_EQ(walker->groundCheckDistance, 0.2f);
  // Templates store the state as a number, so renumbering the enum would change what existing
  // templates mean.
  EXPECT_EQ(walker->currentControllerState, pc::ControllerState::Climb);
  auto* turn = player->GetComponent<pc::TurnToWalkDirection>();
  // The reference must point at this instance's own child, hence the comparison of addresses.
  EXPECT_EQ(turn->model.Get(), player->GetTransform().Find("ModelRoot"));
  EXPECT_EQ(turn->turnSpeed, 360.0f);
  pc::SceneObject& net = player->GetTransform().Find("Net")->Object();
  auto* box = net.GetComponent<pc::BoxCollider>();
  EXPECT_TRUE(box->IsTrigger());
  EXPECT_EQ(box->Size(), pc::Vec3(2, 3, 4));
  EXPECT_FALSE(net.GetComponent<pc::SphereCollider>()->Enabled());

  // Climbing from the start: the stick is ignored, the player rises at 4 units per second
  // (less the 1 % per step that its drag takes).
  for (int i = 0; i < 25; ++i) world.Frame(pc::World::kPhysicsStep);
  // 25 steps of 0.02 s at 4 units per second give 2.0; less 1 % that is about 1.98, inside the
  // tolerance.
  EXPECT_NEAR(player->GetTransform().Position().y, 2.0f, 0.05f);
  // If the stick counted, 0.5 of walk speed 6 for half a second would bring z to about 1.5.
  EXPECT_NEAR(player->GetTransform().Position().z, 0.0f, 1e-3f);
}

}  // namespace
