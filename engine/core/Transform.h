#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Math.h"

namespace pc {

class SceneObject;

// Pose of a scene object and its place in the hierarchy. The hierarchy itself (who owns
// whom) lives in SceneObject; a Transform is the view of it that game code moves around.
//
// World poses are worked out through the parents when first asked for and kept until this
// transform or one above it moves, turns, scales or changes parent; a kept value is exactly
// the one the parents would give afresh.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *owner_; }
  std::weak_ptr<const void> LifetimeToken() const;

  // --- local pose (relative to the parent)
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkWorldStale();
  }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    MarkWorldStale();
  }
  Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(Vec3 degrees) {
    localRotation_ = QuatFromEuler(degrees);
    MarkWorldStale();
  }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkWorldStale();
  }

  // --- world pose
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
  Vec3 LossyScale() const;
  Mat4 LocalMatrix() const;
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

  Vec3 Forward() const { return Rotation() * kForward; }
  Vec3 Up() const { return Rotation() * kUp; }
  Vec3 Right() const { return Rotation() * kRight; }

  // Moves along the object's own axes (delta is in its local frame, unscaled).
  void Translate(Vec3 delta) { SetPosition(Position() + Rotation() * delta); }
  void TranslateWorld(Vec3 delta) { SetPosition(Position() + delta); }
  void LookAt(Vec3 target, Vec3 up = kUp);

  // --- hierarchy
  Transform* Parent() const;
  // keepWorldPose: the object stays where it is in the world and its local pose changes;
  // otherwise the local pose is kept and the object moves with its new parent.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int ChildCount() const;
  Transform* GetChild(int index) const;
  // A direct child by name, or a relative path "a/b/c" of names; nullptr if none.
  Transform* Find(std::string_view relativePath) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;

  // The kept world poses of this transform and of everything below it are worked out afresh
  // when next asked for. The setters call it; so does the world when the parent changes.
  void MarkWorldStale() {
    if (stale_ != kAllStale) MarkStaleBelow();
  }

  // --- change watch
  // Something that keeps what it made of an object's pose (the physics keeps Bullet objects of
  // colliders that stand still) and wants to hear when that may no longer hold, instead of
  // comparing every object it keeps on every step.
  class Watcher {
   public:
    // The world pose of `t` may have changed: it or a parent moved, turned, scaled or changed
    // parent, or the object's layer changed. A move is told when it makes the kept world pose
    // stale; once told, further moves are told again only after a world pose of `t` (any of
    // the world queries above) has been read, so a watcher reads one whenever it is told.
    virtual void OnWatchedChange(Transform& t) = 0;

   protected:
    ~Watcher() = default;
  };
  // One watcher per transform; nullptr stops the watch. The watcher must stop it before it goes.
  void SetWatcher(Watcher* watcher) { watcher_ = watcher; }
  Watcher* GetWatcher() const { return watcher_; }
  // A change the pose does not show (the object's layer).
  void TellWatcher() {
    if (watcher_ != nullptr) watcher_->OnWatchedChange(*this);
  }

 private:
  // What is to be worked out afresh. A value is only kept while the parent keeps the values it
  // was worked out from; so below a transform with everything stale everything is stale, and
  // marking stops at a transform that already is.
  enum : uint8_t {
    kMatrixStale = 1 << 0,
    kInverseStale = 1 << 1,
    kPositionStale = 1 << 2,
    kRotationStale = 1 << 3,
    kScaleStale = 1 << 4,
    kAllStale = (1 << 5) - 1,
  };
  void MarkStaleBelow();
  const Mat4& WorldMatrix() const;

  SceneObject* owner_;
  Watcher* watcher_ = nullptr;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable uint8_t stale_ = kAllStale;
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 worldScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable Mat4 worldInverse_{1.0f};
};

}  // namespace pc
