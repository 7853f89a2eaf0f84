#pragma once

#include <SDL.h>

#include <map>

#include "engine/core/Math.h"

namespace pc {

class World;

// A game controller's left stick as the on-screen joystick's direction: tilting it drives the
// joystick, letting it go back to the centre gives the joystick back to the pointer and the
// arrow keys. Controllers are opened as they are plugged in.
class ControllerStick {
 public:
  // Below this tilt the stick counts as centred (resting sticks are never exactly at 0).
  static constexpr float kDeadZone = 0.15f;

  explicit ControllerStick(World& world);
  ~ControllerStick();
  ControllerStick(const ControllerStick&) = delete;
  ControllerStick& operator=(const ControllerStick&) = delete;

  // Controller events change the stick; every other event is ignored.
  void Handle(const SDL_Event& event);
  Vec2 Direction() const { return direction_; }

 private:
  void Apply();

  World& world_;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  Vec2 direction_{0.0f};
  bool tilted_ = false;
  bool subsystem_ = false;
};

}  // namespace pc
