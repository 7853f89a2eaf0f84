/*
 * Maps a world point to canvas coordinates by way of the camera's viewport, scaled to the canvas's
 * reference resolution.
 */
#include "game/helpers/TransformHelper.h"

#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"

namespace Helper {

pc::Vec3 TransformHelper::WorldToUI(pc::Transform* /*trans*/, const pc::Camera& camera,
                                    pc::Vec3 pos) {
  pc::Vec2 reference{1080.0f, 1920.0f};
  if (pc::SceneObject* root = camera.GetWorld().Find("UIRoot")) {
    if (const auto* canvas = root->GetComponent<pc::Canvas>())
      reference = canvas->referenceResolution;
  }
  const pc::Vec3 viewport = camera.WorldToViewport(pos);
  // Moves the origin from the viewport's corner to the canvas centre: at 1080 x 1920, viewport
  // (0.75, 0.5) gives (810 - 540, 960 - 960) = (270, 0).
  return {viewport.x * reference.x - reference.x * 0.5f,
          viewport.y * reference.y - reference.y * 0.5f, 0.0f};
}

}  // namespace Helper
