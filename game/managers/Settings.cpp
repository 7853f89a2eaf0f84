#include "game/managers/Settings.h"

#include "game/managers/SaveMgr.h"

namespace Mgr {

std::string_view Settings::KeyOf(Kind kind) {
  switch (kind) {
    case Kind::SoundEffects:
      return "SettingSoundEffects";
    case Kind::Music:
      return "SettingMusic";
    case Kind::Vibration:
      return "SettingVibration";
  }
  return "";
}

void Settings::Load() {
  on_ = {true, true, true};
  if (SaveMgr* save = SaveMgr::Instance()) {
    // A key of another kind reads as absent, and the store warns naming it: the setting
    // stays on.
    for (const Kind kind : kKinds) on_[Index(kind)] = save->LoadDataOr<bool>(KeyOf(kind), true);
  }
  Tell();
}

void Settings::Set(Kind kind, bool on) {
  if (on_[Index(kind)] == on) return;
  on_[Index(kind)] = on;
  if (SaveMgr* save = SaveMgr::Instance()) save->SaveData(KeyOf(kind), on);
  Tell();
}

Settings::Handle Settings::Listen(std::function<void()> listener) {
  const Handle handle = nextHandle_++;
  listeners_.push_back({handle, std::move(listener)});
  return handle;
}

void Settings::Unlisten(Handle handle) {
  std::erase_if(listeners_, [handle](const Listener& l) { return l.handle == handle; });
}

void Settings::Tell() {
  // On a copy: a listener may listen or stop listening while it is told.
  const std::vector<Listener> told = listeners_;
  for (const Listener& listener : told) {
    if (listener.call) listener.call();
  }
}

}  // namespace Mgr
