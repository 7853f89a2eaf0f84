#pragma once

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pc {
class ComponentRegistry;
}

namespace Mgr {

// The game's two sounds: index 0 the coin, index 1 the catch.
class AudioCtr : public pc::Component {
 public:
  static void Register(pc::ComponentRegistry& registry);

  static constexpr int kCoinSound = 0;
  static constexpr int kCatchSound = 1;

  std::vector<pc::Ref<pc::AudioSource>> audioSources;
  std::vector<std::string> audioClips;

  // The catch sound restarts on every call; a coin sound never overlaps or restarts one
  // already playing.
  void PlayAudio(int audioIndex);
};

}  // namespace Mgr
