#pragma once

namespace pc {

class ComponentRegistry;

// The audio module's components (audio sources), for content to name.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace pc
