#include "engine/ui/UITweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace pc {

// The getters and setters hold plain pointers: the tween system drops a tween, without
// calling them again, once its component is destroyed.

Tween FadeTo(UIGraphic& target, float alpha, float duration) {
  UIGraphic* g = &target;
  return FloatTo(
      target, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration);
}

Tween MoveAnchorTo(UIRect& target, Vec2 to, float duration) {
  UIRect* r = &target;
  return Vec2To(
      target, [r] { return r->AnchoredPosition(); }, [r](Vec2 p) { r->SetAnchoredPosition(p); }, to,
      duration);
}

Tween JumpAnchorTo(UIRect& target, Vec2 to, float power, int jumps, float duration, bool snapping) {
  UIRect* r = &target;
  return Vec2JumpTo(
      target, [r] { return r->AnchoredPosition(); }, [r](Vec2 p) { r->SetAnchoredPosition(p); }, to,
      power, jumps, duration, snapping);
}

}  // namespace pc
