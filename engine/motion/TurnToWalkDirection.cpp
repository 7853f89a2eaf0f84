/*
 * Rotates the model towards the walk direction by a limited angle each late frame.
 */
#include "engine/motion/TurnToWalkDirection.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/motion/Walker.h"

namespace pc {

void TurnToWalkDirection::OnLateFrame() {
  const Walker* walker = GetComponent<Walker>();
  if (walker == nullptr) return;
  const Vec3 direction = walker->WalkDirection();
  if (glm::length(direction) < 1e-3f) return;
  Transform& turned = model ? *model.Get() : GetTransform();
  const Quat target = glm::quatLookAtLH(glm::normalize(direction), kUp);
  const Quat current = turned.Rotation();
  // q and -q are the same rotation, so abs picks the shorter way; min keeps rounding from pushing
  // acos out of range.
  const float cosHalf = std::min(1.0f, std::abs(glm::dot(current, target)));
  const float angle = glm::degrees(2.0f * std::acos(cosHalf));
  const float step = turnSpeed * GetWorld().DeltaTime();
  // At 720 degrees per second and a 0.025 s frame, step is 18, so a 90 degree turn slerps by 0.2.
  turned.SetRotation(angle <= step ? target : glm::slerp(current, target, step / angle));
}

}  // namespace pc
