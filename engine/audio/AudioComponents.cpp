/*
 * Binds AudioSource to its content name with its four authored fields; startedAt, channel and
 * playCount stay out as runtime bookkeeping.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/Audio.h"
#include "engine/content/ComponentRegistry.h"

namespace pc {

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("length", &AudioSource::length)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop);
}

}  // namespace pc
