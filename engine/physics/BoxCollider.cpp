#include "engine/physics/BoxCollider.h"

#include "engine/core/Transform.h"

namespace pc {

ColliderShape BoxCollider::WorldShape() const {
  return {.kind = ColliderShape::Kind::Box,
          .dimensions = glm::abs(size * GetTransform().LossyScale())};
}

}  // namespace pc
