#pragma once

#include "engine/physics/Collider.h"

namespace pc {

// An upright capsule around `center` along the object's Y axis; `height` is the whole length,
// caps included (a height below twice the radius gives a ball). The radius scales with the
// larger of the object's X and Z scales, the height with its Y scale.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;

  ColliderShape WorldShape() const override;
  Vec3 SizeFields() const override { return {radius, height, 0.0f}; }
};

}  // namespace pc
