/*
 * Sends every source's play, stop and query calls to the world's audio system, or to one shared
 * silent backend when there is none, which tells playing from game time alone.
 */
#include "engine/audio/Audio.h"

namespace pc {
namespace {
SilentAudioBackend& FallbackBackend() {
  static SilentAudioBackend backend;
  return backend;
}
}  // namespace

void SilentAudioBackend::Play(AudioSource& source) { source.startedAt = source.GetWorld().Time(); }

void SilentAudioBackend::Stop(AudioSource& source) { source.startedAt = -1.0; }

bool SilentAudioBackend::IsPlaying(const AudioSource& source) const {
  if (source.startedAt < 0.0) return false;
  if (source.loop) return true;
  // The end is exclusive: a 0.5 second clip started at game time 10 stops reading as playing at
  // 10.5.
  return source.GetWorld().Time() < source.startedAt + static_cast<double>(source.length);
}

AudioBackend& AudioSource::Backend() const {
  if (auto* system = GetWorld().GetSystem<AudioSystem>()) return system->Backend();
  return FallbackBackend();
}

void AudioSource::Play() {
  ++playCount;
  Backend().Play(*this);
}

void AudioSource::Stop() { Backend().Stop(*this); }

bool AudioSource::IsPlaying() const { return Backend().IsPlaying(*this); }

}  // namespace pc
