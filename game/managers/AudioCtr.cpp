/*
 * Plays a sound by its index in audioSources, with a different replay rule for each of the two
 * sounds.
 */
#include "game/managers/AudioCtr.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace Mgr {

void AudioCtr::PlayAudio(int audioIndex) {
  if (audioIndex < 0 || audioIndex >= static_cast<int>(audioSources.size()) ||
      !audioSources[static_cast<size_t>(audioIndex)]) {
    pc::Log::Warning("AudioCtr on \"" + Object().Name() + "\" has no audio source " +
                     std::to_string(audioIndex) + "; nothing played");
    return;
  }
  pc::AudioSource& source = *audioSources[static_cast<size_t>(audioIndex)];
  // Any other index is silent even when it has a source: with three sources bound, index 2 passes
  // the check above, plays nothing and logs nothing.
  if (audioIndex == kCatchSound) {
    source.Play();
  } else if (audioIndex == kCoinSound && !source.IsPlaying()) {
    source.Play();
  }
}

void AudioCtr::Register(pc::ComponentRegistry& r) {
  r.Register<AudioCtr>("AudioCtr")
      .Field("audioSources", &AudioCtr::audioSources)
      .Field("audioClips", &AudioCtr::audioClips);
}

}  // namespace Mgr
