/*
 * Turns SDL game controller events into a direction for the on-screen joystick. Handle tracks the
 * open controllers and updates the single direction they share, then Apply filters it through the
 * dead zone and passes it on.
 */
#include "engine/app/ControllerStick.h"

#include <algorithm>

#include "engine/ui/Joystick.h"

namespace pc {
namespace {

constexpr float kAxisRange = 32767.0f;

}  // namespace

ControllerStick::ControllerStick(World& world) : world_(world) {
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

ControllerStick::~ControllerStick() {
  for (auto& entry : controllers_) SDL_GameControllerClose(entry.second);
  // Runs after the controllers are closed, and only if the start succeeded, since SDL counts
  // starts and quits.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ControllerStick::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        // The added event carries a device index but the removed event an instance id, so the map
        // is keyed by the latter.
        controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] =
            controller;
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(event.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
      }
      // Centred whichever controller left, since a stick unplugged while tilted sends no further
      // motion to release it.
      direction_ = Vec2(0.0f);
      Apply();
      return;
    case SDL_CONTROLLERAXISMOTION: {
      // The axis reaches -32768, which divides to just below -1, hence the clamp.
      const float value =
          std::clamp(static_cast<float>(event.caxis.value) / kAxisRange, -1.0f, 1.0f);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        direction_.x = value;
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        direction_.y = -value;  // SDL's y points down, the joystick's forward is up
      } else {
        return;
      }
      Apply();
      return;
    }
    default:
      return;
  }
}

void ControllerStick::Apply() {
  const float tilt = glm::length(direction_);
  const bool tilted = tilt >= kDeadZone;
  // Resting noise around the centre changes nothing once the stick has been let go.
  if (!tilted && !tilted_) return;
  tilted_ = tilted;
  Joystick* joystick = Joystick::Find(world_);
  if (joystick == nullptr) return;
  // A diagonal of (1, 1) has length 1.41 and is scaled back to 1, while a tilt of 0.5 is divided
  // by 1 and keeps its strength.
  joystick->SetScriptDirection(tilted ? direction_ / std::max(tilt, 1.0f) : Vec2(0.0f));
}

}  // namespace pc
