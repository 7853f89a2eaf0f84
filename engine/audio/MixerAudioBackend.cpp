#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundSynth.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace pc {
namespace {

constexpr int kRequestedFrequency = 44100;
constexpr int kRequestedChannels = 2;
constexpr int kChunkFrames = 1024;  // about 23 ms of latency at 44.1 kHz
constexpr int kMixingChannels = 16;
// Samples made a frame while sounds wait to be made: about a twentieth of a frame's time on a
// slow phone's browser, so the frames go on smoothly while a tune is made over a second or so.
constexpr size_t kSamplesMadeAFrame = 8192;

}  // namespace

MixerAudioBackend::MixerAudioBackend(int frequency, int channels)
    : frequency_(frequency), channels_(channels) {
  Mix_AllocateChannels(kMixingChannels);
  channelOwners_.assign(kMixingChannels, nullptr);
  for (const StockSound& stock : StockSounds()) {
    auto sound = std::make_unique<Sound>();
    sound->stock = &stock;
    for (const std::string& name : stock.names) byName_[name] = sound.get();
    // Effects are made over the first frames, a tune once a trip asks for it: nothing of this
    // holds up the first frame, and a browser plays no sound before the first touch anyway.
    if (!stock.music) waiting_.push_back(sound.get());
    sounds_.push_back(std::move(sound));
  }
}

bool MixerAudioBackend::Make(Sound& sound) {
  if (sound.making) {
    while (!sound.making->Continue(SIZE_MAX)) {
    }
  }
  return Finish(sound);
}

bool MixerAudioBackend::Finish(Sound& sound) {
  sound.samples = ToInterleavedS16(
      sound.making ? sound.making->Take() : sound.stock->make(frequency_), channels_);
  sound.making.reset();
  std::erase(waiting_, &sound);
  sound.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound.samples.data()),
                                  static_cast<Uint32>(sound.samples.size() * sizeof(int16_t)));
  if (sound.chunk != nullptr) return true;
  Log::Warning(std::string("Sound \"") + sound.stock->names.front() + "\" could not be made (" +
               Mix_GetError() + "); it plays silently");
  sound.failed = true;
  sound.samples.clear();
  return false;
}

void MixerAudioBackend::MakeSome() {
  // Sounds a source waits for come first.
  Sound* sound = !pending_.empty()   ? pending_.front().sound
                 : !waiting_.empty() ? waiting_.front()
                                     : nullptr;
  if (sound == nullptr) return;
  // An effect is made whole in one frame; a tune a piece a frame.
  if (!sound->making && sound->stock->tune >= 0)
    sound->making.emplace(sound->stock->tune, frequency_);
  if (sound->making && !sound->making->Continue(kSamplesMadeAFrame)) return;
  Finish(*sound);
  // Whoever waited for it starts now, with the whole of its fade.
  for (size_t i = 0; i < pending_.size();) {
    if (pending_[i].sound != sound) {
      ++i;
      continue;
    }
    const Pending pending = pending_[i];
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    if (sound->chunk == nullptr) {
      silent_.FadeIn(*pending.source, static_cast<float>(pending.fadeMilliseconds) / 1000.0f);
    } else {
      Start(*pending.source, sound->chunk, pending.fadeMilliseconds);
    }
  }
}

bool MixerAudioBackend::IsMaking() const { return !waiting_.empty() || !pending_.empty(); }

bool MixerAudioBackend::Waits(const AudioSource& source) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [&](const Pending& pending) { return pending.source == &source; });
}

bool MixerAudioBackend::Defer(AudioSource& source, int fadeMilliseconds) {
  auto it = byName_.find(source.clip);
  if (it == byName_.end() || !it->second->stock->music || it->second->chunk != nullptr ||
      it->second->failed) {
    return false;
  }
  // A tune takes far longer to make than a frame: it is made over the next frames and starts
  // when it is whole. Until then the source reads as playing.
  Stop(source);
  pending_.push_back({&source, it->second, fadeMilliseconds});
  return true;
}

bool MixerAudioBackend::IsMade(std::string_view clip) const {
  auto it = byName_.find(clip);
  return it != byName_.end() && it->second->chunk != nullptr;
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  for (auto& sound : sounds_) {
    if (sound->chunk != nullptr) Mix_FreeChunk(sound->chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioSource& source) {
  auto it = byName_.find(source.clip);
  if (it == byName_.end()) {
    if (warnedClips_.insert(source.clip).second) {
      Log::Warning("No sound \"" + source.clip + "\" for the audio source on \"" +
                   source.Object().Path() + "\"; it plays silently");
    }
    return nullptr;
  }
  Sound& sound = *it->second;
  if (sound.chunk == nullptr && !sound.failed) Make(sound);
  return sound.chunk;
}

// A source's channel number can be stale: if A finished on channel 3 and B then started there, A
// still holds 3 but the owner is B, so A must not halt it.
bool MixerAudioBackend::OwnsChannel(const AudioSource& source) const {
  return source.channel >= 0 && source.channel < static_cast<int>(channelOwners_.size()) &&
         channelOwners_[static_cast<size_t>(source.channel)] == &source;
}

void MixerAudioBackend::Start(AudioSource& source, Mix_Chunk* chunk, int fadeMilliseconds) {
  // Restarting reuses the source's own channel; otherwise any free one, chosen here so that
  // its volume is set before the sound starts (a fade rises to the channel's volume).
  const int channel = OwnsChannel(source) ? source.channel : Mix_GroupAvailable(-1);
  if (channel < 0) {
    // Every channel busy: the sound is lost, as on any mixer; the source reads as stopped.
    source.channel = -1;
    return;
  }
  Mix_Volume(channel, static_cast<int>(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  const int loops = source.loop ? -1 : 0;
  const int started = fadeMilliseconds > 0
                          ? Mix_FadeInChannel(channel, chunk, loops, fadeMilliseconds)
                          : Mix_PlayChannel(channel, chunk, loops);
  if (started < 0) {
    source.channel = -1;
    return;
  }
  if (channel >= static_cast<int>(channelOwners_.size())) {
    channelOwners_.resize(static_cast<size_t>(channel) + 1, nullptr);
  }
  channelOwners_[static_cast<size_t>(channel)] = &source;
  source.channel = channel;
}

void MixerAudioBackend::Play(AudioSource& source) {
  if (Defer(source, 0)) return;
  Mix_Chunk* chunk = ChunkFor(source);
  if (chunk == nullptr) {
    silent_.Play(source);
    return;
  }
  Start(source, chunk, 0);
}

void MixerAudioBackend::FadeIn(AudioSource& source, float seconds) {
  if (Defer(source, static_cast<int>(std::lround(std::max(seconds, 0.0f) * 1000.0f)))) return;
  Mix_Chunk* chunk = ChunkFor(source);
  if (chunk == nullptr) {
    silent_.FadeIn(source, seconds);
    return;
  }
  Start(source, chunk, static_cast<int>(std::lround(std::max(seconds, 0.0f) * 1000.0f)));
}

void MixerAudioBackend::FadeOut(AudioSource& source, float seconds) {
  silent_.FadeOut(source, seconds);
  // Not heard yet: nothing to fade, so it never starts.
  if (Waits(source)) {
    Stop(source);
    return;
  }
  if (!OwnsChannel(source) || Mix_Playing(source.channel) == 0) return;
  const int milliseconds = static_cast<int>(std::lround(seconds * 1000.0f));
  // The mixer will not fade a channel whose volume is still 0 (a fade-in not yet begun): there
  // is nothing to hear, so it simply stops.
  if (milliseconds <= 0 || Mix_Volume(source.channel, -1) == 0) {
    Stop(source);
    return;
  }
  // Already dying away: a second fade-out never lengthens the first.
  if (Mix_FadingChannel(source.channel) == MIX_FADING_OUT) return;
  Mix_FadeOutChannel(source.channel, milliseconds);
}

void MixerAudioBackend::Stop(AudioSource& source) {
  silent_.Stop(source);
  std::erase_if(pending_, [&](const Pending& pending) { return pending.source == &source; });
  if (!OwnsChannel(source)) return;
  Mix_HaltChannel(source.channel);
  channelOwners_[static_cast<size_t>(source.channel)] = nullptr;
  source.channel = -1;
}

bool MixerAudioBackend::IsPlaying(const AudioSource& source) const {
  if (Waits(source)) return true;
  auto it = byName_.find(source.clip);
  if (it == byName_.end() || it->second->failed) return silent_.IsPlaying(source);
  return OwnsChannel(source) && Mix_Playing(source.channel) != 0;
}

std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<AudioBackend> {
    if (error != nullptr) *error = std::move(why);
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  if (Mix_OpenAudio(kRequestedFrequency, AUDIO_S16SYS, kRequestedChannels, kChunkFrames) != 0) {
    std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  // The device may settle on another rate or channel count, which the samples adapt to, but they
  // are always 16-bit.
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_S16SYS ||
      channels < 1) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail("the device offers no 16-bit output");
  }
  return std::unique_ptr<AudioBackend>(new MixerAudioBackend(frequency, channels));
}

std::unique_ptr<AudioBackend> MakeSoundBackend() {
  std::string error;
  if (auto backend = MakeMixerBackend(&error)) return backend;
  Log::Warning("No audio device (" + error + "); sounds play silently");
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace pc
