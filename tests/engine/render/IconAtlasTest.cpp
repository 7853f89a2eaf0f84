// The icons are drawn shapes: each has its colours where its shape is, a dark outline at its
// edge and clear corners, and the names content uses find them.

#include <gtest/gtest.h>

#include "engine/render/IconAtlas.h"
#include "engine/ui/Icon.h"

namespace {

constexpr int kMid = pc::IconAtlas::kCell / 2;

// Which channel leads: the icons are told apart by their colours, never by exact values.
bool Bluish(pc::Color c) { return c.b > c.r + 0.2f && c.a > 0.9f; }
bool Golden(pc::Color c) { return c.r > 0.8f && c.g > 0.5f && c.b < 0.4f && c.a > 0.9f; }
bool Dark(pc::Color c) { return c.r + c.g + c.b < 0.6f && c.a > 0.9f; }

TEST(IconAtlasTest, EachIconIsItsShapeInItsColoursOnAClearCell) {
  const pc::IconAtlas atlas;
  constexpr int kLast = pc::IconAtlas::kCell - 1;
  for (pc::Icon icon : {pc::Icon::Fish, pc::Icon::Insect, pc::Icon::Coin}) {
    SCOPED_TRACE(pc::IconName(icon));
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{kLast, 0}, std::pair{0, kLast}, std::pair{kLast, kLast}}) {
      EXPECT_EQ(atlas.PixelOf(icon, x, y).a, 0.0f);
    }
  }
  // The fish: a blue body left of the middle, a tail on the right, clear above and below,
  // and a dark outline round it all.
  EXPECT_TRUE(Bluish(atlas.PixelOf(pc::Icon::Fish, kMid - 6, kMid)));
  EXPECT_TRUE(Bluish(atlas.PixelOf(pc::Icon::Fish, 56, 20)));
  EXPECT_EQ(atlas.PixelOf(pc::Icon::Fish, kMid, 6).a, 0.0f);
  EXPECT_TRUE(Dark(atlas.PixelOf(pc::Icon::Fish, 4, kMid)));
  // The butterfly: a dark body down the middle, orange wings either side of it.
  EXPECT_TRUE(Dark(atlas.PixelOf(pc::Icon::Insect, kMid, kMid)));
  const pc::Color wing = atlas.PixelOf(pc::Icon::Insect, 18, 24);
  EXPECT_GT(wing.r, 0.8f);
  EXPECT_GT(wing.r, wing.b + 0.4f);
  // The coin: gold in the middle, a darker ring about it, then gold again towards the rim.
  const pc::Color centre = atlas.PixelOf(pc::Icon::Coin, kMid, kMid + 6);
  const pc::Color ring = atlas.PixelOf(pc::Icon::Coin, kMid + 16, kMid);
  EXPECT_TRUE(Golden(centre));
  EXPECT_TRUE(Golden(atlas.PixelOf(pc::Icon::Coin, kMid + 20, kMid)));
  EXPECT_LT(ring.g, centre.g - 0.15f);
}

TEST(IconAtlasTest, CellsSitSideBySideAndNamesFindThem) {
  const pc::IconAtlas atlas;
  pc::Vec2 low;
  pc::Vec2 high;
  atlas.UvRect(pc::Icon::Insect, low, high);
  EXPECT_FLOAT_EQ(low.x, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(high.x, 2.0f / 3.0f);
  atlas.UvRect(pc::Icon::None, low, high);
  EXPECT_EQ(low, high);
  const struct {
    const char* name;
    const char* sprite;
    pc::Icon icon;
  } names[] = {{"fish", "IconFish", pc::Icon::Fish},
               {"insect", "IconInsect", pc::Icon::Insect},
               {"coin", "IconCoin", pc::Icon::Coin}};
  for (const auto& n : names) {
    EXPECT_EQ(pc::IconFromName(n.name), n.icon);
    EXPECT_EQ(pc::IconName(n.icon), n.name);
    EXPECT_EQ(pc::IconOfSprite(n.sprite), n.icon);
  }
  EXPECT_EQ(pc::IconFromName("none"), pc::Icon::None);
  EXPECT_FALSE(pc::IconFromName("Coin").has_value());
  EXPECT_EQ(pc::IconOfSprite("Circle"), pc::Icon::None);
}

}  // namespace
