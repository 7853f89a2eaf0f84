#pragma once

#include "engine/physics/Collider.h"

namespace pc {

// A box around `center`, `size` along the object's local axes, scaled with the object.
class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};

  ColliderShape WorldShape() const override;
  Vec3 SizeFields() const override { return size; }
};

}  // namespace pc
