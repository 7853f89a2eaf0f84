/*
 * Builds the TweenRecord for each kind of tween and hands it to the world's TweenSystem, which
 * owns and advances it from then on. A factory gets the common fields from OnTransform or
 * OnComponent, adds its own, and passes the record to Start last, so everything must be set by
 * then. No start value is recorded here. The kill functions at the end look the system up and pass
 * it the same owner or object pointer that those helpers stored.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace pc {
namespace {

// A negative duration becomes 0, so -1 and 0 give the same record. The lifetime token goes in
// beside the raw pointers, which say nothing themselves about whether the target still exists.
TweenRecord OnTransform(Transform& target, TweenKind kind, Vec3 to, float duration) {
  TweenRecord r;
  r.kind = kind;
  r.target = to;
  r.duration = std::max(duration, 0.0f);
  r.transform = &target;
  r.object = &target.Object();
  r.owner = &target;
  r.alive = target.LifetimeToken();
  return r;
}

// The owner is the address of the Component base, as in KillTweensOf(Component&), so the two agree
// even if the concrete class has several bases. The transform field keeps its default, because the
// value is reached through get and set.
TweenRecord OnComponent(Component& target, TweenKind kind, Vec3 to, float duration) {
  TweenRecord r;
  r.kind = kind;
  r.target = to;
  r.duration = std::max(duration, 0.0f);
  r.object = &target.Object();
  r.owner = &target;
  r.alive = target.LifetimeToken();
  return r;
}

Tween Start(World& world, TweenRecord record) {
  return TweenSystem::Of(world).Add(std::move(record));
}

// Float and Vec2 values ride in the x (and y) of the Vec3 the system interpolates.
TweenRecord WithVec2(TweenRecord r, std::function<Vec2()> getter,
                     std::function<void(Vec2)> setter) {
  // Both callables are moved into the record and called long after the factory returns, so
  // whatever they capture by reference must live as long as the tween. The pair (3, 4) is read as
  // (3, 4, 0), and z is dropped again on the way out.
  r.get = [getter = std::move(getter)] { return Vec3(getter(), 0.0f); };
  r.set = [setter = std::move(setter)](Vec3 v) { setter(Vec2(v)); };
  return r;
}

}  // namespace

Tween MoveTo(Transform& target, Vec3 worldTo, float duration, bool snapping) {
  TweenRecord r = OnTransform(target, TweenKind::Move, worldTo, duration);
  r.snapping = snapping;
  return Start(target.Object().GetWorld(), std::move(r));
}

Tween JumpTo(Transform& target, Vec3 worldTo, float jumpPower, int numJumps, float duration,
             bool snapping) {
  TweenRecord r = OnTransform(target, TweenKind::Jump, worldTo, duration);
  r.jumpPower = jumpPower;
  // A negative count is read as no hops: -2 becomes 0.
  r.jumps = std::max(numJumps, 0);
  r.snapping = snapping;
  return Start(target.Object().GetWorld(), std::move(r));
}

Tween ScaleTo(Transform& target, Vec3 to, float duration) {
  return Start(target.Object().GetWorld(), OnTransform(target, TweenKind::Scale, to, duration));
}

Tween ScaleTo(Transform& target, float uniform, float duration) {
  return ScaleTo(target, Vec3(uniform), duration);
}

Tween RotateLocalTo(Transform& target, Vec3 eulerTo, float duration, RotateMode mode) {
  TweenRecord r = OnTransform(target, TweenKind::LocalRotate, eulerTo, duration);
  r.rotateMode = mode;
  return Start(target.Object().GetWorld(), std::move(r));
}

Tween FloatTo(Component& target, std::function<float()> getter, std::function<void(float)> setter,
              float to, float duration) {
  // The unused y and z are 0 both here and in the getter below, so they stay 0 throughout.
  TweenRecord r = OnComponent(target, TweenKind::Value, Vec3(to, 0.0f, 0.0f), duration);
  r.get = [getter = std::move(getter)] { return Vec3(getter(), 0.0f, 0.0f); };
  r.set = [setter = std::move(setter)](Vec3 v) { setter(v.x); };
  return Start(target.GetWorld(), std::move(r));
}

Tween Vec2To(Component& target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
             Vec2 to, float duration) {
  TweenRecord r = OnComponent(target, TweenKind::Value, Vec3(to, 0.0f), duration);
  return Start(target.GetWorld(), WithVec2(std::move(r), std::move(getter), std::move(setter)));
}

Tween Vec2JumpTo(Component& target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
                 Vec2 to, float power, int jumps, float duration, bool snapping) {
  TweenRecord r = OnComponent(target, TweenKind::ValueJump, Vec3(to, 0.0f), duration);
  r.jumpPower = power;
  r.jumps = std::max(jumps, 0);
  r.snapping = snapping;
  return Start(target.GetWorld(), WithVec2(std::move(r), std::move(getter), std::move(setter)));
}

// Uses GetSystem rather than TweenSystem::Of, so a kill does not install a system; a world without
// one has no tweens and reports 0.
int KillTweensOf(Transform& target, bool complete) {
  TweenSystem* system = target.Object().GetWorld().GetSystem<TweenSystem>();
  return system != nullptr ? system->KillOwnedBy(&target, complete) : 0;
}

int KillTweensOf(Component& target, bool complete) {
  TweenSystem* system = target.GetWorld().GetSystem<TweenSystem>();
  return system != nullptr ? system->KillOwnedBy(&target, complete) : 0;
}

int KillTweensOf(SceneObject& target, bool complete) {
  TweenSystem* system = target.GetWorld().GetSystem<TweenSystem>();
  return system != nullptr ? system->KillOnObject(target, complete) : 0;
}

}  // namespace pc
