#pragma once

#include "engine/core/Math.h"

namespace pc {

// Something that gives a 2D steering direction inside the unit circle: the on-screen
// joystick, a script, the autoplay player. x is right, y is forward.
class DirectionSource {
 public:
  virtual ~DirectionSource() = default;
  virtual Vec2 Direction() const = 0;
};

}  // namespace pc
