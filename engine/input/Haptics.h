#pragma once

#include <deque>
#include <memory>

#include "engine/core/World.h"

namespace pc {

// Something in the player's hand that can buzz: a phone's vibration motor, a game controller's
// rumble.
class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  virtual void Buzz(int milliseconds) = 0;
};

// The world's short buzzes. Every buzz asked for is kept in a record, with or without a device,
// so headless runs and tests see what a hand would have felt; a device, when the window set
// one, is told too.
class Haptics : public EngineSystem {
 public:
  // The record keeps this many of the latest buzzes: a long headless run never grows it further.
  static constexpr size_t kRecordLength = 256;

  struct Pulse {
    double at = 0.0;  // game time
    int milliseconds = 0;
  };

  explicit Haptics(World& world) : world_(world) {}

  // The world's haptics; installs one without a device the first time it is asked for.
  static Haptics& Of(World& world);

  void Buzz(int milliseconds);
  void SetDevice(std::unique_ptr<HapticsDevice> device) { device_ = std::move(device); }
  bool HasDevice() const { return device_ != nullptr; }

  const std::deque<Pulse>& Record() const { return record_; }
  // Every buzz since the world began, including those the record no longer holds.
  long long Count() const { return count_; }

 private:
  World& world_;
  std::unique_ptr<HapticsDevice> device_;
  std::deque<Pulse> record_;
  long long count_ = 0;
};

// The platform's buzz: the browser's vibration (which a browser may ignore) in the web page,
// the rumble of whichever game controllers are plugged in on the desktop. Says nothing when
// there is nothing to buzz: the game plays on without.
std::unique_ptr<HapticsDevice> MakeHapticsDevice();

}  // namespace pc
