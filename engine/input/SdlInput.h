#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <map>
#include <optional>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"

namespace pc {

// Turns the window's SDL events into input events: keys by SDL's own names ("A", "Left",
// "Escape", "F11"), the mouse and fingers in drawable pixels with the origin at the
// bottom-left. Fingers get small ids from 0 in the order they touch, reused once lifted.
class SdlInput {
 public:
  // windowSize: SDL's window coordinates; drawableSize: the framebuffer's pixels (larger on
  // a high-DPI screen). Events that are not input, and the mouse events SDL makes up from
  // touches, give nothing.
  std::optional<InputEvent> Translate(const SDL_Event& event, Vec2 windowSize, Vec2 drawableSize);

 private:
  int FingerId(int64_t finger, bool lifting);

  std::map<int64_t, int> fingers_;
};

}  // namespace pc
