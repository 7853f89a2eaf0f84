#pragma once

namespace pc {

class ComponentRegistry;

// The movement controller's components (walker, its input and mover, the model turner) and the
// turner that faces a point (the guide arrow), for content to name.
void RegisterMotionComponents(ComponentRegistry& registry);

}  // namespace pc
