#pragma once

#include <string>

#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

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
  // A dark rim around the letters, as world labels have: a caption over sand and sea alike.
  bool outline = false;

  const std::string& Text() const { return text; }
  void SetText(std::string value) { text = std::move(value); }
};

// Where the first line's baseline starts, for a block of text `blockSize` big (the widest
// line, all lines) whose lines rise `ascent` above their baseline, aligned in `rect`.
Vec2 TextBlockOrigin(const ScreenRect& rect, Vec2 blockSize, float ascent, TextAlignment alignment);

}  // namespace pc
