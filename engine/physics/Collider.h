#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

class PhysicsSystem;
class RigidBody;

namespace physics_detail {
struct ColliderEntry;
}

// The solid a collider stands for, in world units (its object's scale applied). Comparing
// two of them tells the physics when a shape must be rebuilt (a ladder's trigger grows).
struct ColliderShape {
  enum class Kind : uint8_t { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  // Box: full size along its local axes. Sphere: (radius, 0, 0). Capsule: (radius, height, 0),
  // upright along the object's Y, height including both caps.
  Vec3 dimensions{1.0f};
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// A volume of the physics scene on its object. Solid colliders block rigid bodies; trigger
// colliders only report contacts. A collider takes part while it is enabled and its object is
// active; it moves with its transform unless a dynamic rigid body on the same object drives it.
//
// Its own fields are kept behind setters: a standing collider costs the physics nothing until
// a setter, its transform or its enabling says it changed.
class Collider : public Component {
 public:
  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // In the object's local space.
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 center);

  // The rigid body on this collider's object or, failing that, on the nearest parent that has
  // one; nullptr if none (then the collider is static). A collider below a body's object moves
  // with that body and never collides with it.
  RigidBody* GetAttachedRigidBody() const;
  // World position of the shape's centre.
  Vec3 WorldCenter() const;
  virtual ColliderShape WorldShape() const = 0;
  // The collider's own size fields as one vector, unscaled (box: size; sphere: radius, 0, 0;
  // capsule: radius, height, 0): part of what the physics keeps of a standing collider, to tell
  // a change that is none (written and put back) from a real one.
  virtual Vec3 SizeFields() const = 0;

 protected:
  // One of the collider's own fields was written: the physics checks it at its next step.
  void FieldsChanged();
  // Enabled on an active object: the physics adds this collider before its next step.
  void OnEnabled() final;
  // Disabled, deactivated or about to be destroyed: leaves the physics at once, and its
  // trigger contacts end without a report.
  void OnDisabled() final;

 private:
  friend class PhysicsSystem;

  using ContactHook = void (Component::*)(Collider&);
  // The contact hooks are protected members of Component; naming them through this class
  // yields member pointers the physics can call on any component of either object.
  static ContactHook BeginHook() { return &Collider::OnContactBegin; }
  static ContactHook PersistHook() { return &Collider::OnContactPersist; }
  static ContactHook EndHook() { return &Collider::OnContactEnd; }

  bool isTrigger_ = false;
  Vec3 center_{0.0f};
  // Set while the collider is in the physics.
  PhysicsSystem* physics_ = nullptr;
  physics_detail::ColliderEntry* entry_ = nullptr;  // owned by the PhysicsSystem
};

}  // namespace pc
