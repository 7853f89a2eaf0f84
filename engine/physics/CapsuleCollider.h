#pragma once

#include "engine/physics/Collider.h"

namespace pc {

// An upright capsule around its centre along the object's Y axis; the height is the whole length,
// caps included (a height below twice the radius gives a ball). The radius scales with the
// larger of the object's X and Z scales, the height with its Y scale.
class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);

  ColliderShape WorldShape() const override;
  Vec3 SizeFields() const override { return {radius_, height_, 0.0f}; }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

}  // namespace pc
