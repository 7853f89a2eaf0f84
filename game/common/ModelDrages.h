#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/ObjectPointerRouter.h"

// Lets the player drag its object with the pointer: the object follows the pointer at its own
// distance from the main camera, and the point where it was grabbed stays under the pointer.
class ModelDrages : public pc::Component, public pc::ObjectPointerHandler {
 public:
  // The world point under `ScreenPoint` (pixels) on the plane facing the main camera at
  // `target`'s depth. Needs a main camera; without one, `target`'s own position.
  static pc::Vec3 MyScreenPointToWorldPoint(pc::Vec3 ScreenPoint, const pc::Transform& target);

  void OnObjectPointerDown(pc::Vec2 screen) override;
  void OnObjectPointerDrag(pc::Vec2 screen) override;

  pc::Vec3 Offset() const { return offset; }

 private:
  pc::Vec3 startPos{0.0f};
  pc::Vec3 endPos{0.0f};
  pc::Vec3 offset{0.0f};
};
