/*
 * Routes each source's calls to its world's audio backend and implements the backend that keeps
 * time instead of making sound. Nothing ticks here: starting or fading only stamps world time on
 * the source, and IsPlaying and Gain work out the answer from those stamps when asked. A negative
 * stamp means not started, or not fading out.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <utility>

namespace pc {
namespace {
// One instance serves every world without an AudioSystem, so their cues share one record.
SilentAudioBackend& FallbackBackend() {
  static SilentAudioBackend backend;
  return backend;
}
}  // namespace

void SilentAudioBackend::Note(AudioCue::Kind kind, const AudioSource& source, float seconds) {
  record_.push_back({kind, source.clip, source.GetWorld().Time(), seconds});
  if (record_.size() > kRecordLength) record_.pop_front();
}

void SilentAudioBackend::Play(AudioSource& source) {
  source.startedAt = source.GetWorld().Time();
  source.fadeInSeconds = 0.0f;
  source.fadeOutAt = -1.0;
  Note(AudioCue::Kind::Play, source, 0.0f);
}

void SilentAudioBackend::FadeIn(AudioSource& source, float seconds) {
  // Play must come first: it clears the fade fields and appends the cue that is then rewritten as
  // a FadeIn, so one start leaves one cue.
  Play(source);
  source.fadeInSeconds = std::max(seconds, 0.0f);
  record_.back().kind = AudioCue::Kind::FadeIn;
  record_.back().seconds = source.fadeInSeconds;
}

void SilentAudioBackend::FadeOut(AudioSource& source, float seconds) {
  if (!IsPlaying(source)) return;
  // Stopping here keeps fadeOutSeconds above zero for the division in Gain.
  if (seconds <= 0.0f) {
    Stop(source);
    return;
  }
  // A second fade-out never lengthens the first.
  if (source.fadeOutAt >= 0.0) return;
  source.fadeOutAt = source.GetWorld().Time();
  source.fadeOutSeconds = seconds;
  Note(AudioCue::Kind::FadeOut, source, seconds);
}

void SilentAudioBackend::Stop(AudioSource& source) {
  // Checked before the stamps are cleared, since IsPlaying reads them; a sound that already ran
  // out leaves no Stop cue.
  if (IsPlaying(source)) Note(AudioCue::Kind::Stop, source, 0.0f);
  source.startedAt = -1.0;
  source.fadeOutAt = -1.0;
}

bool SilentAudioBackend::IsPlaying(const AudioSource& source) const {
  if (source.startedAt < 0.0) return false;
  const double now = source.GetWorld().Time();
  // Tested before loop, so a finished fade-out ends a looping source too.
  if (source.fadeOutAt >= 0.0 && now >= source.fadeOutAt + source.fadeOutSeconds) return false;
  if (source.loop) return true;
  return now < source.startedAt + static_cast<double>(source.length);
}

float SilentAudioBackend::Gain(const AudioSource& source) const {
  if (!IsPlaying(source)) return 0.0f;
  const double now = source.GetWorld().Time();
  double gain = std::clamp(static_cast<double>(source.volume), 0.0, 1.0);
  if (source.fadeInSeconds > 0.0f) {
    gain *= std::min(1.0, (now - source.startedAt) / source.fadeInSeconds);
  }
  // Both fades multiply: at volume 0.8, 1.5 s into a 2 s fade-in and 0.5 s into a 2 s fade-out,
  // the gain is 0.8 * 0.75 * 0.75 = 0.45.
  if (source.fadeOutAt >= 0.0) {
    gain *= std::max(0.0, 1.0 - (now - source.fadeOutAt) / source.fadeOutSeconds);
  }
  return static_cast<float>(gain);
}

int SilentAudioBackend::Count(AudioCue::Kind kind, const std::string& clip) const {
  return static_cast<int>(std::count_if(record_.begin(), record_.end(), [&](const AudioCue& cue) {
    return cue.kind == kind && (clip.empty() || cue.clip == clip);
  }));
}

// Looked up on every call, so a backend replaced through SetBackend takes effect at the next one.
AudioBackend& AudioSource::Backend() const {
  if (auto* system = GetWorld().GetSystem<AudioSystem>()) return system->Backend();
  return FallbackBackend();
}

void AudioSource::Play() {
  ++playCount;
  Backend().Play(*this);
}

void AudioSource::FadeIn(float seconds) {
  ++playCount;
  Backend().FadeIn(*this, seconds);
}

void AudioSource::FadeOut(float seconds) { Backend().FadeOut(*this, seconds); }

void AudioSource::Stop() { Backend().Stop(*this); }

bool AudioSource::IsPlaying() const { return Backend().IsPlaying(*this); }

// The exchange yields the flag's old value, so the first call only sets it.
void AudioSystem::OnDraw(World& /*world*/) {
  // The first frame goes out with nothing made: the first piece waits for the second.
  if (std::exchange(drawnOnce_, true)) backend_->MakeSome();
}

}  // namespace pc
