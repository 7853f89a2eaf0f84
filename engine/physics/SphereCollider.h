#pragma once

#include "engine/physics/Collider.h"

namespace pc {

// A ball around `center`; an unevenly scaled object gets the ball of its largest axis.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  ColliderShape WorldShape() const override;
  Vec3 SizeFields() const override { return {radius, 0.0f, 0.0f}; }
};

}  // namespace pc
