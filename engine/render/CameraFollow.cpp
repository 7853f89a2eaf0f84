/*
 * Moves its object towards the target's position plus an offset each late frame, and registers the
 * component's fields for content.
 */
#include "engine/render/CameraFollow.h"

#include <cmath>

#include "engine/core/World.h"

namespace pc {

void CameraFollow::OnStarted() {
  // Otherwise the offset given in content stays.
  if (offsetFromPlacement && target) offset = GetTransform().Position() - target->Position();
}

void CameraFollow::OnLateFrame() {
  if (!target) return;
  const Vec3 wanted = target->Position() + offset;
  // At speed 6 and 1/60 s the blend is 1 - exp(-0.1), about 0.095; two such frames close as much
  // as one of 1/30 s.
  const float dt = GetWorld().DeltaTime();
  // Frame-rate independent easing: the same share of the gap closes per second.
  const float blend = followSpeed <= 0.0f ? 1.0f : 1.0f - std::exp(-followSpeed * dt);
  const Vec3 at = GetTransform().Position();
  GetTransform().SetPosition(at + (wanted - at) * blend);
}

void RegisterCameraFollow(ComponentRegistry& registry) {
  registry.Register<CameraFollow>("CameraFollow")
      .Field("target", &CameraFollow::target)
      .Field("offset", &CameraFollow::offset)
      .Field("offsetFromPlacement", &CameraFollow::offsetFromPlacement)
      .Field("followSpeed", &CameraFollow::followSpeed);
}

}  // namespace pc
