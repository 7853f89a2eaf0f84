#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace pc {

class AudioSource;

// Where sounds go. The silent backend keeps time instead of sound, so a source still reads
// as playing for its clip's length of game time and rules such as "never overlap the coin
// sound" behave the same with or without a sound device.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(AudioSource& source) = 0;
  virtual void Stop(AudioSource& source) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  // Plays from the beginning with the volume rising from silence over `seconds`.
  virtual void FadeIn(AudioSource& source, float seconds) = 0;
  // Lowers a playing source to silence over `seconds`, then stops it.
  virtual void FadeOut(AudioSource& source, float seconds) = 0;
  // Once a frame: a backend that makes its sounds makes a frame's piece of them.
  virtual void MakeSome() {}
};

// What a silent backend was asked to do: what would have been heard, when.
struct AudioCue {
  enum class Kind { Play, FadeIn, FadeOut, Stop };
  Kind kind = Kind::Play;
  std::string clip;
  double at = 0.0;       // game time
  float seconds = 0.0f;  // of the fade
};

class SilentAudioBackend : public AudioBackend {
 public:
  // The record keeps this many of the latest cues: a long headless run never grows it further.
  static constexpr size_t kRecordLength = 1024;

  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void FadeIn(AudioSource& source, float seconds) override;
  void FadeOut(AudioSource& source, float seconds) override;

  // The source's loudness now, 0 to its volume, following its fades: what a mixer would mix.
  float Gain(const AudioSource& source) const;

  // Every start, fade and stop of a sound that was playing, oldest first.
  const std::deque<AudioCue>& Record() const { return record_; }
  // Cues of one kind (and clip, when one is named) in the record.
  int Count(AudioCue::Kind kind, const std::string& clip = {}) const;
  void ClearRecord() { record_.clear(); }

 private:
  void Note(AudioCue::Kind kind, const AudioSource& source, float seconds);
  std::deque<AudioCue> record_;
};

// The world's audio: holds the backend every AudioSource plays through. Without one
// installed, sources play silently.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}
  AudioBackend& Backend() { return *backend_; }
  void SetBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
  // The sounds are made after the first frame is drawn, a piece each frame.
  void OnDraw(World& world) override;

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool drawnOnce_ = false;
};

// A sound player on a scene object. `clip` names a sound known to the backend; `length`
// is the clip's duration in seconds.
class AudioSource : public Component {
 public:
  std::string clip;
  float length = 0.5f;
  float volume = 1.0f;
  bool loop = false;

  // Plays from the beginning, restarting if it was playing.
  void Play();
  void Stop();
  bool IsPlaying() const;
  // Plays from the beginning, swelling in from silence over `seconds`.
  void FadeIn(float seconds);
  // Dies away over `seconds` and stops; nothing when it is not playing.
  void FadeOut(float seconds);

  // Bookkeeping for backends.
  double startedAt = -1.0;
  float fadeInSeconds = 0.0f;
  double fadeOutAt = -1.0;
  float fadeOutSeconds = 0.0f;
  int channel = -1;
  int playCount = 0;

 protected:
  void OnDisabled() override { Stop(); }

 private:
  AudioBackend& Backend() const;
};

}  // namespace pc
