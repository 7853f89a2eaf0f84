#pragma once

namespace pc {

class ComponentRegistry;

// The scene module's components (the camera), for content to name.
void RegisterSceneComponents(ComponentRegistry& registry);

}  // namespace pc
