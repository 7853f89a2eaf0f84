#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "game/managers/SingleBase.h"

namespace Mgr {

// The player's settings: sound effects, music and vibration, each on or off. They live in the
// save file beside the progress ("SettingSoundEffects", "SettingMusic", "SettingVibration",
// all bools, on when absent) and survive a start over. A change is saved at once and told to
// every listener, so it takes effect in the same frame.
class Settings : public SingleBase<Settings> {
 public:
  enum class Kind { SoundEffects, Music, Vibration };
  static constexpr std::array<Kind, 3> kKinds{Kind::SoundEffects, Kind::Music, Kind::Vibration};

  // The save key of a setting.
  static std::string_view KeyOf(Kind kind);

  bool Get(Kind kind) const { return on_[Index(kind)]; }
  bool SoundEffects() const { return Get(Kind::SoundEffects); }
  bool Music() const { return Get(Kind::Music); }
  bool Vibration() const { return Get(Kind::Vibration); }

  // Reads every setting from the save (when one is open); a key that holds something other
  // than a bool reads as on, with a warning naming it. Tells the listeners.
  void Load();
  // Sets, saves at once and tells the listeners; the same value again changes nothing.
  void Set(Kind kind, bool on);
  void Toggle(Kind kind) { Set(kind, !Get(kind)); }

  // `listener` runs after every change and every load. The returned handle takes it off.
  using Handle = int;
  Handle Listen(std::function<void()> listener);
  void Unlisten(Handle handle);

 private:
  friend class SingleBase<Settings>;
  Settings() = default;

  static size_t Index(Kind kind) { return static_cast<size_t>(kind); }
  void Tell();

  std::array<bool, 3> on_{true, true, true};
  struct Listener {
    Handle handle = 0;
    std::function<void()> call;
  };
  std::vector<Listener> listeners_;
  Handle nextHandle_ = 1;
};

}  // namespace Mgr
