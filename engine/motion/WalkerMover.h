#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

class RigidBody;

// The ground mover: hands the walker's velocity to the rigid body on its object. The walker
// integrates its own gravity, so a moved body skips the world's gravity for that step; when
// nothing moves it (walker or mover off), the body falls under the world's gravity.
class WalkerMover : public Component {
 public:
  // Sets the body's velocity for the coming step. Does nothing on a kinematic body.
  void Move(Vec3 velocity);
  // Cancels the horizontal part of the body's velocity: steering stops where it is.
  void Stop();
  RigidBody* Body() const;

 protected:
  // Enabled on an active object: a walker never tips over, so the body's rotation is frozen.
  void OnEnabled() override;
  // Disabled or deactivated: the character stops instead of drifting on.
  void OnDisabled() override { Stop(); }
};

}  // namespace pc
