#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace pc {

ColliderShape CapsuleCollider::WorldShape() const {
  const Vec3 s = glm::abs(GetTransform().LossyScale());
  const float r = std::abs(radius) * std::max(s.x, s.z);
  const float h = std::max(std::abs(height) * s.y, 2.0f * r);
  return {.kind = ColliderShape::Kind::Capsule, .dimensions = Vec3(r, h, 0.0f)};
}

}  // namespace pc
