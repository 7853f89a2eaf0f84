#pragma once

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace pc {

// Keeps its object (a camera) at a fixed offset from a target, easing after it. Runs late,
// after the frame's movement, tweens and animation have placed the target.
class CameraFollow : public Component {
 public:
  CameraFollow() { UseHooks(kLateFrameHook); }

  Ref<Transform> target;
  // Offset from the target in world space; taken from the scene placement when it starts.
  Vec3 offset{0.0f};
  bool offsetFromPlacement = true;
  // How quickly the camera closes the gap, per second (0 = it snaps to the target).
  float followSpeed = 6.0f;

 protected:
  // The scene is in place: reads the offset from where camera and target stand.
  void OnStarted() override;
  void OnLateFrame() override;
};

void RegisterCameraFollow(ComponentRegistry& registry);

}  // namespace pc
