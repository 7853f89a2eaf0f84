#include "engine/motion/TurnTowardsPoint.h"

#include "engine/core/Transform.h"

namespace pc {

void TurnTowardsPoint::Face() {
  Transform& t = GetTransform();
  const Vec3 toPoint = point - t.Position();
  // Standing on the point there is nothing to face: keep the last heading.
  if (glm::dot(toPoint, toPoint) < 1e-8f) return;
  // Straight above or below, world up cannot be the view's up.
  const Vec3 dir = glm::normalize(toPoint);
  const bool vertical = glm::length(glm::cross(dir, kUp)) < 1e-4f;
  t.LookAt(point, vertical ? kForward : kUp);
}

}  // namespace pc
