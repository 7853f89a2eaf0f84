#pragma once

// Tweens of UI elements, on the tween module's value tweens: each belongs to the component
// it moves, so KillTweensOf(that component or its object) finds it and destroying it drops
// the tween. Default easing Ease::OutQuad, as for every tween.

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace pc {

class UIGraphic;
class UIRect;

// The graphic's colour alpha to `alpha` (a black cover fading in and out).
Tween FadeTo(UIGraphic& target, float alpha, float duration);
// The rectangle's anchored position, in canvas units.
Tween MoveAnchorTo(UIRect& target, Vec2 to, float duration);
// The anchored position along the eased straight line, with `jumps` hops of `power` canvas
// units up on y (a hint finger tapping its way across).
Tween JumpAnchorTo(UIRect& target, Vec2 to, float power, int jumps, float duration,
                   bool snapping = false);

}  // namespace pc
