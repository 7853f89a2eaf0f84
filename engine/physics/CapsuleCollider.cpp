/*
 * Sizes a capsule in world units from its transform's scale and reports real field changes.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace pc {

ColliderShape CapsuleCollider::WorldShape() const {
  const Vec3 s = glm::abs(GetTransform().LossyScale());
  const float r = std::abs(radius_) * std::max(s.x, s.z);
  // Height spans both caps, so at unit scale radius 1 with height 1 gives 2, a sphere.
  const float h = std::max(std::abs(height_) * s.y, 2.0f * r);
  return {.kind = ColliderShape::Kind::Capsule, .dimensions = Vec3(r, h, 0.0f)};
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  FieldsChanged();
}

void CapsuleCollider::SetHeight(float height) {
  // Setting the same value again must not trigger a recheck.
  if (height == height_) return;
  height_ = height;
  FieldsChanged();
}

}  // namespace pc
