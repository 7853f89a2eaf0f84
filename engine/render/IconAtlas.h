#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Icon.h"

namespace pc {

// The game's icons, drawn with code into one RGBA picture at start-up: a fish (an oval body,
// a triangle tail, an eye), a butterfly (two pairs of wings on a thin body) and a coin (a gold
// disc with a rim and a darker inner ring). Each sits in its own square cell with a clear
// border, so linear filtering never bleeds one into the next; each has a dark outline so that
// it reads on a white counter as on sand or sea.
class IconAtlas {
 public:
  static constexpr int kCell = 64;
  static constexpr int kIcons = 3;  // fish, insect, coin
  static constexpr int kWidth = kCell * kIcons;
  static constexpr int kHeight = kCell;

  IconAtlas();

  // Rows from the top, four bytes a pixel, not premultiplied.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // The cell of an icon in texture coordinates (v runs down the rows); Icon::None has none.
  void UvRect(Icon icon, Vec2& uvMin, Vec2& uvMax) const;
  // The colour at (x, y) of an icon's cell, in pixels from its top-left corner.
  Color PixelOf(Icon icon, int x, int y) const;

 private:
  std::vector<uint8_t> pixels_;
};

}  // namespace pc
