/*
 * Registers the camera under the name "Camera" and binds its settings to field names, so content
 * can refer to them by string.
 */
#include "engine/scene/SceneComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Camera.h"

namespace pc {

void RegisterSceneComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("isMain", &Camera::isMain);
}

}  // namespace pc
