/*
 * Works out world poses by climbing the parents and keeps them until they go stale. Each kept
 * value has its own bit in stale_, which the query clears once it has computed the value. Setters
 * of world values convert them into the parent's frame, store the local pose and mark the subtree
 * stale. Changes of parent or sibling order go through the World, which owns the roots.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace pc {

std::weak_ptr<const void> Transform::LifetimeToken() const { return owner_->LifetimeToken(); }

// Builds translation * rotation * scale, so a point is scaled first, then turned, then moved.
Mat4 Transform::LocalMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

// The bits are set before the watcher is told, so a pose it reads at once is worked out afresh.
// Such a read clears bits of this transform again, yet the children are still marked, because the
// loop does not depend on them.
void Transform::MarkStaleBelow() {
  stale_ = kAllStale;
  TellWatcher();
  for (const auto& child : owner_->Children()) child->GetTransform().MarkWorldStale();
}

const Mat4& Transform::WorldMatrix() const {
  if ((stale_ & kMatrixStale) != 0) {
    const Transform* parent = Parent();
    world_ = parent != nullptr ? parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
    stale_ = static_cast<uint8_t>(stale_ & ~kMatrixStale);
  }
  return world_;
}

Mat4 Transform::LocalToWorld() const { return WorldMatrix(); }

Mat4 Transform::WorldToLocal() const {
  if ((stale_ & kInverseStale) != 0) {
    worldInverse_ = glm::inverse(WorldMatrix());
    stale_ = static_cast<uint8_t>(stale_ & ~kInverseStale);
  }
  return worldInverse_;
}

Vec3 Transform::Position() const {
  if ((stale_ & kPositionStale) != 0) {
    const Transform* parent = Parent();
    worldPosition_ = parent != nullptr ? parent->TransformPoint(localPosition_) : localPosition_;
    stale_ = static_cast<uint8_t>(stale_ & ~kPositionStale);
  }
  return worldPosition_;
}

void Transform::SetPosition(Vec3 p) {
  const Transform* parent = Parent();
  // With an unrotated parent at x = 10 and scale 2, a world x of 14 gives (14 - 10) / 2 = 2 as the
  // local x.
  localPosition_ = parent != nullptr ? parent->InverseTransformPoint(p) : p;
  MarkWorldStale();
}

Quat Transform::Rotation() const {
  if ((stale_ & kRotationStale) != 0) {
    const Transform* parent = Parent();
    worldRotation_ = parent != nullptr ? parent->Rotation() * localRotation_ : localRotation_;
    stale_ = static_cast<uint8_t>(stale_ & ~kRotationStale);
  }
  return worldRotation_;
}

void Transform::SetRotation(Quat q) {
  const Transform* parent = Parent();
  localRotation_ = glm::normalize(parent != nullptr ? glm::inverse(parent->Rotation()) * q : q);
  MarkWorldStale();
}

// Multiplies the scales axis by axis and ignores rotation between the levels, so under a turned,
// unevenly scaled parent the result is an approximation.
Vec3 Transform::LossyScale() const {
  if ((stale_ & kScaleStale) != 0) {
    const Transform* parent = Parent();
    worldScale_ = parent != nullptr ? parent->LossyScale() * localScale_ : localScale_;
    stale_ = static_cast<uint8_t>(stale_ & ~kScaleStale);
  }
  return worldScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  const Vec3 dir = target - Position();
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

Transform* Transform::Parent() const {
  SceneObject* parent = owner_->Parent();
  return parent != nullptr ? &parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  // The world pose is read before Reparent, which marks it stale; afterwards these queries would
  // answer for the new parent.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  owner_->GetWorld().Reparent(*owner_, parent != nullptr ? &parent->Object() : nullptr);
  if (!keepWorldPose) return;
  SetPosition(worldPos);
  SetRotation(worldRot);
  const Vec3 parentScale = parent != nullptr ? parent->LossyScale() : Vec3(1.0f);
  // Divides by the size of the parent's scale and puts its sign back: a world scale of 6 under -2
  // gives 6 / 2 * -1 = -3. The lower bound avoids a division by zero, and sign(0) then makes that
  // axis 0.
  localScale_ = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale);
  MarkWorldStale();
}

int Transform::ChildCount() const { return static_cast<int>(owner_->Children().size()); }

Transform* Transform::GetChild(int index) const {
  const auto& children = owner_->Children();
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return &children[static_cast<size_t>(index)]->GetTransform();
}

// Takes the first child of a given name and does not go back to try a namesake when a later part
// fails. An empty path gives nullptr; a trailing slash, as in "a/", is ignored.
Transform* Transform::Find(std::string_view relativePath) const {
  const Transform* at = this;
  while (!relativePath.empty()) {
    const size_t slash = relativePath.find('/');
    const std::string_view name = relativePath.substr(0, slash);
    relativePath =
        slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    const Transform* next = nullptr;
    for (const auto& child : at->owner_->Children()) {
      if (child->Name() == name) {
        next = &child->GetTransform();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::SiblingIndex() const {
  const SceneObject* parent = owner_->Parent();
  if (parent == nullptr) return owner_->GetWorld().RootIndex(*owner_);
  const auto& siblings = parent->Children();
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == owner_) return static_cast<int>(i);
  }
  return -1;
}

void Transform::SetSiblingIndex(int index) { owner_->GetWorld().MoveSibling(*owner_, index); }

Transform& Transform::Root() {
  Transform* at = this;
  while (at->Parent() != nullptr) at = at->Parent();
  return *at;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* at = this; at != nullptr; at = at->Parent()) {
    if (at == &ancestor) return true;
  }
  return false;
}

}  // namespace pc
