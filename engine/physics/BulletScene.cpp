#include "engine/physics/BulletScene.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace pc::physics_detail {
namespace {

// Who may meet whom in the broadphase. Every contact needs a rigid body on one side, so the
// two static groups never meet each other (standing triggers are not even in the same world).
constexpr int kStaticGroup = 1 << 0;
constexpr int kStaticTriggerGroup = 1 << 1;
constexpr int kBodyGroup = 1 << 2;
constexpr int kBodyFollowerGroup = 1 << 3;
constexpr int kMovingGroups = kBodyGroup | kBodyFollowerGroup;
constexpr int kAllGroups = kStaticGroup | kStaticTriggerGroup | kMovingGroups;

// Bullet's box margin, shrunk on thin boxes so they keep their size.
constexpr float kBoxMargin = 0.04f;
// Shapes of zero size (an object scaled to nothing) still need a valid Bullet shape.
constexpr float kMinExtent = 1e-4f;
// Two shapes overlap when Bullet finds them interpenetrating; faces that only touch do not.
constexpr float kOverlapDistance = 0.0f;
// Rays "without end" stop here, far beyond any island.
constexpr float kMaxQueryDistance = 1e5f;
// Spin slows a little, as it would in air; linear drag is the body's own.
constexpr float kAngularDrag = 0.05f;

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat ToQuat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Bullet's damping d keeps (1 - d)^t of the velocity after t seconds; drag keeps exp(-drag t).
float DampingFromDrag(float drag) { return 1.0f - std::exp(-std::max(drag, 0.0f)); }

ColliderEntry* EntryOf(const btCollisionObject* o) {
  return o != nullptr ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
}
ColliderEntry* EntryOf(const btBroadphaseProxy* p) {
  return p != nullptr ? EntryOf(static_cast<const btCollisionObject*>(p->m_clientObject)) : nullptr;
}

// Layer rules and "never with itself" on top of the group masks.
class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsSystem& settings) : settings_(&settings) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
      return false;
    }
    const ColliderEntry* a = EntryOf(p0);
    const ColliderEntry* b = EntryOf(p1);
    if (a == nullptr || b == nullptr) return true;
    if (a->owner == b->owner || (a->body != nullptr && a->body == b->body)) return false;
    return settings_->LayersCollide(a->layer, b->layer);
  }

 private:
  const PhysicsSystem* settings_;
};

// Triggers get an exact test of their own after the step, so the solver's narrowphase skips
// them, and pairs of two immovable objects (kinematic against static) need nothing at all.
class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// Whether two objects interpenetrate.
struct OverlapProbe final : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < kOverlapDistance) hit = true;
    return 0;
  }
};

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  OverlapCollector(const QueryFilter& f, const btCollisionObject& probe,
                   std::vector<ColliderEntry*>& found)
      : filter(&f), self(&probe), out(&found) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderEntry* e = EntryOf(proxy);
    return e != nullptr && filter->Accepts(*e);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() >= kOverlapDistance) return 0;
    const btCollisionObject* other =
        w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderEntry* e = EntryOf(other);
    if (e != nullptr && std::find(out->begin(), out->end(), e) == out->end()) out->push_back(e);
    return 0;
  }
  const QueryFilter* filter;
  const btCollisionObject* self;
  std::vector<ColliderEntry*>* out;
};

// A Bullet query callback that sees only what the filter accepts.
template <class Callback>
struct Filtered final : Callback {
  template <class... Args>
  explicit Filtered(const QueryFilter& f, Args&&... args)
      : Callback(std::forward<Args>(args)...), filter(&f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ColliderEntry* e = EntryOf(proxy);
    return e != nullptr && filter->Accepts(*e);
  }
  const QueryFilter* filter;
};
using RayProbe = Filtered<btCollisionWorld::ClosestRayResultCallback>;
using SweepProbe = Filtered<btCollisionWorld::ClosestConvexResultCallback>;

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const Vec3 half = glm::max(s.dimensions * 0.5f, Vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(s.dimensions.x, kMinExtent));
    case ColliderShape::Kind::Capsule: {
      const float r = std::max(s.dimensions.x, kMinExtent);
      return std::make_unique<btCapsuleShape>(r, std::max(s.dimensions.y - 2.0f * r, 0.0f));
    }
  }
  return std::make_unique<btSphereShape>(kMinExtent);
}

// Gathers what a box search of a broadphase finds.
struct ProxyCollector final : btBroadphaseAabbCallback {
  explicit ProxyCollector(std::vector<btBroadphaseProxy*>& found) : out(&found) {}
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(const_cast<btBroadphaseProxy*>(proxy));
    return true;
  }
  std::vector<btBroadphaseProxy*>* out;
};

bool ByOrder(const ColliderEntry* x, const ColliderEntry* y) { return x->order < y->order; }

// The first enabled solid collider of the object: the shape its rigid body simulates.
const Collider* FirstSolid(const SceneObject& object) {
  for (const auto& c : object.Components()) {
    const auto* collider = dynamic_cast<const Collider*>(c.get());
    if (collider != nullptr && !collider->IsTrigger() && collider->IsActiveAndEnabled()) {
      return collider;
    }
  }
  return nullptr;
}

int ClampLayer(int layer) { return std::clamp(layer, 0, PhysicsSystem::kLayerCount - 1); }

}  // namespace

bool QueryFilter::Accepts(const ColliderEntry& e) const {
  if (ignore != nullptr &&
      (e.owner == ignore || (e.body != nullptr && &e.body->Object() == ignore))) {
    return false;
  }
  if (e.trigger && !triggers) return false;
  return ((layerMask >> e.layer) & 1u) != 0;
}

// ---------------------------------------------------------------- lifetime

Scene::Scene(const PhysicsSystem& settings) : settings_(&settings) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  pairFilter_ = std::make_unique<PairFilter>(settings);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  // Every body gets its gravity per step (walkers skip it); static volumes are updated
  // only when their transform moves.
  world_->setGravity(btVector3(0, 0, 0));
  world_->setForceUpdateAllAabbs(false);
  // Nothing pairs inside the triggers' world, it is only searched: its tree is not collided
  // with itself when a trigger comes or moves.
  auto triggerBroadphase = std::make_unique<btDbvtBroadphase>();
  triggerBroadphase->m_deferedcollide = true;
  triggerBroadphase_ = std::move(triggerBroadphase);
  triggers_ = std::make_unique<btCollisionWorld>(dispatcher_.get(), triggerBroadphase_.get(),
                                                 config_.get());
  triggers_->setForceUpdateAllAabbs(false);
}

Scene::~Scene() {
  for (auto& e : entries_) Unbuild(*e);
}

ColliderEntry& Scene::Add(Collider& collider) {
  auto entry = std::make_unique<ColliderEntry>();
  entry->collider = &collider;
  entry->owner = &collider.Object();
  entry->order = nextOrder_++;
  // Standing until its first build says otherwise.
  Queue(*entry);
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

void Scene::Remove(ColliderEntry& entry) {
  Unbuild(entry);
  entry.removed = true;
  entry.body = nullptr;
  entry.collider = nullptr;
  sorted_ = false;
}

void Scene::DropBody(const RigidBody& body) {
  // Only entries with a body are on the moving list, and only a sync builds one.
  for (ColliderEntry* e : moving_) {
    if (e->removed || e->body != &body) continue;
    Unbuild(*e);
    e->body = nullptr;
    e->dirty = true;
  }
}

void Scene::SortEntries() {
  std::erase_if(entries_, [](const auto& e) { return e->removed; });
  moving_.clear();
  for (auto& e : entries_) {
    e->listedMoving = !e->IsStanding();
    if (e->listedMoving) moving_.push_back(e.get());
  }
  sorted_ = true;
}

// ---------------------------------------------------------------- building

void Scene::Unbuild(ColliderEntry& e) {
  if (!e.object) return;
  if (btRigidBody* rigid = btRigidBody::upcast(e.object.get())) {
    world_->removeRigidBody(rigid);
  } else {
    e.home->removeCollisionObject(e.object.get());
  }
  e.object.reset();
  e.shape.reset();
  e.home = nullptr;
}

void Scene::Build(ColliderEntry& e) {
  Unbuild(e);
  Collider& c = *e.collider;
  const Transform& t = e.owner->GetTransform();
  RigidBody* rb = c.GetAttachedRigidBody();
  if (rb != nullptr && !rb->IsActiveAndEnabled()) rb = nullptr;

  e.body = rb;
  e.trigger = c.IsTrigger();
  e.layer = ClampLayer(e.owner->Layer());
  e.builtShape = c.WorldShape();
  e.builtCenter = c.Center();
  e.builtParent = e.owner->Parent();
  e.kinematic = rb != nullptr && rb->isKinematic;
  if (rb == nullptr) {
    e.role = e.trigger ? ColliderEntry::Role::StaticTrigger : ColliderEntry::Role::Static;
  } else {
    // Only on the body's own object can a collider be its shape.
    const bool isShape = &rb->Object() == e.owner && !e.trigger && FirstSolid(*e.owner) == &c;
    e.role = isShape ? ColliderEntry::Role::Body : ColliderEntry::Role::BodyFollower;
  }
  e.shape = MakeShape(e.builtShape);
  e.position = c.WorldCenter();
  e.rotation = t.Rotation();
  const btTransform pose(ToBt(e.rotation), ToBt(e.position));

  if (e.role == ColliderEntry::Role::Body) {
    float mass = rb->mass;
    if (!e.kinematic && !(mass > 0.0f)) {
      Log::Warning("RigidBody on \"" + e.owner->Name() + "\": mass must be above 0; using 1");
      mass = 1.0f;
    }
    btVector3 inertia(0, 0, 0);
    if (!e.kinematic) e.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(e.kinematic ? 0.0f : mass, nullptr, e.shape.get(),
                                                  inertia);
    info.m_startWorldTransform = pose;
    auto rigid = std::make_unique<btRigidBody>(info);
    rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (e.kinematic) {
      rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rigid->setActivationState(DISABLE_DEACTIVATION);
      rb->velocity_ = Vec3(0.0f);  // a kinematic body moves only with its transform
    } else {
      rigid->setLinearVelocity(ToBt(rb->velocity_));
      if (rb->sleeping_) rigid->setActivationState(ISLAND_SLEEPING);
      // The transform pose, not the shape's centre: what the teleport check compares.
      e.position = t.Position();
    }
    e.builtMass = rb->mass;
    rigid->setUserPointer(&e);
    btRigidBody* raw = rigid.get();
    e.object = std::move(rigid);
    e.home = world_.get();
    world_->addRigidBody(raw, kBodyGroup, kAllGroups);
  } else {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(e.shape.get());
    object->setWorldTransform(pose);
    int flags = e.role == ColliderEntry::Role::BodyFollower ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                            : btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    // Asleep for Bullet: its volume is refreshed by hand when the transform moves.
    object->setActivationState(ISLAND_SLEEPING);
    object->setUserPointer(&e);
    int group = kStaticGroup;
    int mask = kMovingGroups;
    if (e.role == ColliderEntry::Role::StaticTrigger) group = kStaticTriggerGroup;
    if (e.role == ColliderEntry::Role::BodyFollower) {
      group = kBodyFollowerGroup;
      mask = kAllGroups;
    }
    btCollisionObject* raw = object.get();
    e.object = std::move(object);
    // Standing triggers only ever meet what a rigid body carries, which looks them up itself.
    e.home = e.role == ColliderEntry::Role::StaticTrigger ? triggers_.get() : world_.get();
    e.home->addCollisionObject(raw, group, mask);
  }
  e.dirty = false;
}

bool Scene::NeedsRebuild(const ColliderEntry& e) const {
  if (e.dirty || !e.object) return true;
  // Moved under or away from a rigid body (only the direct parent is watched).
  if (e.owner->Parent() != e.builtParent) return true;
  const Collider& c = *e.collider;
  if (c.IsTrigger() != e.trigger || ClampLayer(e.owner->Layer()) != e.layer) return true;
  if (e.body != nullptr && e.body->isKinematic != e.kinematic) return true;
  if (e.role == ColliderEntry::Role::Body && c.Center() != e.builtCenter) return true;
  // The body's shape is the first solid collider on its object: a trigger before it that
  // turns solid takes the part over, and the old shape becomes a follower.
  if (e.body != nullptr && &e.body->Object() == e.owner &&
      (e.role == ColliderEntry::Role::Body) != (!e.trigger && FirstSolid(*e.owner) == &c)) {
    return true;
  }
  return !(c.WorldShape() == e.builtShape);
}

// ---------------------------------------------------------------- poses

void Scene::FollowTransform(ColliderEntry& e) {
  const Vec3 p = e.collider->WorldCenter();
  const Quat q = e.owner->GetTransform().Rotation();
  if (p == e.position && q == e.rotation) return;
  e.position = p;
  e.rotation = q;
  // A kinematic body's velocity for the solver comes from this move.
  e.object->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
  e.home->updateSingleAabb(e.object.get());
}

void Scene::CheckTeleport(ColliderEntry& e) {
  const Transform& t = e.owner->GetTransform();
  const Vec3 p = t.Position();
  const Quat q = t.Rotation();
  if (p == e.position && q == e.rotation) return;
  e.position = p;
  e.rotation = q;
  btRigidBody* rigid = e.Rigid();
  const btTransform pose(ToBt(q), ToBt(e.collider->WorldCenter()));
  rigid->setWorldTransform(pose);
  rigid->setInterpolationWorldTransform(pose);
  world_->updateSingleAabb(rigid);
}

// ---------------------------------------------------------------- stamps

void Scene::Stamp(ColliderEntry& e) {
  const Collider& c = *e.collider;
  e.stampedCenter = c.Center();
  e.stampedSize = c.SizeFields();
  e.stampedTrigger = c.IsTrigger();
  e.stampedLayer = e.owner->Layer();
  const Transform& own = e.owner->GetTransform();
  e.self = {e.owner, own.LocalPosition(), own.LocalRotation(), own.LocalScale()};
  e.ancestors.clear();
  for (const SceneObject* o = e.owner->Parent(); o != nullptr; o = o->Parent()) {
    const Transform& t = o->GetTransform();
    e.ancestors.push_back({o, t.LocalPosition(), t.LocalRotation(), t.LocalScale()});
  }
}

namespace {

bool Differs(const Transform& t, const ColliderEntry::PoseStamp& stamp) {
  return t.LocalPosition() != stamp.position || t.LocalRotation() != stamp.rotation ||
         t.LocalScale() != stamp.scale;
}

}  // namespace

Scene::StampCheck Scene::CheckStamp(const ColliderEntry& e) {
  const Collider& c = *e.collider;
  StampCheck result = StampCheck::Holds;
  if (c.IsTrigger() != e.stampedTrigger || e.owner->Layer() != e.stampedLayer ||
      c.Center() != e.stampedCenter || c.SizeFields() != e.stampedSize) {
    result = StampCheck::Moved;
  }
  // The world pose and scale are made of the local poses along the chain and nothing else.
  if (Differs(e.owner->GetTransform(), e.self)) result = StampCheck::Moved;
  const SceneObject* o = e.owner->Parent();
  for (const ColliderEntry::PoseStamp& link : e.ancestors) {
    if (o != link.object) return StampCheck::Reparented;
    if (Differs(o->GetTransform(), link)) result = StampCheck::Moved;
    o = o->Parent();
  }
  return o != nullptr ? StampCheck::Reparented : result;
}

// ---------------------------------------------------------------- sync

void Scene::Bring(ColliderEntry& e) {
  if (NeedsRebuild(e)) {
    Build(e);
  } else if (e.IsDynamic()) {
    CheckTeleport(e);
  } else {
    FollowTransform(e);
  }
  if (e.IsStanding()) Stamp(e);
  if (e.IsStanding() == e.listedMoving) sorted_ = false;
}

void Scene::Sync() {
  // Entries that left since the last sync are freed by the sort: off the queue first.
  std::erase_if(queued_, [](const ColliderEntry* e) { return e->removed; });
  if (!sorted_) SortEntries();
  changed_.clear();
  // A standing collider can only have changed if it was queued: its setters, its transform
  // and its enabling say so. The others are not looked at.
  for (ColliderEntry* e : queued_) {
    e->queued = false;
    // Moving entries are brought every step anyway.
    if (e->listedMoving) continue;
    if (e->dirty || !e->object) {
      changed_.push_back(e);
      continue;
    }
    switch (CheckStamp(*e)) {
      case StampCheck::Holds:
        // Moved and back, or told of a change that is none: reading the world pose is what
        // has the transform tell of the next one.
        e->owner->GetTransform().Rotation();
        break;
      case StampCheck::Reparented:
        // Under a new parent a rigid body may carry it now.
        e->dirty = true;
        changed_.push_back(e);
        break;
      case StampCheck::Moved:
        changed_.push_back(e);
        break;
    }
  }
  queued_.clear();
  // In joining order, as Bullet was always handed them.
  const std::vector<ColliderEntry*>* due = &moving_;
  if (!changed_.empty()) {
    // Mostly queued in joining order already (a group of areas moved in a loop).
    if (!std::is_sorted(changed_.begin(), changed_.end(), ByOrder)) {
      std::sort(changed_.begin(), changed_.end(), ByOrder);
    }
    due_.clear();
    std::merge(moving_.begin(), moving_.end(), changed_.begin(), changed_.end(),
               std::back_inserter(due_), ByOrder);
    due = &due_;
  }
  for (ColliderEntry* e : *due) Bring(*e);
  if (!sorted_) SortEntries();
}

// ---------------------------------------------------------------- stepping

void Scene::PrepareBody(ColliderEntry& e, Vec3 gravity) {
  btRigidBody* rigid = e.Rigid();
  RigidBody& rb = *e.body;
  if (rb.mass != e.builtMass && rb.mass > 0.0f) {
    btVector3 inertia(0, 0, 0);
    e.shape->calculateLocalInertia(rb.mass, inertia);
    rigid->setMassProps(rb.mass, inertia);
    rigid->updateInertiaTensor();
    e.builtMass = rb.mass;
  }
  const bool gravityOn = rb.useGravity && !rb.skipGravity_;
  rb.skipGravity_ = false;
  rigid->setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
  rigid->setDamping(DampingFromDrag(rb.drag), DampingFromDrag(kAngularDrag));
  rigid->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
  if (rb.freezeRotation) rigid->setAngularVelocity(btVector3(0, 0, 0));

  if (rb.sleepRequested_) {
    rb.sleepRequested_ = false;
    rb.velocityChanged_ = false;
    rb.pendingForce_ = Vec3(0.0f);
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
    rigid->clearForces();
    rigid->setActivationState(ISLAND_SLEEPING);
    return;
  }
  if (rb.wakeRequested_) {
    rb.wakeRequested_ = false;
    rigid->activate(true);
  }
  if (rb.velocityChanged_) {
    rb.velocityChanged_ = false;
    rigid->setLinearVelocity(ToBt(rb.velocity_));
  }
  if (rb.pendingForce_ != Vec3(0.0f)) {
    rigid->applyCentralForce(ToBt(rb.pendingForce_));
    rb.pendingForce_ = Vec3(0.0f);
    rigid->activate(true);
  }
}

void Scene::ReadBackBody(ColliderEntry& e) {
  btRigidBody* rigid = e.Rigid();
  RigidBody& rb = *e.body;
  rb.velocity_ = ToVec(rigid->getLinearVelocity());
  rb.sleeping_ = rigid->getActivationState() == ISLAND_SLEEPING;
  Transform& t = e.owner->GetTransform();
  const btTransform& pose = rigid->getWorldTransform();
  const Quat q = rb.freezeRotation ? t.Rotation() : ToQuat(pose.getRotation());
  const Vec3 offset = q * (t.LossyScale() * e.collider->Center());
  t.SetPosition(ToVec(pose.getOrigin()) - offset);
  if (!rb.freezeRotation) t.SetRotation(q);
  // Read back, not the values written: a parent's matrices round them.
  e.position = t.Position();
  e.rotation = t.Rotation();
}

void Scene::Step(float dt, Vec3 gravity) {
  for (ColliderEntry* e : moving_) {
    if (e->IsDynamic()) PrepareBody(*e, gravity);
  }
  // No fixed sub-step: exactly one internal step of dt, no interpolation.
  world_->stepSimulation(dt, 0);
  for (ColliderEntry* e : moving_) {
    if (e->IsDynamic()) ReadBackBody(*e);
  }
  for (ColliderEntry* e : moving_) {
    if (e->role == ColliderEntry::Role::BodyFollower && e->object) FollowTransform(*e);
  }
}

void Scene::AddStandingTriggerOverlaps(ColliderEntry& moving, std::vector<OverlapPair>& out) {
  btVector3 lo;
  btVector3 hi;
  moving.object->getCollisionShape()->getAabb(moving.object->getWorldTransform(), lo, hi);
  candidates_.clear();
  ProxyCollector collector(candidates_);
  triggerBroadphase_->aabbTest(lo, hi, collector);
  for (btBroadphaseProxy* proxy : candidates_) {
    // The tree's boxes are loose; the trigger's own box is what the pair cache would test.
    if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
    ColliderEntry* trigger = EntryOf(proxy);
    if (trigger == nullptr || trigger->owner == moving.owner) continue;
    if (!settings_->LayersCollide(trigger->layer, moving.layer)) continue;
    OverlapProbe probe;
    world_->contactPairTest(trigger->object.get(), moving.object.get(), probe);
    if (!probe.hit) continue;
    if (trigger->order < moving.order) {
      out.push_back({trigger, &moving});
    } else {
      out.push_back({&moving, trigger});
    }
  }
}

void Scene::CollectTriggerOverlaps(std::vector<OverlapPair>& out) {
  // Bodies moved in the step: their volumes must be current before pairs are looked up.
  for (ColliderEntry* e : moving_) {
    if (e->IsDynamic() && e->object->isActive()) world_->updateSingleAabb(e->object.get());
  }
  world_->computeOverlappingPairs();
  btOverlappingPairCache* cache = world_->getPairCache();
  const int count = cache->getNumOverlappingPairs();
  btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
  for (int i = 0; i < count; ++i) {
    ColliderEntry* a = EntryOf(pairs[i].m_pProxy0);
    ColliderEntry* b = EntryOf(pairs[i].m_pProxy1);
    if (a == nullptr || b == nullptr || (!a->trigger && !b->trigger)) continue;
    // The pair cache keeps pairs made before a layer change; the rule holds now.
    if (!settings_->LayersCollide(a->layer, b->layer)) continue;
    OverlapProbe probe;
    world_->contactPairTest(a->object.get(), b->object.get(), probe);
    if (!probe.hit) continue;
    if (a->order > b->order) std::swap(a, b);
    out.push_back({a, b});
  }
  for (ColliderEntry* e : moving_) {
    if (e->object) AddStandingTriggerOverlaps(*e, out);
  }
  std::sort(out.begin(), out.end(), [](const OverlapPair& x, const OverlapPair& y) {
    return x.a->order != y.a->order ? x.a->order < y.a->order : x.b->order < y.b->order;
  });
}

// ---------------------------------------------------------------- queries

void Scene::OverlapSphere(Vec3 centre, float radius, const QueryFilter& filter,
                          std::vector<ColliderEntry*>& out) {
  btSphereShape sphere(std::max(radius, kMinExtent));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  OverlapCollector collector(filter, probe, out);
  world_->contactTest(&probe, collector);
  if (filter.triggers) triggers_->contactTest(&probe, collector);
  std::sort(out.begin(), out.end(), ByOrder);
}

namespace {

// The unit direction and clamped length of a cast; false when there is nothing to cast.
bool CastLine(Vec3 dir, float maxDistance, Vec3& unit, float& distance) {
  const float length = glm::length(dir);
  if (!(length > 1e-6f) || !(maxDistance > 0.0f)) return false;
  unit = dir / length;
  distance = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

void FillHit(RaycastHit* hit, const btCollisionObject* object, const btVector3& point,
             const btVector3& normal, float fraction, float distance) {
  if (hit == nullptr) return;
  hit->collider = EntryOf(object)->collider;
  hit->point = ToVec(point);
  hit->normal = glm::normalize(ToVec(normal));
  hit->distance = fraction * distance;
}

}  // namespace

bool Scene::Raycast(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& filter,
                    RaycastHit* hit) {
  Vec3 unit{0.0f};
  float distance = 0.0f;
  if (!CastLine(dir, maxDistance, unit, distance)) return false;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + unit * distance);
  RayProbe solid(filter, from, to);
  world_->rayTest(from, to, solid);
  const RayProbe* best = solid.hasHit() ? &solid : nullptr;
  RayProbe trigger(filter, from, to);
  if (filter.triggers) {
    triggers_->rayTest(from, to, trigger);
    // The nearer hit; at the same distance the collider that joined first.
    if (trigger.hasHit() &&
        (best == nullptr || trigger.m_closestHitFraction < best->m_closestHitFraction ||
         (trigger.m_closestHitFraction == best->m_closestHitFraction &&
          EntryOf(trigger.m_collisionObject)->order < EntryOf(best->m_collisionObject)->order))) {
      best = &trigger;
    }
  }
  if (best == nullptr) return false;
  FillHit(hit, best->m_collisionObject, best->m_hitPointWorld, best->m_hitNormalWorld,
          best->m_closestHitFraction, distance);
  return true;
}

bool Scene::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                       const QueryFilter& filter, RaycastHit* hit) {
  Vec3 unit{0.0f};
  float distance = 0.0f;
  if (!CastLine(dir, maxDistance, unit, distance)) return false;
  btSphereShape sphere(std::max(radius, kMinExtent));
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * distance));
  SweepProbe probe(filter, from.getOrigin(), to.getOrigin());
  world_->convexSweepTest(&sphere, from, to, probe);
  if (!probe.hasHit()) return false;
  FillHit(hit, probe.m_hitCollisionObject, probe.m_hitPointWorld, probe.m_hitNormalWorld,
          probe.m_closestHitFraction, distance);
  return true;
}

}  // namespace pc::physics_detail
