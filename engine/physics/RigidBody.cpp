/*
 * Collects what game code asks of a body between steps. Velocity changes, forces and sleep or wake
 * requests are only noted in fields and flags here, for the physics scene, a friend of the class,
 * to use. Enabling and disabling tell the PhysicsSystem to reconsider the colliders on and below
 * the object.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace pc {

void RigidBody::SetVelocity(Vec3 velocity) {
  if (isKinematic) return;
  velocity_ = velocity;
  velocityChanged_ = true;
  // Setting a zero velocity does not wake a sleeping body.
  if (velocity != Vec3(0.0f)) WakeUp();
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  if (isKinematic || force == Vec3(0.0f)) return;
  // A mass of zero or less counts as 1, which keeps the division below valid. With mass 2 and a
  // force of 10, Acceleration adds 20 to the pending force and Impulse adds 5 to the velocity.
  const float m = mass > 0.0f ? mass : 1.0f;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      pendingForce_ += force * m;
      break;
    case ForceMode::Impulse:
      velocity_ += force / m;
      velocityChanged_ = true;
      break;
    case ForceMode::VelocityChange:
      velocity_ += force;
      velocityChanged_ = true;
      break;
  }
  WakeUp();
}

void RigidBody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  const Vec3 body = CenterOfMass();
  const float distance = glm::length(body - center);
  if (radius > 0.0f && distance > radius) return;
  // Strength uses the distance to the real centre, direction the lowered one. Force 100, radius
  // 10, body 4 to the side, modifier 3: falloff 0.6, direction (0.8, 0.6), push (48, 36).
  const Vec3 from = center - kUp * upwardsModifier;
  const Vec3 line = body - from;
  const float length = glm::length(line);
  if (length < 1e-6f) return;  // at the very centre there is no direction to push along
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  AddForce(line / length * (force * falloff), mode);
}

Vec3 RigidBody::CenterOfMass() const {
  for (Collider* c : Object().GetComponents<Collider>()) {
    if (!c->IsTrigger() && c->IsActiveAndEnabled()) return c->WorldCenter();
  }
  return GetTransform().Position();
}

// Sleep and WakeUp clear each other's request, so the later call wins; a force added after Sleep
// wakes the body again.
void RigidBody::Sleep() {
  sleeping_ = true;
  sleepRequested_ = true;
  wakeRequested_ = false;
  velocity_ = Vec3(0.0f);
  velocityChanged_ = true;
  pendingForce_ = Vec3(0.0f);
}

void RigidBody::WakeUp() {
  sleeping_ = false;
  sleepRequested_ = false;
  wakeRequested_ = true;
}

void RigidBody::OnEnabled() {
  if (PhysicsSystem* physics = GetWorld().GetSystem<PhysicsSystem>()) physics->BodyChanged(*this);
}

void RigidBody::OnDisabled() {
  if (PhysicsSystem* physics = GetWorld().GetSystem<PhysicsSystem>()) physics->BodyRemoved(*this);
}

}  // namespace pc
