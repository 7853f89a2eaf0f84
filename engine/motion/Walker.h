#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace pc {

class CapsuleCollider;
class RigidBody;
class WalkerInput;
class WalkerMover;

// Content names the states by number; Climb is 5.
enum class ControllerState : uint8_t {
  Grounded = 0,
  Sliding,
  Falling,
  Rising,
  Jumping,
  Climb = 5,
};

// The movement controller: a rigid-body walker. Each physics step it reads its WalkerInput,
// turns the axes into a walking direction (relative to the main camera's heading, or the
// world's axes), senses the ground by sweeping a ball below its capsule, settles its state and
// hands a velocity to its WalkerMover. It integrates its own gravity: `gravity` while in the
// air, `slideGravity` along slopes steeper than `slopeLimit`.
//
// Climb is set and cleared only by the game. While it is set the walker never changes state by
// itself, still lets go of lost ground, ignores the input direction when steering relative to
// the camera, and adds a rise of kClimbSpeed along world up to the velocity it hands over.
class Walker : public Component {
 public:
  static constexpr float kClimbSpeed = 4.0f;  // units per second, world up

  float walkSpeed = 5.0f;            // units per second at full deflection
  float gravity = 30.0f;             // units per second squared, in the air
  float slideGravity = 5.0f;         // units per second squared, down a too-steep slope
  float slopeLimit = 45.0f;          // degrees; steeper ground slides
  float jumpSpeed = 8.0f;            // units per second, upwards, when the jump key is pressed
  float groundCheckDistance = 0.1f;  // how far below the capsule still counts as standing
  ControllerState currentControllerState = ControllerState::Grounded;
  bool cameraRelative = true;

  Walker() { UseHooks(kPhysicsStepHook); }

  // The world-space direction it walks in this step (length 0..1, horizontal).
  Vec3 WalkDirection() const { return walkDirection_; }
  bool IsGrounded() const { return grounded_; }
  Vec3 GroundNormal() const { return groundNormal_; }
  // The velocity last handed to the mover.
  Vec3 DesiredVelocity() const { return desiredVelocity_; }

 protected:
  // Input, mover, rigid body and capsule of the own object are looked up here.
  void OnStarted() override;
  // Before the simulation of each step.
  void OnPhysicsStep() override;
  // Steering stops with the controller; the body keeps falling under the world's gravity.
  void OnDisabled() override;

 private:
  Vec3 SteeringDirection(Vec2 axes) const;
  void SenseGround();
  void SettleState(bool jump, float bodyVy);
  Vec3 StepVelocity(float dt, float bodyVy);
  void LoseGround();
  void Lookup();

  Ref<WalkerInput> input_;
  Ref<WalkerMover> mover_;
  Ref<RigidBody> body_;
  Ref<CapsuleCollider> capsule_;
  bool warnedMissing_ = false;

  Vec3 walkDirection_{0.0f};
  Vec3 desiredVelocity_{0.0f};
  bool grounded_ = false;
  Vec3 groundNormal_{kUp};
  float groundGap_ = 0.0f;   // how far the capsule floats above the sensed ground
  float slideSpeed_ = 0.0f;  // gathered down the current slope
  bool jumpStarted_ = false;
  bool climbedLastStep_ = false;
  float climbBase_ = 0.0f;  // vertical speed under the climb's rise
};

}  // namespace pc
