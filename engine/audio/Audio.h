#pragma once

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
};

class SilentAudioBackend : public AudioBackend {
 public:
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
};

// The world's audio: holds the backend every AudioSource plays through. Without one
// installed, sources play silently.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}
  AudioBackend& Backend() { return *backend_; }
  void SetBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }

 private:
  std::unique_ptr<AudioBackend> backend_;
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

  // Bookkeeping for backends.
  double startedAt = -1.0;
  int channel = -1;
  int playCount = 0;

 protected:
  void OnDisabled() override { Stop(); }

 private:
  AudioBackend& Backend() const;
};

}  // namespace pc
