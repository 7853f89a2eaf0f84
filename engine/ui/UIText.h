#pragma once

#include <string>

#include "engine/ui/UIGraphic.h"

namespace pc {

// Where a text sits in its rectangle.
enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A line or block of text; `fontSize` in canvas units.
class UIText : public UIGraphic {
 public:
  std::string text;
  float fontSize = 36.0f;
  TextAlignment alignment = TextAlignment::MiddleCenter;

  const std::string& Text() const { return text; }
  void SetText(std::string value) { text = std::move(value); }
};

}  // namespace pc
