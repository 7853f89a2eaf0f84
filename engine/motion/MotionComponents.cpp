/*
 * Binds the motion components and their tunable fields to the names content uses, through member
 * pointers. Each Field call belongs to the Register call that begins its chain. Content depends on
 * the strings, so a C++ member can be renamed freely while its string stays the same.
 */
#include "engine/motion/MotionComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/motion/TurnToWalkDirection.h"
#include "engine/motion/TurnTowardsPoint.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerInput.h"
#include "engine/motion/WalkerMover.h"

namespace pc {

void RegisterMotionComponents(ComponentRegistry& r) {
  // Content can start a walker in Climb through currentControllerState; the walker does not leave
  // that state by itself.
  r.Register<Walker>("Walker")
      .Field("walkSpeed", &Walker::walkSpeed)
      .Field("gravity", &Walker::gravity)
      .Field("slideGravity", &Walker::slideGravity)
      .Field("slopeLimit", &Walker::slopeLimit)
      .Field("jumpSpeed", &Walker::jumpSpeed)
      .Field("groundCheckDistance", &Walker::groundCheckDistance)
      .Field("currentControllerState", &Walker::currentControllerState)
      .Field("cameraRelative", &Walker::cameraRelative);
  r.Register<WalkerInput>("WalkerInput")
      .Field("deadZone", &WalkerInput::deadZone)
      .Field("joystick", &WalkerInput::joystick);
  r.Register<WalkerMover>("WalkerMover");
  r.Register<TurnToWalkDirection>("TurnToWalkDirection")
      .Field("model", &TurnToWalkDirection::model)
      .Field("turnSpeed", &TurnToWalkDirection::turnSpeed);
  r.Register<TurnTowardsPoint>("TurnTowardsPoint").Field("point", &TurnTowardsPoint::point);
}

}  // namespace pc
