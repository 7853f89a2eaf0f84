#pragma once

namespace pc {

class ComponentRegistry;

// The render module's components (mesh renderers), for content to name.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace pc
