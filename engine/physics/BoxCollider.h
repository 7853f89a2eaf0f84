#pragma once

#include "engine/physics/Collider.h"

namespace pc {

// A box around its centre, `size` along the object's local axes, scaled with the object.
class BoxCollider : public Collider {
 public:
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);

  ColliderShape WorldShape() const override;
  Vec3 SizeFields() const override { return size_; }

 private:
  Vec3 size_{1.0f};
};

}  // namespace pc
