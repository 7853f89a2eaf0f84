#pragma once

// Inside of the physics module: the Bullet world and one Bullet object per live collider.
// Nothing outside engine/physics includes this header.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace pc {

class PhysicsSystem;
class RigidBody;
class SceneObject;
struct RaycastHit;

namespace physics_detail {

// One live collider and the Bullet object that stands for it. A solid collider on an object
// with a live rigid body is that body's btRigidBody; every other collider is a plain
// collision object that follows its transform.
struct ColliderEntry {
  enum class Role : uint8_t {
    Static,         // solid, no rigid body: follows its transform
    StaticTrigger,  // trigger, no rigid body: follows its transform
    Body,           // the rigid body's shape: simulated (dynamic) or following (kinematic)
    BodyFollower,   // a trigger or extra solid on a rigid body's object: follows its transform
  };

  Collider* collider = nullptr;
  SceneObject* owner = nullptr;
  uint64_t order = 0;         // joining sequence: reports and query results come in this order
  RigidBody* body = nullptr;  // the live rigid body of the object or a parent, if any
  bool dirty = true;          // (re)build before the next use

  // What the Bullet object was built from; a difference means a rebuild.
  Role role = Role::Static;
  ColliderShape builtShape;
  Vec3 builtCenter{0.0f};
  const SceneObject* builtParent = nullptr;
  int layer = 0;
  bool trigger = false;
  bool kinematic = false;
  float builtMass = 0.0f;

  // Followers: the world pose last given to Bullet. Dynamic bodies: the transform pose last
  // written back, so a transform moved by code since then reads as a teleport.
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;

  bool IsDynamic() const { return role == Role::Body && !kinematic; }
  btRigidBody* Rigid() const {
    return role == Role::Body ? btRigidBody::upcast(object.get()) : nullptr;
  }
};

// A pair of entries whose volumes overlap, lower joining order first.
struct OverlapPair {
  ColliderEntry* a = nullptr;
  ColliderEntry* b = nullptr;
};

// Which colliders a query may return.
struct QueryFilter {
  uint32_t layerMask = ~0u;
  bool triggers = true;
  const SceneObject* ignore = nullptr;  // with the colliders that ride on its rigid body
  bool Accepts(const ColliderEntry& e) const;
};

class Scene {
 public:
  explicit Scene(const PhysicsSystem& settings);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- membership
  ColliderEntry& Add(Collider& collider);
  void Remove(ColliderEntry& entry);
  // A rigid body or collider came or went: the colliders of the object and its children may
  // change role at the next sync.
  void MarkObjectDirty(const SceneObject& object);
  // The body is going away: nothing may touch it after this call.
  void DropBody(const RigidBody& body);
  const std::vector<std::unique_ptr<ColliderEntry>>& Entries() const { return entries_; }

  // --- stepping
  // Builds what is dirty and brings followers and teleported bodies to their transforms.
  void Sync();
  // Hands velocities, forces and gravity to the dynamic bodies, steps once, reads them back
  // and writes their poses to the transforms.
  void Step(float dt, Vec3 gravity);
  // Trigger pairs that overlap now, by exact shape test, ordered by joining order.
  void CollectTriggerOverlaps(std::vector<OverlapPair>& out);

  // --- queries (after a Sync)
  void OverlapSphere(Vec3 centre, float radius, const QueryFilter& filter,
                     std::vector<ColliderEntry*>& out);
  bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& filter,
               RaycastHit* hit);
  bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, const QueryFilter& filter,
                  RaycastHit* hit);

 private:
  void Build(ColliderEntry& e);
  void Unbuild(ColliderEntry& e);
  bool NeedsRebuild(const ColliderEntry& e) const;
  void FollowTransform(ColliderEntry& e);
  void CheckTeleport(ColliderEntry& e);
  void PrepareBody(ColliderEntry& e, Vec3 gravity);
  void ReadBackBody(ColliderEntry& e);

  const PhysicsSystem* settings_;
  uint64_t nextOrder_ = 1;
  std::vector<std::unique_ptr<ColliderEntry>> entries_;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
};

}  // namespace physics_detail
}  // namespace pc
