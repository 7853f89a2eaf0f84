#include <gtest/gtest.h>

#include "engine/ui/UIText.h"

namespace {

using pc::TextAlignment;
using pc::Vec2;

TEST(UIText, TheBlockSitsInItsRectangleAsItsAlignmentSays) {
  // A 200 x 100 block of lines rising 30 above their baselines, in a rectangle 0..1000 x 0..500.
  const pc::ScreenRect rect{{0, 0}, {1000, 500}};
  const Vec2 block{200, 100};
  struct Case {
    TextAlignment alignment;
    Vec2 origin;  // left end of the first baseline
  };
  const Case cases[] = {
      {TextAlignment::UpperLeft, {0, 470}},      {TextAlignment::UpperCenter, {400, 470}},
      {TextAlignment::UpperRight, {800, 470}},   {TextAlignment::MiddleLeft, {0, 270}},
      {TextAlignment::MiddleCenter, {400, 270}}, {TextAlignment::MiddleRight, {800, 270}},
      {TextAlignment::LowerLeft, {0, 70}},       {TextAlignment::LowerCenter, {400, 70}},
      {TextAlignment::LowerRight, {800, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    EXPECT_EQ(pc::TextBlockOrigin(rect, block, 30.0f, c.alignment), c.origin);
  }
}

}  // namespace
