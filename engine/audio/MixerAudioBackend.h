#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"

struct Mix_Chunk;

namespace pc {

// Sound through SDL_mixer on the machine's audio device. The game's sounds are made in code
// at start-up (SoundSynth) and found by the source's clip name; a clip the backend has no
// sound for plays silently (keeping time like the silent backend) after one warning.
class MixerAudioBackend : public AudioBackend {
 public:
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  // Follows the mixer's channel: true until the sound has really finished.
  bool IsPlaying(const AudioSource& source) const override;

  bool HasSound(std::string_view clip) const { return chunks_.count(clip) > 0; }
  int DeviceFrequency() const { return frequency_; }
  int DeviceChannels() const { return channels_; }

 private:
  friend std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* error);
  MixerAudioBackend(int frequency, int channels);

  struct Sound {
    std::vector<int16_t> samples;  // owned here; the chunk points into them
    Mix_Chunk* chunk = nullptr;
  };

  Mix_Chunk* ChunkFor(const AudioSource& source);
  bool OwnsChannel(const AudioSource& source) const;

  int frequency_ = 0;
  int channels_ = 0;
  std::vector<std::unique_ptr<Sound>> sounds_;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
  // Which source last started each channel: a finished channel may be taken by another.
  std::vector<const AudioSource*> channelOwners_;
  std::set<std::string, std::less<>> warnedClips_;
  SilentAudioBackend silent_;
};

// Opens the default audio device and makes the game's sounds. nullptr, with `error` saying
// why, when there is no usable device: the caller then plays silently.
std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* error);

// The mixer backend, or the silent one after the warning
// "No audio device (<why>); sounds play silently".
std::unique_ptr<AudioBackend> MakeSoundBackend();

}  // namespace pc
