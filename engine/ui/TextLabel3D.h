#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Icon.h"

namespace pc {

// A text drawn in the world at its object's position, always turned to face the camera so it
// stays readable: the price over a locked area, the fish left in a pond. `fontSize` is the
// height of a line in world units. An `icon` stands left of the text, a line high: what the
// price is paid in, what the count counts. Near the HUD, or over what a LabelShield guards,
// the label fades (see LabelShield).
class TextLabel3D : public Component {
 public:
  std::string text;
  Color color;
  float fontSize = 1.0f;
  Icon icon = Icon::None;

  const std::string& Text() const { return text; }
  void SetText(std::string value) { text = std::move(value); }
  Color GetColor() const { return color; }
  void SetColor(Color value) { color = value; }
};

}  // namespace pc
