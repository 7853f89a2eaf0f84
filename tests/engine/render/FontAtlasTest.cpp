/*
 * Tests how UTF-8 text becomes code points, and how a font atlas loads, lays out and measures
 * text. The layout tests share a fixture that loads the default font afresh for each one. They
 * work on the glyph quads that Layout returns, whose positions are in text space and whose uv
 * corners point into the atlas. The rim tests turn those corners into texel boxes, then read the
 * pixel arrays or compare the boxes in pairs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/FontAtlas.h"
#include "support/TempDir.h"

namespace {

// A broken sequence gives one U+FFFD, and the byte that broke it is decoded afresh: E9 41 yields
// FFFD and then 'A'. In a good pair the low bits are joined: C3 A9 is 3 * 64 + 41 = 0xE9.
TEST(DecodeUtf8, DecodesAndRepairsSequences) {
  struct Case {
    // A hex escape takes in every hex digit after it, so the FF case splits its literal to keep
    // the b a separate character.
    const char* text;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"Ab 9", {'A', 'b', ' ', '9'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},  // été
      {"\xE9\xB1\xBC", {0x9C7C}},                // three bytes
      {"\xF0\x9F\x90\x9F", {0x1F41F}},           // four bytes
      {"a\xC3", {'a', 0xFFFD}},                  // cut short
      {"\xE9\x41", {0xFFFD, 'A'}},               // bad continuation
      {"\xFF"
       "b",
       {0xFFFD, 'b'}},  // not a lead byte
  };
  for (const Case& c : cases) EXPECT_EQ(pc::DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(FontAtlas, MissingOrBrokenFontFilesAreRefused) {
  pc::FontAtlas font;
  std::string error;
  EXPECT_FALSE(font.Load("/nonexistent/font.ttf", error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
  pctest::TempDir dir;
  // The stream is a temporary that closes at the end of its statement, so the text is written
  // before Load opens the file.
  const auto junk = dir.Path() / "junk.ttf";
  { std::ofstream(junk) << "not a font"; }
  EXPECT_FALSE(font.Load(junk, error));
  EXPECT_FALSE(font.Loaded());
  EXPECT_TRUE(font.Layout("abc", 20.0f).empty());
}

class FontAtlasLayout : public testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the bodies can use
  // font_ without checking it.
  void SetUp() override {
    if (!std::filesystem::exists(pc::kDefaultFontPath))
      GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::string error;
    ASSERT_TRUE(font_.Load(pc::kDefaultFontPath, error)) << error;
  }
  pc::FontAtlas font_;
};

TEST_F(FontAtlasLayout, GlyphsRunLeftToRightOnTheBaselineAndSpacesDrawNothing) {
  const auto quads = font_.Layout("A B", 32.0f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_LT(quads[0].max.x, quads[1].min.x);
  for (const auto& q : quads) {
    // Positions grow upwards from the baseline at y 0.
    EXPECT_NEAR(q.min.y, 0.0f, 2.0f) << "capitals sit on the baseline";
    EXPECT_GT(q.max.y, 18.0f);
    EXPECT_LE(q.max.y, font_.Ascent(32.0f) + 1.0f);
    EXPECT_LT(q.uvMin.x, q.uvMax.x);
    EXPECT_LT(q.uvMin.y, q.uvMax.y);
  }
}

TEST_F(FontAtlasLayout, SizesScaleAndLinesStack) {
  const pc::Vec2 small = font_.Measure("Coins 120", 20.0f);
  const pc::Vec2 large = font_.Measure("Coins 120", 40.0f);
  EXPECT_GT(small.x, 0.0f);
  EXPECT_NEAR(large.x, small.x * 2.0f, 0.01f);
  EXPECT_NEAR(large.y, small.y * 2.0f, 0.01f);

  const pc::Vec2 twoLines = font_.Measure("Coins\n120", 20.0f);
  EXPECT_NEAR(twoLines.y - small.y, font_.LineHeight(20.0f), 0.01f);
  // The width is that of the widest line, not the sum of both.
  EXPECT_LT(twoLines.x, small.x);
  const auto quads = font_.Layout("C\nC", 20.0f);
  ASSERT_EQ(quads.size(), 2u);
  // Using the same letter twice cancels its own offset, leaving only the line step.
  EXPECT_NEAR(quads[0].min.y - quads[1].min.y, font_.LineHeight(20.0f), 0.01f);
  EXPECT_FLOAT_EQ(quads[0].min.x, quads[1].min.x);
}

TEST_F(FontAtlasLayout, CharactersOutsideTheAtlasDrawAsQuestionMarks) {
  const auto fish = font_.Layout("\xE9\xB1\xBC", 20.0f);  // a CJK character
  const auto question = font_.Layout("?", 20.0f);
  ASSERT_EQ(fish.size(), 1u);
  EXPECT_EQ(fish[0].uvMin, question[0].uvMin);
  // Latin-1 letters are baked.
  EXPECT_NE(font_.Layout("\xC3\xA9", 20.0f)[0].uvMin, question[0].uvMin);
}

// A glyph's box in atlas texels.
struct TexelBox {
  int left, top, right, bottom;
};
// Rounds because a product such as 11.9999 would be cut to 11, one texel off.
TexelBox BoxOf(const pc::GlyphQuad& q) {
  return {static_cast<int>(std::lround(q.uvMin.x * pc::FontAtlas::kAtlasWidth)),
          static_cast<int>(std::lround(q.uvMin.y * pc::FontAtlas::kAtlasHeight)),
          static_cast<int>(std::lround(q.uvMax.x * pc::FontAtlas::kAtlasWidth)),
          static_cast<int>(std::lround(q.uvMax.y * pc::FontAtlas::kAtlasHeight))};
}

// The baked rim lies around a glyph's ink, as far as its reach and no farther.
TEST_F(FontAtlasLayout, TheBakedRimRunsAlongTheInkAndStopsAtItsReach) {
  const auto quads = font_.Layout("l", pc::FontAtlas::kBakedPixelHeight);
  ASSERT_EQ(quads.size(), 1u);
  const TexelBox box = BoxOf(quads[0]);
  const auto& ink = font_.Pixels();
  const auto& rim = font_.RimPixels();
  const auto at = [](int x, int y) {
    return static_cast<size_t>(y) * pc::FontAtlas::kAtlasWidth + x;
  };
  const int row = (box.top + box.bottom) / 2;
  // Stops at the first texel with at least half coverage, passing over the faint edge of the stem.
  int stem = box.left;
  while (stem < box.right && ink[at(stem, row)] < 128) ++stem;
  ASSERT_LT(stem, box.right) << "the stem of an l crosses its middle row";
  const pc::Vec2 reach =
      font_.RimReachUv() * pc::Vec2(pc::FontAtlas::kAtlasWidth, pc::FontAtlas::kAtlasHeight);
  // Just left of the stem, within the reach: one layer's worth of dark.
  const int beside = stem - static_cast<int>(reach.x / 2.0f) - 1;
  EXPECT_GE(rim[at(beside, row)], static_cast<int>(pc::FontAtlas::kRimOpacity * 255.0f) - 30);
  // Past the reach and the filtering: nothing.
  const int past = stem - static_cast<int>(std::ceil(reach.x)) - 2;
  EXPECT_EQ(rim[at(past, row)], 0);
}

// Packed glyphs leave room for both neighbours' rims: no rim reads or covers another glyph.
TEST_F(FontAtlasLayout, GlyphsLeaveRoomForTheirRims) {
  std::string every;
  // Every character must be distinct, since a repeated one would share its box and fail the pair
  // check.
  for (char c = 33; c < 127; ++c) every += c;
  every += "\xC3\xA9\xC3\x9F\xC3\xB1\xC3\x85";  // a few Latin-1 letters too
  const auto quads = font_.Layout(every, pc::FontAtlas::kBakedPixelHeight);
  const pc::Vec2 reach =
      font_.RimReachUv() * pc::Vec2(pc::FontAtlas::kAtlasWidth, pc::FontAtlas::kAtlasHeight);
  const int growX = static_cast<int>(std::ceil(reach.x)) + 1;
  const int growY = static_cast<int>(std::ceil(reach.y)) + 1;
  for (size_t a = 0; a < quads.size(); ++a) {
    const TexelBox p = BoxOf(quads[a]);
    for (size_t b = a + 1; b < quads.size(); ++b) {
      const TexelBox q = BoxOf(quads[b]);
      // Both boxes are grown, and a gap on one axis is enough: with growX 5, a right edge at 20
      // needs the next left edge at 30 or more.
      const bool apart = p.right + growX <= q.left - growX || q.right + growX <= p.left - growX ||
                         p.bottom + growY <= q.top - growY || q.bottom + growY <= p.top - growY;
      EXPECT_TRUE(apart) << "glyphs " << a << " and " << b << " of the text";
    }
  }
}

}  // namespace
