/*
 * Works out where a text block's first baseline starts in a world where y grows upwards, relying
 * on TextAlignment listing its nine values row by row.
 */
#include "engine/ui/UIText.h"

namespace pc {

Vec2 TextBlockOrigin(const ScreenRect& rect, Vec2 blockSize, float ascent,
                     TextAlignment alignment) {
  // MiddleRight is 5, which gives column 2 and row 1.
  const int index = static_cast<int>(alignment);
  const int column = index % 3;  // left, centre, right
  const int row = index / 3;     // upper, middle, lower
  const float x = column == 0   ? rect.min.x
                  : column == 1 ? rect.Center().x - blockSize.x * 0.5f
                                : rect.max.x - blockSize.x;
  const float top = row == 0   ? rect.max.y
                    : row == 1 ? rect.Center().y + blockSize.y * 0.5f
                               : rect.min.y + blockSize.y;
  return {x, top - ascent};
}

}  // namespace pc
