/*
 * Checks which module registers which component types, and that the motion types carry the field
 * names content relies on. Each module registers into a registry of its own, so a type found there
 * can only have come from that module. The motion types must be missing from the physics and UI
 * registries, and the physics types from the motion one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/motion/MotionComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UiModule.h"

namespace {

struct TypeFields {
  const char* type;
  std::vector<std::string> fields;
};

// The movement controller's components and the point turner come from engine/motion with the
// fields content names; the physics registers only its colliders and bodies, the UI none of them.
TEST(MotionComponentsTest, MotionRegistersTheWalkerComponentsAndPhysicsOnlyItsOwn) {
  const std::vector<TypeFields> motion = {
      {"Walker",
       {"walkSpeed", "gravity", "slideGravity", "slopeLimit", "jumpSpeed", "groundCheckDistance",
        "currentControllerState", "cameraRelative"}},
      {"WalkerInput", {"deadZone", "joystick"}},
      {"WalkerMover", {}},
      {"TurnToWalkDirection", {"model", "turnSpeed"}},
      {"TurnTowardsPoint", {"point"}},
  };
  pc::ComponentRegistry physicsOnly;
  pc::RegisterPhysicsComponents(physicsOnly);
  pc::ComponentRegistry uiOnly;
  pc::RegisterUiComponents(uiOnly);
  pc::ComponentRegistry motionOnly;
  pc::RegisterMotionComponents(motionOnly);
  for (const TypeFields& t : motion) {
    EXPECT_EQ(physicsOnly.Find(t.type), nullptr) << t.type;
    EXPECT_EQ(uiOnly.Find(t.type), nullptr) << t.type;
    const pc::ComponentTypeInfo* info = motionOnly.Find(t.type);
    // Stops the test here when the type is missing, since the fields are read through this pointer
    // next.
    ASSERT_NE(info, nullptr) << t.type;
    std::vector<std::string> names;
    for (const pc::FieldInfo& f : info->fields) names.push_back(f.name);
    // Whole lists are compared, so a missing, extra or reordered field fails too. WalkerMover must
    // have none.
    EXPECT_EQ(names, t.fields) << t.type;
  }
  for (const char* own : {"BoxCollider", "CapsuleCollider", "SphereCollider", "RigidBody"}) {
    EXPECT_NE(physicsOnly.Find(own), nullptr) << own;
    EXPECT_EQ(motionOnly.Find(own), nullptr) << own;
  }
}

}  // namespace
