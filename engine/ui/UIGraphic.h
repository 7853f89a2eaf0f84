#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

// Something drawn in a UI rectangle on the same object. A graphic with `raycastTarget` is
// what pointers hit: the topmost one under a pointer receives its events (see UIEventSystem).
class UIGraphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  float Alpha() const { return color.a; }
  void SetAlpha(float alpha) { color.a = alpha; }
  void SetColor(Color c) { color = c; }
};

}  // namespace pc
