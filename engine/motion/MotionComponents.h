#pragma once

namespace pc {

class ComponentRegistry;

// The movement controller's components (walker, its input and mover, the model turner), for
// content to name.
void RegisterMotionComponents(ComponentRegistry& registry);

}  // namespace pc
