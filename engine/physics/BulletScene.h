#pragma once

// Inside of the physics module: the Bullet world and one Bullet object per live collider.
// Nothing outside engine/physics includes this header.
//
// What a step costs follows what moves. Colliders with a rigid body (the body's shape and the
// colliders riding on it) are brought up to date every step. A standing collider (no rigid
// body on its object or above it) keeps a stamp of what its Bullet object was made from: its
// own fields, its object's layer and the local poses along its parent chain. Its setters tell
// the physics when its own fields change, its transform when it or a parent moves, changes
// parent or layer (Transform::Watcher); either queues the entry. A sync looks only at queued
// entries and checks their stamp in full; the others cost nothing. Only when the stamp no
// longer holds is its world pose or shape worked out and handed to Bullet. Standing triggers live
// in a collision world of their own that the solver never walks; after each step every collider
// with a rigid body looks up the triggers its volume reaches there.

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
struct alignas(64) ColliderEntry {
  enum class Role : uint8_t {
    Static,         // solid, no rigid body: follows its transform
    StaticTrigger,  // trigger, no rigid body: follows its transform
    Body,           // the rigid body's shape: simulated (dynamic) or following (kinematic)
    BodyFollower,   // a trigger or extra solid on a rigid body's object: follows its transform
  };

  // A link of a standing collider's parent chain as it was when last handed to Bullet.
  struct PoseStamp {
    const SceneObject* object = nullptr;  // compared, never followed
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
  };

  // What a sync reads of a queued standing collider comes first, on the entry's first lines.
  Collider* collider = nullptr;
  SceneObject* owner = nullptr;
  std::unique_ptr<btCollisionObject> object;
  bool dirty = true;          // (re)build before the next use
  bool removed = false;       // left the physics; freed at the next sync
  bool listedMoving = false;  // on the scene's list of moving entries
  bool queued = false;        // on the scene's list of entries to check in full at the next sync
  // Standing colliders: the stamp that tells whether anything it was built from changed.
  bool stampedTrigger = false;
  int stampedLayer = 0;
  Vec3 stampedCenter{0.0f};
  Vec3 stampedSize{0.0f};
  PoseStamp self;                    // the owner's local pose
  std::vector<PoseStamp> ancestors;  // each parent up to the root

  uint64_t order = 0;         // joining sequence: reports and query results come in this order
  RigidBody* body = nullptr;  // the live rigid body of the object or a parent, if any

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

  std::unique_ptr<btCollisionShape> shape;  // the object's; Unbuild lets go of both
  btCollisionWorld* home = nullptr;         // the world the object was added to

  bool IsDynamic() const { return role == Role::Body && !kinematic; }
  // Without a rigid body: only a change of its own fields or its chain moves it.
  bool IsStanding() const { return body == nullptr; }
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
  // Takes the entry's Bullet object away at once; the entry itself goes at the next sync.
  void Remove(ColliderEntry& entry);
  // The body is going away: nothing may touch it after this call.
  void DropBody(const RigidBody& body);
  // Something it was built from may have changed (its transform said so, or a body came or
  // went): checked in full at the next sync.
  void Queue(ColliderEntry& entry) {
    if (entry.queued) return;
    entry.queued = true;
    queued_.push_back(&entry);
  }
  // Rebuilt at the next sync.
  void MarkDirty(ColliderEntry& entry) {
    entry.dirty = true;
    Queue(entry);
  }
  // Every entry still in the physics.
  template <class F>
  void ForEachEntry(F&& f) const {
    for (const auto& e : entries_) {
      if (!e->removed) f(*e);
    }
  }

  // --- stepping
  // Builds what is dirty and brings followers, moved standing colliders and teleported bodies
  // to their transforms.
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
  enum class StampCheck : uint8_t { Holds, Moved, Reparented };

  void Build(ColliderEntry& e);
  void Unbuild(ColliderEntry& e);
  bool NeedsRebuild(const ColliderEntry& e) const;
  void Bring(ColliderEntry& e);
  void FollowTransform(ColliderEntry& e);
  void CheckTeleport(ColliderEntry& e);
  void PrepareBody(ColliderEntry& e, Vec3 gravity);
  void ReadBackBody(ColliderEntry& e);
  static void Stamp(ColliderEntry& e);
  static StampCheck CheckStamp(const ColliderEntry& e);
  // Frees removed entries and lists the moving ones in joining order.
  void SortEntries();
  void AddStandingTriggerOverlaps(ColliderEntry& moving, std::vector<OverlapPair>& out);

  const PhysicsSystem* settings_;
  uint64_t nextOrder_ = 1;
  std::vector<std::unique_ptr<ColliderEntry>> entries_;  // in joining order
  // The entries with a rigid body, in joining order; sorted again only when an entry goes or
  // changes kind. Standing entries are on no list: only the queue reaches them.
  std::vector<ColliderEntry*> moving_;
  bool sorted_ = true;
  std::vector<ColliderEntry*> queued_;          // see Queue; emptied by every sync
  std::vector<ColliderEntry*> changed_;         // reused by every sync
  std::vector<ColliderEntry*> due_;             // reused by every sync
  std::vector<btBroadphaseProxy*> candidates_;  // reused by the trigger look-ups

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  // Standing triggers only: never stepped, only searched.
  std::unique_ptr<btBroadphaseInterface> triggerBroadphase_;
  std::unique_ptr<btCollisionWorld> triggers_;
};

}  // namespace physics_detail
}  // namespace pc
