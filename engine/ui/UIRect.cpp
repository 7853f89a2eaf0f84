/*
 * Computes screen rectangles on demand by climbing to a root canvas or the bare screen and laying
 * out each level on the way back down. Nothing is cached, so a changed anchor, scale or screen
 * size shows in the next call, and each call costs a walk up the parents.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"

namespace pc {
namespace {

UIPlacement WholeScreen(World& world, float scale) {
  return {{Vec2(0.0f), Screen::Of(world).Size()}, Vec2(scale)};
}

// The placement an object is laid out in: its parent's, or the bare screen.
UIPlacement Outer(const SceneObject& object) {
  const SceneObject* parent = object.Parent();
  return parent != nullptr ? UIRect::Placement(*parent) : WholeScreen(object.GetWorld(), 1.0f);
}

}  // namespace

// Per axis, with a parent 400 wide, anchors 0.25 and 0.75, sizeDelta 20, pivot 0.5 and anchored
// position 10: the anchors lie at 100 and 300, the size is 220 and the pivot point is 210.
void UIRect::LocalLayout(Vec2 parentSize, Vec2& pivotPoint, Vec2& size) const {
  const Vec2 anchorLow = anchorMin * parentSize;
  const Vec2 anchorHigh = anchorMax * parentSize;
  size = anchorHigh - anchorLow + sizeDelta;
  pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
}

UIPlacement UIRect::Placement(const SceneObject& object) {
  const Canvas* canvas = object.GetComponent<Canvas>();
  // Only a root canvas ends the climb; a nested one is laid out like any other object.
  if (canvas != nullptr && canvas->IsRoot()) {
    return WholeScreen(object.GetWorld(), canvas->ScaleFactor());
  }
  return PlaceIn(object, Outer(object));
}

UIPlacement UIRect::PlaceIn(const SceneObject& object, const UIPlacement& outer) {
  const UIRect* rect = object.GetComponent<UIRect>();
  if (rect == nullptr) return outer;
  Vec2 pivotPoint;
  Vec2 size;
  rect->LocalLayout(outer.SizeInUnits(), pivotPoint, size);
  const Vec3 localScale = object.GetTransform().LocalScale();
  const Vec2 scale = outer.scale * Vec2(localScale.x, localScale.y);
  // The pivot is placed with the parent's scale alone, so the object's own scale grows it around a
  // fixed point. With the pivot at 300, size 100, pivot 0.5 and scale 2, it spans 200 to 400.
  const Vec2 pivotOnScreen = outer.rect.min + pivotPoint * outer.scale;
  const Vec2 low = pivotOnScreen - size * rect->pivot * scale;
  return {{low, low + size * scale}, scale};
}

// Leaves out the object's own local scale.
Vec2 UIRect::Size() const {
  const Vec2 parentSize = Outer(Object()).SizeInUnits();
  Vec2 pivotPoint;
  Vec2 size;
  LocalLayout(parentSize, pivotPoint, size);
  return size;
}

void UIRect::SetScreenPivotPosition(Vec2 screenPixels) {
  const UIPlacement outer = Outer(Object());
  const Vec2 parentSize = outer.SizeInUnits();
  const Vec2 anchorLow = anchorMin * parentSize;
  const Vec2 anchorHigh = anchorMax * parentSize;
  // LocalLayout's pivot formula solved for anchoredPosition, so the anchors and pivot must be set
  // before this call.
  const Vec2 wanted = (screenPixels - outer.rect.min) / outer.SafeScale();
  anchoredPosition = wanted - anchorLow - (anchorHigh - anchorLow) * pivot;
}

Vec2 UIRect::ScreenToLocal(Vec2 screenPixels) const {
  const UIPlacement placement = Placement(Object());
  const Vec2 pivotOnScreen = placement.rect.min + placement.rect.Size() * pivot;
  // Divides by the scale that includes this object's own, unlike SetScreenPivotPosition, which
  // works in the parent's units.
  return (screenPixels - pivotOnScreen) / placement.SafeScale();
}

}  // namespace pc
