/*
 * Builds a small patterned picture, encodes it as PNG and decodes it again with stb_image, so the
 * encoder is judged by a reader that shares none of its code. The same two helpers serve the
 * in-memory round trip and the one through a file on disk. The other checks cover pictures that
 * must encode to nothing and a path that cannot be written.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <fstream>
#include <iterator>

#include "engine/render/Screenshot.h"
#include "support/TempDir.h"

namespace {

pc::Image Checker(int width, int height) {
  pc::Image image{.width = width, .height = height, .rgba = {}};
  image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red follows the column and green the row, so swapped axes or flipped rows change the
      // bytes. Pixel (4, 2) is 160, 180, 0, 255.
      image.rgba[at++] = static_cast<uint8_t>(x * 40);
      image.rgba[at++] = static_cast<uint8_t>(y * 90);
      image.rgba[at++] = static_cast<uint8_t>((x + y) % 2 * 255);
      image.rgba[at++] = 255;
    }
  }
  return image;
}

pc::Image Decode(const std::vector<uint8_t>& png) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
  pc::Image image{.width = w, .height = h, .rgba = {}};
  // A failed decode leaves rgba empty, so the caller's comparison fails instead of reading null.
  if (pixels != nullptr) {
    image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
  }
  return image;
}

TEST(Screenshot, PngRoundTripKeepsEveryPixelAndTheRowOrder) {
  const pc::Image original = Checker(5, 3);
  const std::vector<uint8_t> png = pc::EncodePng(original);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[2], 'N');
  const pc::Image decoded = Decode(png);
  EXPECT_EQ(decoded.width, 5);
  EXPECT_EQ(decoded.height, 3);
  EXPECT_EQ(decoded.rgba, original.rgba);
}

TEST(Screenshot, EmptyOrMismatchedPicturesEncodeToNothing) {
  EXPECT_TRUE(pc::EncodePng(pc::Image{}).empty());
  pc::Image shortBuffer = Checker(4, 4);
  shortBuffer.rgba.pop_back();
  EXPECT_TRUE(pc::EncodePng(shortBuffer).empty());
}

TEST(Screenshot, WritesAFileOrSaysWhyNot) {
  pctest::TempDir dir;
  const pc::Image original = Checker(2, 2);
  std::string error;
  ASSERT_TRUE(pc::WritePng(original, dir.Path() / "shot.png", error)) << error;
  std::ifstream in(dir.Path() / "shot.png", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(Decode(bytes).rgba, original.rgba);

  EXPECT_FALSE(pc::WritePng(original, dir.Path() / "no-such-folder" / "shot.png", error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
