#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace pc {

class Collider;
class RigidBody;

namespace physics_detail {
struct ContactReport;
struct PhysicsState;
}  // namespace physics_detail

// What a ray or a swept sphere met first.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

// The physics scene (Bullet). Each fixed step it brings the bodies of kinematic bodies, the
// colliders they carry and every standing collider that was moved, resized or changed since
// the last step to their transforms, simulates 0.02 s, writes the poses of dynamic bodies back
// to their transforms, and then reports trigger contacts to every component on both objects,
// in the order the colliders joined the physics. A standing collider that did not change costs
// nothing per step: its setters tell the physics when its size, centre or trigger flag change,
// and its transform when it or a parent moves or changes parent or layer.
//
// A trigger contact exists between a trigger collider and another collider when at least one
// of the two objects has a rigid body, both colliders are enabled, both objects are active
// and their layers collide. It begins on the first step of an overlap, persists on every later
// step and ends on the first step without it. Disabling a collider, deactivating or destroying
// its object ends its contacts without a report.
class PhysicsSystem : public EngineSystem, private Transform::Watcher {
 public:
  static constexpr int kLayerCount = 32;

  // Adds the colliders and rigid bodies already live in `world`.
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // --- settings
  // Acceleration of dynamic bodies that use gravity (world units per second squared).
  void SetGravity(Vec3 gravity);
  Vec3 Gravity() const { return gravity_; }
  // Whether colliders on layers `a` and `b` meet (solid contact and trigger contacts); all
  // pairs meet by default. Pairs already touching keep touching until they part.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  // Queries find trigger colliders too unless this is switched off.
  bool queriesHitTriggers = true;

  // --- queries (see the colliders as they stand now)
  // Enabled colliders on the mask's layers that overlap the ball, in the order they joined the
  // physics. A radius of 0 finds those that contain the centre.
  std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, uint32_t layerMask = ~0u);
  // The first collider along the ray within maxDistance; `dir` need not be unit length.
  bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit* hit, uint32_t layerMask = ~0u);
  // A ball of `radius` swept along `dir`: the first solid collider it meets, ignoring those of
  // `ignore` (the caster's own object, with the colliders that ride on its rigid body).
  // Triggers never stop it.
  bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, RaycastHit* hit,
                  uint32_t layerMask = ~0u, const SceneObject* ignore = nullptr);

  // --- contacts, for inspection
  int ContactCount() const;
  bool HasContact(const Collider& a, const Collider& b) const;

  // --- engine hooks
  void OnPhysicsSimulate(World& world, float dt) override;
  void OnObjectDeleted(SceneObject& object) override;

  // Called by colliders and rigid bodies as they come and go.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  // One of the collider's own fields (size, centre, trigger flag) was written.
  void ColliderChanged(Collider& collider);
  void BodyChanged(RigidBody& body);
  void BodyRemoved(RigidBody& body);

 private:
  using ContactReport = physics_detail::ContactReport;

  // A rigid body or collider came or went: the colliders of the object and below it may
  // change role at the next sync.
  void MarkSubtreeDirty(const SceneObject& object);
  // A collider's object (or a parent) moved, or its layer changed: its entries are checked
  // in full at the next sync.
  void OnWatchedChange(Transform& t) override;
  void ReportContacts();
  // A report is still due while both colliders are in the physics as the entries it was made
  // for: a handler may have disabled, deactivated or re-enabled either of them.
  static bool StillDue(const ContactReport& report);
  void Deliver(ContactReport report);

  World* world_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, kLayerCount> layerMasks_{};
  std::unique_ptr<physics_detail::PhysicsState> state_;
};

}  // namespace pc
