#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

// Keeps its object facing a world position: after every frame, while enabled, its forward
// axis points at `point` with world up as up (the guide arrow turning to its goal).
class TurnTowardsPoint : public Component {
 public:
  Vec3 point{0.0f};

  TurnTowardsPoint() { UseHooks(kLateFrameHook); }

  void SetPoint(Vec3 worldPoint) { point = worldPoint; }
  Vec3 Point() const { return point; }
  // Turns at once, without waiting for the late hook.
  void Face();

 protected:
  void OnLateFrame() override { Face(); }
};

}  // namespace pc
