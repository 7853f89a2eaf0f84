/*
 * Translates SDL events into the game's input. Handle sorts each event by type and tells the
 * caller whether it was an input event. Keys, mouse and touches become InputState events, with
 * mouse points and touch fractions both converted to the game's screen coordinates. The left
 * controller stick skips that queue and steers the scene's Joystick directly. Held fingers, open
 * controllers and the last stick position are remembered between events.
 */
#include "engine/app/SdlInput.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/ui/Joystick.h"

namespace pc {
namespace {

// SDL axes run from -32768 to 32767, so full negative divides to slightly below -1;
// HandleController clamps it.
constexpr float kAxisRange = 32767.0f;

// SDL numbers mouse buttons left 1, middle 2, right 3; the game left 0, right 1, middle 2.
int GameButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

SdlInput::SdlInput(World& world) : world_(world) {
  // Remembered so that the destructor gives back the subsystem only if this call obtained it;
  // without it keys, mouse and touch still work.
  controllerSystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
  // Controllers are closed while their subsystem is still up.
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
  if (controllerSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Vec2 SdlInput::FromWindowPoints(int x, int y) const {
  // The mouse reports window points, while the screen is measured in pixels: at 2 pixels a point,
  // (100, 50) becomes (200, 100).
  const Vec2 pixels = Vec2(static_cast<float>(x), static_cast<float>(y)) * pixelsPerPoint_;
  return Screen::Of(world_).FromTopLeft(pixels);
}

bool SdlInput::Handle(const SDL_Event& event) {
  InputState& input = InputState::Of(world_);
  switch (event.type) {
    case SDL_KEYDOWN:
      // Auto-repeats of a held key are swallowed, so one press gives one KeyDown.
      if (event.key.repeat == 0)
        input.Push(InputEvent::KeyDown(SDL_GetKeyName(event.key.keysym.sym)));
      return true;
    case SDL_KEYUP:
      input.Push(InputEvent::KeyUp(SDL_GetKeyName(event.key.keysym.sym)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      HandleMouse(event);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleTouch(event);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
      HandleController(event);
      return true;
    default:
      return false;
  }
}

void SdlInput::HandleMouse(const SDL_Event& event) {
  InputState& input = InputState::Of(world_);
  if (event.type == SDL_MOUSEMOTION) {
    // A touch screen also reports its touches as a mouse; the touch events carry them.
    if (event.motion.which == SDL_TOUCH_MOUSEID) return;
    input.Push(InputEvent::PointerMove(FromWindowPoints(event.motion.x, event.motion.y)));
    return;
  }
  if (event.button.which == SDL_TOUCH_MOUSEID) return;
  const int button = GameButton(event.button.button);
  if (button < 0) return;
  const Vec2 at = FromWindowPoints(event.button.x, event.button.y);
  input.Push(event.type == SDL_MOUSEBUTTONDOWN
                 ? InputEvent::PointerDown(at, kMousePointerId, button)
                 : InputEvent::PointerUp(at, kMousePointerId, button));
}

// Maps SDL's arbitrary finger ids to small pointer ids that stay fixed while a finger is down.
// With fingers on 0 and 1, lifting the first frees 0 and the next touch takes it.
int SdlInput::TouchId(SDL_FingerID finger, bool release) {
  auto it = touchIds_.find(finger);
  int id = 0;
  if (it != touchIds_.end()) {
    id = it->second;
  } else {
    // The lowest id no finger holds now.
    while (std::any_of(touchIds_.begin(), touchIds_.end(),
                       [&](const auto& e) { return e.second == id; }))
      ++id;
    it = touchIds_.emplace(finger, id).first;
  }
  // Erased only after `id` is read, so the release still carries the id its press had.
  if (release) touchIds_.erase(it);
  return id;
}

void SdlInput::HandleTouch(const SDL_Event& event) {
  // The size is already in pixels, so no point scaling is needed. The game's y runs up: a touch
  // 0.25 down an 800-pixel screen lands at y 600.
  const Vec2 screen = Screen::Of(world_).Size();
  // Touch positions are fractions of the window, y down.
  const Vec2 at{event.tfinger.x * screen.x, (1.0f - event.tfinger.y) * screen.y};
  InputState& input = InputState::Of(world_);
  switch (event.type) {
    case SDL_FINGERDOWN:
      input.Push(InputEvent::PointerDown(at, TouchId(event.tfinger.fingerId, false)));
      break;
    case SDL_FINGERMOTION:
      input.Push(InputEvent::PointerMove(at, TouchId(event.tfinger.fingerId, false)));
      break;
    default:
      input.Push(InputEvent::PointerUp(at, TouchId(event.tfinger.fingerId, true)));
      break;
  }
}

void SdlInput::HandleController(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
      // Keyed by instance id because `which` is a device index when a controller is added but an
      // instance id when it is removed.
      controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] = controller;
    }
    return;
  }
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    if (auto it = controllers_.find(event.cdevice.which); it != controllers_.end()) {
      SDL_GameControllerClose(it->second);
      controllers_.erase(it);
    }
    // No axis event will centre an unplugged stick, so it is zeroed here and falls through to the
    // release below.
    stick_ = Vec2(0.0f);
  } else {
    const float value = std::clamp(static_cast<float>(event.caxis.value) / kAxisRange, -1.0f, 1.0f);
    // Each event carries one axis; the other keeps its last value in `stick_`.
    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = value;
    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_.y = -value;  // SDL's y points down
    if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
        event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
      return;
  }
  const bool active = glm::length(stick_) >= kStickDeadZone;
  // A stick resting in the dead zone sends nothing after its one release, so its jitter does not
  // override a direction set elsewhere.
  if (!active && !stickActive_) return;
  stickActive_ = active;
  Joystick* joystick = Joystick::Find(world_);
  if (joystick == nullptr) return;
  // Only lengths above 1 are scaled down: (1, 1) becomes about (0.71, 0.71), while a half tilt
  // stays half.
  const float length = glm::length(stick_);
  // A centred stick hands the joystick back to the arrow keys and the pointer.
  joystick->SetScriptDirection(active ? (length > 1.0f ? stick_ / length : stick_) : Vec2(0.0f));
}

}  // namespace pc
