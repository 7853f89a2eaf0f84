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

}  // namespace

MixerAudioBackend::MixerAudioBackend(int frequency, int channels)
    : frequency_(frequency), channels_(channels) {
  Mix_AllocateChannels(kMixingChannels);
  channelOwners_.assign(kMixingChannels, nullptr);
  for (const StockSound& stock : StockSounds()) {
    auto sound = std::make_unique<Sound>();
    sound->stock = &stock;
    for (const std::string& name : stock.names) byName_[name] = sound.get();
    // Effects are ready before the first is needed; a tune is made on the trip that needs it.
    if (!stock.music) Make(*sound);
    sounds_.push_back(std::move(sound));
  }
}

bool MixerAudioBackend::Make(Sound& sound) {
  sound.samples = ToInterleavedS16(sound.stock->make(frequency_), channels_);
  sound.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound.samples.data()),
                                  static_cast<Uint32>(sound.samples.size() * sizeof(int16_t)));
  if (sound.chunk != nullptr) return true;
  Log::Warning(std::string("Sound \"") + sound.stock->names.front() + "\" could not be made (" +
               Mix_GetError() + "); it plays silently");
  sound.failed = true;
  sound.samples.clear();
  return false;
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
  Mix_Chunk* chunk = ChunkFor(source);
  if (chunk == nullptr) {
    silent_.Play(source);
    return;
  }
  Start(source, chunk, 0);
}

void MixerAudioBackend::FadeIn(AudioSource& source, float seconds) {
  Mix_Chunk* chunk = ChunkFor(source);
  if (chunk == nullptr) {
    silent_.FadeIn(source, seconds);
    return;
  }
  Start(source, chunk, static_cast<int>(std::lround(std::max(seconds, 0.0f) * 1000.0f)));
}

void MixerAudioBackend::FadeOut(AudioSource& source, float seconds) {
  silent_.FadeOut(source, seconds);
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
  if (!OwnsChannel(source)) return;
  Mix_HaltChannel(source.channel);
  channelOwners_[static_cast<size_t>(source.channel)] = nullptr;
  source.channel = -1;
}

bool MixerAudioBackend::IsPlaying(const AudioSource& source) const {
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
