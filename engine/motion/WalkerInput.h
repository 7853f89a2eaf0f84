#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace pc {

class DirectionSource;

// The walker's view of the player's controls: the steering direction of a joystick (or one
// set from code by tests, scripts and the autoplay player when no joystick is named), each
// axis cut to 0 inside the dead zone, and a jump key test.
class WalkerInput : public Component {
 public:
  // An axis whose magnitude is below this reads 0.
  float deadZone = 0.2f;
  // Must be a DirectionSource (the on-screen joystick); empty = the direction set from code.
  Ref<Component> joystick;

  // x right, y forward, as the joystick gives it, before the dead zone.
  Vec2 RawDirection() const;
  // After the dead zone: what the walker steers by.
  Vec2 Axes() const;
  bool JumpPressed() const { return jumpTest_ ? jumpTest_() : false; }

  void SetDirection(Vec2 direction) { direction_ = direction; }
  // Nothing is pressed until a test is given (the game has no jump control).
  void SetJumpTest(std::function<bool()> test) { jumpTest_ = std::move(test); }

 private:
  const DirectionSource* Source() const;

  Vec2 direction_{0.0f};
  std::function<bool()> jumpTest_;
  mutable bool warnedNotASource_ = false;
};

}  // namespace pc
