/*
 * Connects a collider to the physics of its world: enabling adds it, disabling removes it, and in
 * between its setters pass changes on through physics_.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace pc {

RigidBody* Collider::GetAttachedRigidBody() const {
  return Object().GetComponentInParent<RigidBody>();
}

Vec3 Collider::WorldCenter() const { return GetTransform().TransformPoint(center_); }

void Collider::SetIsTrigger(bool trigger) {
  // Writing the value already held queues no recheck.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  FieldsChanged();
}

void Collider::SetCenter(Vec3 center) {
  if (center == center_) return;
  center_ = center;
  FieldsChanged();
}

void Collider::FieldsChanged() {
  // AddCollider sets physics_ and RemoveCollider clears it, so a write outside that span has
  // nobody to tell.
  if (physics_ != nullptr) physics_->ColliderChanged(*this);
}

void Collider::OnEnabled() {
  if (PhysicsSystem* physics = GetWorld().GetSystem<PhysicsSystem>()) physics->AddCollider(*this);
}

void Collider::OnDisabled() {
  if (PhysicsSystem* physics = GetWorld().GetSystem<PhysicsSystem>()) {
    physics->RemoveCollider(*this);
  }
}

}  // namespace pc
