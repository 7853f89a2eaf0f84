#pragma once

// Starting tweens on transforms and components. Each factory returns a running tween: it
// takes its start value when it starts playing (after its delay, or when its sequence
// reaches it) and keeps the end value given here. Default easing: Ease::OutQuad. A tween is
// dropped silently, without its callback, once its target is destroyed.

#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace pc {

class Component;
class SceneObject;
class Transform;

// --- transforms
// To a world position; snapping rounds every value to whole units.
Tween MoveTo(Transform& target, Vec3 worldTo, float duration, bool snapping = false);
// To a world position along the eased straight line, plus `numJumps` parabolic hops on y,
// each `jumpPower` high (at its middle). The easing runs over the whole jump.
Tween JumpTo(Transform& target, Vec3 worldTo, float jumpPower, int numJumps, float duration,
             bool snapping = false);
// Local scale; in relative mode `to` is added to the start scale.
Tween ScaleTo(Transform& target, Vec3 to, float duration);
Tween ScaleTo(Transform& target, float uniform, float duration);
// Local Euler angles in degrees (see RotateMode); in relative mode `eulerTo` is the turn.
Tween RotateLocalTo(Transform& target, Vec3 eulerTo, float duration,
                    RotateMode mode = RotateMode::Fast);

// --- any value, through a getter and a setter; `target` is the component whose destruction
// drops the tween (and the one KillTweensOf finds it by).
Tween FloatTo(Component& target, std::function<float()> getter, std::function<void(float)> setter,
              float to, float duration);
Tween Vec2To(Component& target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
             Vec2 to, float duration);
// Like JumpTo in the plane: x follows the eased line, y the line plus the hops.
Tween Vec2JumpTo(Component& target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
                 Vec2 to, float power, int jumps, float duration, bool snapping = false);

// --- killing by target (also the sequences that hold such a tween). complete: each jumps
// to its end and runs its callback first. Returns how many were killed.
int KillTweensOf(Transform& target, bool complete = false);
int KillTweensOf(Component& target, bool complete = false);
// Every tween on the object's transform or on any of its components.
int KillTweensOf(SceneObject& target, bool complete = false);

}  // namespace pc
