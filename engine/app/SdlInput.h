#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>

#include "engine/core/Math.h"

namespace pc {

class World;

// Turns SDL's events into the world's input: keys by name, the mouse and touches as
// pointers (screen pixels, origin bottom-left), and a game controller's left stick as the
// joystick's direction. Arrow keys reach the joystick through the key state.
class SdlInput {
 public:
  // Below this tilt the stick counts as centred and gives the joystick back to the keys.
  static constexpr float kStickDeadZone = 0.15f;

  explicit SdlInput(World& world);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Drawable pixels per window point (above 1 on a high-DPI screen); mouse events come in
  // points, the screen is in pixels.
  void SetPixelsPerPoint(Vec2 scale) { pixelsPerPoint_ = scale; }
  // Returns true if the event was input.
  bool Handle(const SDL_Event& event);

 private:
  void HandleMouse(const SDL_Event& event);
  void HandleTouch(const SDL_Event& event);
  void HandleController(const SDL_Event& event);
  int TouchId(SDL_FingerID finger, bool release);
  Vec2 FromWindowPoints(int x, int y) const;

  World& world_;
  Vec2 pixelsPerPoint_{1.0f};
  // SDL finger ids are arbitrary; the game's touch ids are small numbers from 0 up.
  std::map<SDL_FingerID, int> touchIds_;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  Vec2 stick_{0.0f};
  bool stickActive_ = false;
  bool controllerSystem_ = false;
};

}  // namespace pc
