#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

class PhysicsSystem;

namespace physics_detail {
class Scene;
}

// How AddForce's vector is meant: a force in newtons acting over the coming step, an
// acceleration acting over it (mass ignored), an instant impulse, or an instant change of
// velocity (mass ignored).
enum class ForceMode : uint8_t { Force = 0, Acceleration, Impulse, VelocityChange };

// Makes its object's solid collider move under forces (dynamic) or follow its transform and
// push dynamic bodies aside (kinematic). Trigger colliders on an object with a rigid body meet
// static colliders too. The physics uses the first enabled solid collider of the object as
// the body's shape; a rigid body without one is left where it is.
class RigidBody : public Component {
 public:
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  // Share of velocity lost per second, 0 = none (velocity falls as exp(-drag * t)).
  float drag = 0.0f;
  bool freezeRotation = false;

  // --- velocity and forces (ignored while kinematic)
  Vec3 Velocity() const { return velocity_; }
  void SetVelocity(Vec3 velocity);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `center` (a negative force pulls it in) along the line from the
  // centre to the body's centre, at full strength at the centre, weakening linearly to zero at
  // `radius`, nothing beyond it; a radius of 0 gives full strength everywhere.
  // `upwardsModifier` lowers the centre by that much for the direction only, so the push also
  // lifts.
  void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  // World position of the body's centre (its shape's centre, else its object's position).
  Vec3 CenterOfMass() const;

  // --- sleep: a sleeping body does not move until woken (by code, a force or a contact)
  void Sleep();
  void WakeUp();
  bool IsSleeping() const { return sleeping_; }

  // The walker integrates its own gravity: the world's gravity skips this body for the
  // coming step only.
  void SkipGravityThisStep() { skipGravity_ = true; }

 protected:
  // Enabled on an active object: the colliders of the object become this body's.
  void OnEnabled() override;
  // Disabled, deactivated or destroyed: the object's colliders turn static at once.
  void OnDisabled() override;

 private:
  friend class PhysicsSystem;
  friend class physics_detail::Scene;

  Vec3 velocity_{0.0f};
  Vec3 pendingForce_{0.0f};  // newtons, for the coming step
  bool velocityChanged_ = false;
  bool sleeping_ = false;
  bool sleepRequested_ = false;
  bool wakeRequested_ = false;
  bool skipGravity_ = false;
};

}  // namespace pc
