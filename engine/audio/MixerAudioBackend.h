#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundSynth.h"

struct Mix_Chunk;

namespace pc {

// Sound through SDL_mixer on the machine's audio device. The game's sounds are made in code
// (SoundSynth: effects a piece a frame from the second frame on, each tune likewise once it
// is first played, starting when it is whole) and found by the
// source's clip name; a clip the backend has no sound for plays silently (keeping time like
// the silent backend) after one warning. Every source plays on a mixer channel of its own at
// its volume, so a tune fading out and the next fading in are two channels crossing.
class MixerAudioBackend : public AudioBackend {
 public:
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  // Follows the mixer's channel: true until the sound has really finished.
  bool IsPlaying(const AudioSource& source) const override;
  void FadeIn(AudioSource& source, float seconds) override;
  void FadeOut(AudioSource& source, float seconds) override;

  bool HasSound(std::string_view clip) const { return byName_.count(clip) > 0; }
  // Whether the clip's samples have been made yet (tunes wait for their first play).
  bool IsMade(std::string_view clip) const;
  // Makes a frame's piece of the sounds still to be made, those a source waits for first, and
  // starts the sources whose sound became whole. Called once a frame.
  void MakeSome() override;
  // Whether sounds are still to be made, or sources wait for theirs.
  bool IsMaking() const;
  int DeviceFrequency() const { return frequency_; }
  int DeviceChannels() const { return channels_; }

 private:
  friend std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* error);
  MixerAudioBackend(int frequency, int channels);

  struct Sound {
    const StockSound* stock = nullptr;
    std::vector<int16_t> samples;  // owned here; the chunk points into them
    Mix_Chunk* chunk = nullptr;
    bool failed = false;               // could not be made: plays silently
    std::optional<TuneMaking> making;  // the pieces made so far
  };
  // A source asked to play a tune before it was made.
  struct Pending {
    AudioSource* source;
    Sound* sound;
    int fadeMilliseconds;
  };

  // The clip's chunk, made now if it was not yet; nullptr when it plays silently.
  Mix_Chunk* ChunkFor(const AudioSource& source);
  // Makes what is left of the sound at once.
  bool Make(Sound& sound);
  // Turns the whole sound into the chunk.
  bool Finish(Sound& sound);
  // A tune not made yet: waits for it and true; false to play it now.
  bool Defer(AudioSource& source, int fadeMilliseconds);
  bool Waits(const AudioSource& source) const;
  bool OwnsChannel(const AudioSource& source) const;
  // Starts the chunk on the source's own channel or a free one, at the source's volume,
  // swelling in over `fadeMilliseconds` when above 0.
  void Start(AudioSource& source, Mix_Chunk* chunk, int fadeMilliseconds);

  int frequency_ = 0;
  int channels_ = 0;
  std::vector<std::unique_ptr<Sound>> sounds_;
  std::map<std::string, Sound*, std::less<>> byName_;
  // Which source last started each channel: a finished channel may be taken by another.
  std::vector<const AudioSource*> channelOwners_;
  std::set<std::string, std::less<>> warnedClips_;
  std::vector<Sound*> waiting_;  // effects still to be made, in order
  std::vector<Pending> pending_;
  SilentAudioBackend silent_;
};

// Opens the default audio device and makes the game's sounds. nullptr, with `error` saying
// why, when there is no usable device: the caller then plays silently.
std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* error);

// The mixer backend, or the silent one after the warning
// "No audio device (<why>); sounds play silently".
std::unique_ptr<AudioBackend> MakeSoundBackend();

}  // namespace pc
