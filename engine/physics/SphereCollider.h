#pragma once

#include "engine/physics/Collider.h"

namespace pc {

// A ball around its centre; an unevenly scaled object gets the ball of its largest axis.
class SphereCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  ColliderShape WorldShape() const override;
  Vec3 SizeFields() const override { return {radius_, 0.0f, 0.0f}; }

 private:
  float radius_ = 0.5f;
};

}  // namespace pc
