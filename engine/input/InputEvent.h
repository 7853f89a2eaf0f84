#pragma once

#include <string>

#include "engine/core/Math.h"

namespace pc {

// The mouse is pointer -1; touches carry their own ids from 0 up.
inline constexpr int kMousePointerId = -1;

// One raw input happening, as the SDL layer, a script or the autoplay player report it.
// Keys are named ("A", "Left", "Escape", "F11"); pointer positions are screen pixels with
// the origin at the bottom-left corner (see Screen).
struct InputEvent {
  enum class Kind { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp };

  Kind kind = Kind::KeyDown;
  std::string key;
  int pointerId = kMousePointerId;
  // Mouse button 0 left, 1 right, 2 middle; touches are always button 0.
  int button = 0;
  Vec2 position{0.0f};

  static InputEvent KeyDown(std::string name) {
    return {.kind = Kind::KeyDown, .key = std::move(name)};
  }
  static InputEvent KeyUp(std::string name) {
    return {.kind = Kind::KeyUp, .key = std::move(name)};
  }
  static InputEvent Pointer(Kind kind, Vec2 at, int id, int button) {
    InputEvent e;
    e.kind = kind;
    e.pointerId = id;
    e.button = button;
    e.position = at;
    return e;
  }
  static InputEvent PointerDown(Vec2 at, int id = kMousePointerId, int button = 0) {
    return Pointer(Kind::PointerDown, at, id, button);
  }
  static InputEvent PointerMove(Vec2 at, int id = kMousePointerId) {
    return Pointer(Kind::PointerMove, at, id, 0);
  }
  static InputEvent PointerUp(Vec2 at, int id = kMousePointerId, int button = 0) {
    return Pointer(Kind::PointerUp, at, id, button);
  }
};

}  // namespace pc
