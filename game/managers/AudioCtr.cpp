/*
 * Plays effects, crossfades island tunes and buzzes, asking Settings before it does so. The static
 * cues find the shared player and pass on to its methods, or do nothing without one. tune_ and
 * departing_ record which tune is wanted and whether a trip is fading it, so that a settings
 * change can bring back the right one.
 */
#include "game/managers/AudioCtr.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Haptics.h"
#include "game/managers/GameMgr.h"

namespace Mgr {

AudioCtr* AudioCtr::Shared() {
  GameMgr* game = GameMgr::Instance();
  return game != nullptr ? game->audioCtr.Get() : nullptr;
}

void AudioCtr::Cue(int audioIndex, int buzzMilliseconds) {
  AudioCtr* audio = Shared();
  if (audio == nullptr) return;
  audio->PlayAudio(audioIndex);
  // The buzz does not depend on the sound: a cue with effects off or without its source still
  // buzzes.
  if (buzzMilliseconds > 0) audio->Buzz(buzzMilliseconds);
}

void AudioCtr::CueBuzz(int milliseconds) {
  if (AudioCtr* audio = Shared()) audio->Buzz(milliseconds);
}

void AudioCtr::CueIslandTune(int island) {
  if (AudioCtr* audio = Shared()) audio->PlayIslandTune(island);
}

void AudioCtr::CueTuneFadeOut() {
  if (AudioCtr* audio = Shared()) audio->FadeOutTune();
}

void AudioCtr::OnEnabled() {
  settingsListener_ = Settings::Instance().Listen([this] { ApplySettings(); });
  buttonListener_ =
      pc::ButtonPresses::Of(GetWorld()).Listen([this](pc::UIButton&) { PlayAudio(kButtonSound); });
  ApplySettings();
}

void AudioCtr::OnDisabled() {
  // Both callbacks capture `this`, so they must not outlive the enabled component.
  Settings::Instance().Unlisten(settingsListener_);
  pc::ButtonPresses::Of(GetWorld()).Unlisten(buttonListener_);
}

void AudioCtr::PlayAudio(int audioIndex) {
  // Checked before the settings, so an unusable index is logged even with effects off, once per
  // index.
  if (audioIndex < 0 || audioIndex >= static_cast<int>(audioSources.size()) ||
      !audioSources[static_cast<size_t>(audioIndex)]) {
    if (warned_.insert(audioIndex).second) {
      pc::Log::Warning("AudioCtr on \"" + Object().Name() + "\" has no audio source " +
                       std::to_string(audioIndex) + "; nothing played");
    }
    return;
  }
  if (!Settings::Instance().SoundEffects()) return;
  pc::AudioSource& source = *audioSources[static_cast<size_t>(audioIndex)];
  if (audioIndex == kCoinSound && source.IsPlaying()) return;
  source.Play();
}

pc::AudioSource* AudioCtr::TuneSource(int island) {
  if (island < 0 || island >= static_cast<int>(musicSources.size())) return nullptr;
  return musicSources[static_cast<size_t>(island)].Get();
}

void AudioCtr::PlayIslandTune(int island) {
  const bool music = Settings::Instance().Music();
  // While departing, even the same island goes on below and fades its tune in anew.
  if (island == tune_ && !departing_) {
    pc::AudioSource* current = TuneSource(island);
    if (current != nullptr && music && !current->IsPlaying()) current->FadeIn(kTuneFadeSeconds);
    return;
  }
  // A rebuild without the trip's fade (a start over) still crosses from one tune to the next.
  if (pc::AudioSource* old = TuneSource(tune_)) old->FadeOut(kTuneFadeSeconds);
  // Recorded even with music off, so ApplySettings knows what to fade in later.
  tune_ = island;
  departing_ = false;
  pc::AudioSource* next = TuneSource(island);
  if (next == nullptr) {
    // Islands share warned_ with sound indexes, so they are mapped below zero: island 0 becomes
    // -1, island 3 becomes -4.
    if (warned_.insert(-1 - island).second) {
      pc::Log::Warning("AudioCtr on \"" + Object().Name() + "\" has no tune for island " +
                       std::to_string(island) + "; the island plays without music");
    }
    return;
  }
  if (music) next->FadeIn(kTuneFadeSeconds);
}

void AudioCtr::FadeOutTune() {
  departing_ = true;
  if (pc::AudioSource* current = TuneSource(tune_)) current->FadeOut(kTuneFadeSeconds);
}

void AudioCtr::Buzz(int milliseconds) {
  if (!Settings::Instance().Vibration()) return;
  // A light tick at 10.0 lets the next through from 10.25 on. Longer buzzes skip the gap and leave
  // its clock alone.
  if (milliseconds <= kLightBuzz) {
    const double now = GetWorld().Time();
    if (now - lastLightBuzz_ < kLightBuzzGap) return;
    lastLightBuzz_ = now;
  }
  pc::Haptics::Of(GetWorld()).Buzz(milliseconds);
}

void AudioCtr::ApplySettings() {
  const Settings& settings = Settings::Instance();
  if (!settings.SoundEffects()) {
    for (const auto& source : audioSources) {
      if (source && source->IsPlaying()) source->Stop();
    }
  }
  if (!settings.Music()) {
    for (const auto& source : musicSources) {
      if (source && source->IsPlaying()) source->Stop();
    }
    return;
  }
  pc::AudioSource* current = TuneSource(tune_);
  // A tune fading for a trip is left alone; otherwise it would swell again during the trip.
  if (current != nullptr && !departing_ && !current->IsPlaying()) {
    current->FadeIn(kTuneResumeSeconds);
  }
}

void AudioCtr::Register(pc::ComponentRegistry& r) {
  r.Register<AudioCtr>("AudioCtr")
      .Field("audioSources", &AudioCtr::audioSources)
      .Field("musicSources", &AudioCtr::musicSources)
      .Field("audioClips", &AudioCtr::audioClips);
}

}  // namespace Mgr
