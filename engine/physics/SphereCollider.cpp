/*
 * Derives the world-space ball from radius and object scale, and tells the physics when the radius
 * really changes.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace pc {

ColliderShape SphereCollider::WorldShape() const {
  const Vec3 s = glm::abs(GetTransform().LossyScale());
  // Mirrored axes count by size: radius 0.5 at scale (-2, 1, 3) gives 1.5.
  const float r = std::abs(radius_) * std::max({s.x, s.y, s.z});
  return {.kind = ColliderShape::Kind::Sphere, .dimensions = Vec3(r, 0.0f, 0.0f)};
}

void SphereCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  FieldsChanged();
}

}  // namespace pc
