#include "engine/input/Haptics.h"

#include <SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pc {
namespace {

#ifdef __EMSCRIPTEN__
// Browsers without vibration (or that refuse it outside a user gesture) simply do nothing.
EM_JS(void, pc_vibrate, (int milliseconds), {
  try {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  } catch (e) {
  }
});

class BrowserVibration : public HapticsDevice {
 public:
  void Buzz(int milliseconds) override { pc_vibrate(milliseconds); }
};
#else
// Rumbles every game controller that is open (the window opens them as they are plugged in);
// with none plugged in a buzz is nothing.
class ControllerRumble : public HapticsDevice {
 public:
  static constexpr Uint16 kLowMotor = 0x5000;
  static constexpr Uint16 kHighMotor = 0xA000;

  void Buzz(int milliseconds) override {
    const auto duration = static_cast<Uint32>(std::max(milliseconds, 0));
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* controller =
          SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
      if (controller != nullptr)
        SDL_GameControllerRumble(controller, kLowMotor, kHighMotor, duration);
    }
  }
};
#endif

}  // namespace

Haptics& Haptics::Of(World& world) {
  if (auto* haptics = world.GetSystem<Haptics>()) return *haptics;
  return world.AddSystem<Haptics>(world);
}

void Haptics::Buzz(int milliseconds) {
  ++count_;
  record_.push_back({world_.Time(), milliseconds});
  if (record_.size() > kRecordLength) record_.pop_front();
  if (device_) device_->Buzz(milliseconds);
}

std::unique_ptr<HapticsDevice> MakeHapticsDevice() {
#ifdef __EMSCRIPTEN__
  return std::make_unique<BrowserVibration>();
#else
  return std::make_unique<ControllerRumble>();
#endif
}

}  // namespace pc
