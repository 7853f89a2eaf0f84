/*
 * Passes walking velocity to the rigid body, leaving kinematic bodies alone, and freezes rotation
 * when enabled.
 */
#include "engine/motion/WalkerMover.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

namespace pc {

RigidBody* WalkerMover::Body() const { return GetComponent<RigidBody>(); }

void WalkerMover::Move(Vec3 velocity) {
  RigidBody* body = Body();
  if (body == nullptr || body->isKinematic) return;
  body->SetVelocity(velocity);
  // The given velocity already includes the walker's gravity; world gravity would add to it.
  body->SkipGravityThisStep();
}

void WalkerMover::Stop() {
  RigidBody* body = Body();
  if (body == nullptr || body->isKinematic) return;
  const Vec3 v = body->Velocity();
  // Vertical speed is kept so a fall continues.
  body->SetVelocity(Vec3(0.0f, v.y, 0.0f));
}

void WalkerMover::OnEnabled() {
  if (RigidBody* body = Body()) body->freezeRotation = true;
}

}  // namespace pc
