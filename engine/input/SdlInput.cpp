/*
 * Translates one SDL event at a time into at most one input event, flipping y so that it grows
 * upwards. Mouse positions are scaled from window units to drawable pixels, while finger positions
 * are fractions of the drawable size. The finger table is the only state kept between calls, so a
 * finger's down, motion and up events must pass through the same object in order.
 */
#include "engine/input/SdlInput.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>

namespace pc {
namespace {

Vec2 FromWindow(int x, int y, Vec2 windowSize, Vec2 drawableSize) {
  // Drawable pixels per window unit: a window 400 wide with an 800 wide drawable gives 2, so x =
  // 100 becomes 200. The clamp avoids dividing by a zero window size.
  const Vec2 perPoint = drawableSize / glm::max(windowSize, Vec2(1.0f));
  return {static_cast<float>(x) * perPoint.x, drawableSize.y - static_cast<float>(y) * perPoint.y};
}

std::optional<int> MouseButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return std::nullopt;
  }
}

}  // namespace

int SdlInput::FingerId(int64_t finger, bool lifting) {
  auto it = fingers_.find(finger);
  int id = 0;
  if (it != fingers_.end()) {
    id = it->second;
  } else {
    // The smallest id no finger holds.
    const auto taken = [this](int candidate) {
      // With ids 0 and 2 held, a new finger gets 1.
      for (const auto& entry : fingers_) {
        if (entry.second == candidate) return true;
      }
      return false;
    };
    while (taken(id)) ++id;
    fingers_[finger] = id;
  }
  // Erased only after the id is read, so the lifting event still carries it and the next new
  // finger can take it.
  if (lifting) fingers_.erase(finger);
  return id;
}

std::optional<InputEvent> SdlInput::Translate(const SDL_Event& event, Vec2 windowSize,
                                              Vec2 drawableSize) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat != 0) return std::nullopt;
      const char* name = SDL_GetKeyName(event.key.keysym.sym);
      if (name == nullptr || name[0] == '\0') return std::nullopt;
      return event.type == SDL_KEYDOWN ? InputEvent::KeyDown(name) : InputEvent::KeyUp(name);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The same touch also arrives as a finger event; passing both on would press twice.
      if (event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      const std::optional<int> button = MouseButton(event.button.button);
      if (!button) return std::nullopt;
      const Vec2 at = FromWindow(event.button.x, event.button.y, windowSize, drawableSize);
      return event.type == SDL_MOUSEBUTTONDOWN
                 ? InputEvent::PointerDown(at, kMousePointerId, *button)
                 : InputEvent::PointerUp(at, kMousePointerId, *button);
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      return InputEvent::PointerMove(
          FromWindow(event.motion.x, event.motion.y, windowSize, drawableSize));
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are 0..1 across the window, y down.
      const Vec2 at{event.tfinger.x * drawableSize.x, (1.0f - event.tfinger.y) * drawableSize.y};
      const int id = FingerId(event.tfinger.fingerId, event.type == SDL_FINGERUP);
      if (event.type == SDL_FINGERDOWN) return InputEvent::PointerDown(at, id);
      if (event.type == SDL_FINGERUP) return InputEvent::PointerUp(at, id);
      return InputEvent::PointerMove(at, id);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace pc
