/*
 * Joins collider and rigid body components to the Bullet scene and turns trigger overlaps into
 * contact hook calls. Colliders enter through AddCollider and leave through RemoveCollider; in
 * between, setters and watched transforms queue them for a check, while a rigid body that comes or
 * goes marks the colliders on and below its object. A step syncs, simulates and reports, in that
 * order, and the queries sync first too, so they see moves made since the last step. A collider's
 * entry_ is the sign of membership, and the entry's order number is the key of its contacts.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/physics/BulletScene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriggerContacts.h"

namespace pc {

namespace physics_detail {
struct PhysicsState {
  explicit PhysicsState(const PhysicsSystem& settings) : scene(settings) {}
  Scene scene;
  TriggerContacts contacts;
  // Reused every step so that a step allocates nothing once warmed up.
  std::vector<OverlapPair> overlaps;
  std::vector<ContactReport> reports;
};
}  // namespace physics_detail

using physics_detail::ContactPhase;
using physics_detail::ContactReport;

namespace {

int ClampLayer(int layer) { return std::clamp(layer, 0, PhysicsSystem::kLayerCount - 1); }

}  // namespace

PhysicsSystem::PhysicsSystem(World& world)
    : world_(&world), state_(std::make_unique<physics_detail::PhysicsState>(*this)) {
  // One word per layer, one bit per other layer; all bits set lets all pairs meet.
  layerMasks_.fill(~0u);
  // Colliders enabled before the system existed found no PhysicsSystem in OnEnabled, so they are
  // picked up here.
  for (Collider* c : world.FindComponents<Collider>()) {
    if (c->IsActiveAndEnabled()) AddCollider(*c);
  }
}

PhysicsSystem::~PhysicsSystem() {
  // Colliders and transforms can outlive the system: without this, a later setter or move would
  // call into a destroyed object.
  state_->scene.ForEachEntry([](physics_detail::ColliderEntry& e) {
    e.collider->entry_ = nullptr;
    e.collider->physics_ = nullptr;
    e.owner->GetTransform().SetWatcher(nullptr);
  });
}

// ---------------------------------------------------------------- settings

void PhysicsSystem::SetGravity(Vec3 gravity) { gravity_ = gravity; }

// Both masks are written to keep the table symmetric, so LayersCollide may read either side.
// Switching off layers 3 and 5 clears bit 5 of mask 3 and bit 3 of mask 5. Layers out of range are
// clamped: 40 counts as 31.
void PhysicsSystem::SetLayerCollision(int a, int b, bool collide) {
  a = ClampLayer(a);
  b = ClampLayer(b);
  if (collide) {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  } else {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  }
}

bool PhysicsSystem::LayersCollide(int a, int b) const {
  return ((layerMasks_[ClampLayer(a)] >> ClampLayer(b)) & 1u) != 0;
}

// ---------------------------------------------------------------- membership

void PhysicsSystem::AddCollider(Collider& collider) {
  // Already in the physics: a second entry would orphan the first.
  if (collider.entry_ != nullptr) return;
  // entry_ has to be set before the subtree is marked below, since MarkSubtreeDirty skips
  // colliders without one.
  collider.entry_ = &state_->scene.Add(collider);
  collider.physics_ = this;
  collider.Object().GetTransform().SetWatcher(this);
  // A new solid collider may become its rigid body's shape.
  if (RigidBody* body = collider.GetAttachedRigidBody()) MarkSubtreeDirty(body->Object());
}

void PhysicsSystem::RemoveCollider(Collider& collider) {
  if (collider.entry_ == nullptr) return;
  // The order number is read from the entry, so the contacts must be dropped before the scene
  // removes it.
  state_->contacts.Forget(collider.entry_->order);
  state_->scene.Remove(*collider.entry_);
  collider.entry_ = nullptr;
  collider.physics_ = nullptr;
  // The watch stays while another collider of the object is in the physics.
  SceneObject& object = collider.Object();
  // The collider's own entry_ is already null, so the search finds only others that still need the
  // watch.
  bool watched = false;
  for (const auto& c : object.Components()) {
    if (auto* other = dynamic_cast<Collider*>(c.get()); other && other->entry_) watched = true;
  }
  if (!watched && object.GetTransform().GetWatcher() == this) {
    object.GetTransform().SetWatcher(nullptr);
  }
  if (RigidBody* body = collider.GetAttachedRigidBody()) MarkSubtreeDirty(body->Object());
}

void PhysicsSystem::ColliderChanged(Collider& collider) {
  if (collider.entry_ != nullptr) state_->scene.Queue(*collider.entry_);
}

void PhysicsSystem::BodyChanged(RigidBody& body) { MarkSubtreeDirty(body.Object()); }

void PhysicsSystem::BodyRemoved(RigidBody& body) {
  state_->scene.DropBody(body);
  MarkSubtreeDirty(body.Object());
}

// Recurses through all descendants, including those below a nested rigid body; colliders outside
// the physics are passed over.
void PhysicsSystem::MarkSubtreeDirty(const SceneObject& object) {
  for (const auto& c : object.Components()) {
    if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->entry_) {
      state_->scene.MarkDirty(*collider->entry_);
    }
  }
  for (const auto& child : object.Children()) MarkSubtreeDirty(*child);
}

// Only the colliders on this very object are queued; each collider's object has its own watch, set
// in AddCollider.
void PhysicsSystem::OnWatchedChange(Transform& t) {
  for (const auto& c : t.Object().Components()) {
    if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->entry_) {
      state_->scene.Queue(*collider->entry_);
    }
  }
}

void PhysicsSystem::OnObjectDeleted(SceneObject& object) {
  // Colliders leave when they are disabled before destruction; this only guards against a
  // Bullet object outliving its component.
  for (Collider* c : object.GetComponents<Collider>()) RemoveCollider(*c);
  for (RigidBody* b : object.GetComponents<RigidBody>()) state_->scene.DropBody(*b);
}

// ---------------------------------------------------------------- step

void PhysicsSystem::OnPhysicsSimulate(World& /*world*/, float dt) {
  // Syncing first lets the step start from the transforms as game code left them; contacts are
  // collected last, from the poses the step produced.
  state_->scene.Sync();
  state_->scene.Step(dt, gravity_);
  ReportContacts();
}

void PhysicsSystem::ReportContacts() {
  auto& st = *state_;
  // Both lists are appended to below, so leftovers would be reported a second time. clear() keeps
  // their capacity.
  st.overlaps.clear();
  st.reports.clear();
  st.scene.CollectTriggerOverlaps(st.overlaps);
  st.contacts.Update(st.overlaps, st.reports);
  // Every report of the step is gathered before the first handler runs; what handlers change
  // shows from the next step on.
  const size_t count = st.reports.size();
  for (size_t i = 0; i < count; ++i) Deliver(st.reports[i]);
}

// Comparing the order numbers, not just the pointers, rejects a collider that left and rejoined:
// it lives on, but its new entry is not the one reported.
bool PhysicsSystem::StillDue(const ContactReport& report) {
  const Collider* a = report.first.Get();
  const Collider* b = report.second.Get();
  return a != nullptr && b != nullptr && a->entry_ != nullptr && b->entry_ != nullptr &&
         a->entry_->order == report.firstOrder && b->entry_->order == report.secondOrder;
}

// Calls the hook on the components of the first object with the second collider as argument, then
// the other way round. The report is taken by value, so it does not depend on the list it came
// from.
void PhysicsSystem::Deliver(ContactReport report) {
  Collider::ContactHook hook = Collider::BeginHook();
  if (report.phase == ContactPhase::Persist) hook = Collider::PersistHook();
  if (report.phase == ContactPhase::End) hook = Collider::EndHook();
  // Handlers may disable, deactivate, destroy or add anything: nothing is held across a call
  // but checked references and an index, and the report is checked again before each call.
  for (int side = 0; side < 2; ++side) {
    if (!StillDue(report)) return;
    SceneObject& object = (side == 0 ? report.first : report.second)->Object();
    const Ref<Collider>& other = side == 0 ? report.second : report.first;
    const Ref<SceneObject> alive(&object);
    // The size is read anew on each pass because a handler may add or remove components, and the
    // reference is tested before the object is touched again.
    for (size_t c = 0; alive && c < object.Components().size(); ++c) {
      if (!StillDue(report)) return;
      Component& receiver = *object.Components()[c];
      (receiver.*hook)(*other.Get());
    }
  }
}

// ---------------------------------------------------------------- queries

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vec3 centre, float radius, uint32_t layerMask) {
  // Brings moved or changed colliders up to date, as the query may come between two steps.
  state_->scene.Sync();
  std::vector<physics_detail::ColliderEntry*> entries;
  state_->scene.OverlapSphere(centre, radius,
                              {.layerMask = layerMask, .triggers = queriesHitTriggers}, entries);
  std::vector<Collider*> found;
  found.reserve(entries.size());
  for (auto* e : entries) found.push_back(e->collider);
  return found;
}

bool PhysicsSystem::Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit* hit,
                            uint32_t layerMask) {
  state_->scene.Sync();
  return state_->scene.Raycast(origin, dir, maxDistance,
                               {.layerMask = layerMask, .triggers = queriesHitTriggers}, hit);
}

bool PhysicsSystem::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                               RaycastHit* hit, uint32_t layerMask, const SceneObject* ignore) {
  state_->scene.Sync();
  // Triggers are excluded here whatever queriesHitTriggers says.
  return state_->scene.SphereCast(origin, radius, dir, maxDistance,
                                  {.layerMask = layerMask, .triggers = false, .ignore = ignore},
                                  hit);
}

// ---------------------------------------------------------------- inspection

int PhysicsSystem::ContactCount() const { return state_->contacts.Count(); }

// The arguments may come in either order: Has sorts the two numbers itself.
bool PhysicsSystem::HasContact(const Collider& a, const Collider& b) const {
  if (a.entry_ == nullptr || b.entry_ == nullptr) return false;
  return state_->contacts.Has(a.entry_->order, b.entry_->order);
}

}  // namespace pc
