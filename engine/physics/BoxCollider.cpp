/*
 * Computes the box's scaled world size and reports real size changes.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Transform.h"

namespace pc {

ColliderShape BoxCollider::WorldShape() const {
  // abs keeps dimensions positive under mirrored scale.
  return {.kind = ColliderShape::Kind::Box,
          .dimensions = glm::abs(size_ * GetTransform().LossyScale())};
}

void BoxCollider::SetSize(Vec3 size) {
  if (size == size_) return;
  size_ = size;
  FieldsChanged();
}

}  // namespace pc
