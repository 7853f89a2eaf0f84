#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

class Canvas;
class SceneObject;

// An axis-aligned rectangle in screen pixels (origin bottom-left).
struct ScreenRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

// Where a UI object's children are laid out: its rectangle on the screen and the pixels per
// canvas unit at its level (the canvas scale times every local scale on the way down).
struct UIPlacement {
  ScreenRect rect;
  Vec2 scale{1.0f};

  // A rectangle scaled to nothing has no room inside: its size is 0, never a division by 0.
  Vec2 SafeScale() const { return glm::max(glm::abs(scale), Vec2(1e-6f)); }
  Vec2 SizeInUnits() const { return glm::abs(rect.Size()) / SafeScale(); }
};

// A UI rectangle inside its parent's rectangle. The anchors are fractions of the parent
// (equal anchors pin a point, different ones stretch); the pivot is the rectangle's own
// reference point, 0..1 across it; the anchored position moves the pivot away from the
// anchor point, and sizeDelta is the size beyond the anchors' span, in canvas units. The
// object's local scale scales the rectangle around its pivot, and its children with it.
class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  Vec2 AnchoredPosition() const { return anchoredPosition; }
  void SetAnchoredPosition(Vec2 p) { anchoredPosition = p; }

  // Computed through the parents and the canvas scale for the current screen size.
  ScreenRect ScreenRectangle() const { return Placement(Object()).rect; }
  // Size in canvas units.
  Vec2 Size() const;
  // Moves the anchored position so that the pivot lands on that screen point.
  void SetScreenPivotPosition(Vec2 screenPixels);
  // A screen point in canvas units relative to this rectangle's pivot.
  Vec2 ScreenToLocal(Vec2 screenPixels) const;

  // The rectangle an object's children lay out in: a root canvas covers the screen, a
  // rectangle is placed in its parent's, and any other object passes its parent's on. A
  // root object outside any canvas gets the screen at one pixel per unit.
  static UIPlacement Placement(const SceneObject& object);
  // The same, given the placement the object sits in (for walks down a whole tree).
  static UIPlacement PlaceIn(const SceneObject& object, const UIPlacement& outer);

 private:
  // Pivot point and size, in the parent's units relative to the parent's minimum corner.
  void LocalLayout(Vec2 parentSize, Vec2& pivotPoint, Vec2& size) const;
};

}  // namespace pc
