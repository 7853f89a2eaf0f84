#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace pc {

// Debian's fonts-dejavu-core puts it here; scripts/install-deps.sh installs it.
inline constexpr const char* kDefaultFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One glyph placed by Layout: pixel rectangle (y up, the first line's baseline at 0) and its
// place in the atlas (0..1, v down as the atlas rows are stored).
struct GlyphQuad {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
};

// Printable ASCII and Latin-1 of one TrueType font, baked once into an atlas with
// stb_truetype. Used for UI texts and 3D labels; the GPU texture is the renderer's.
// Characters the atlas lacks are drawn as '?'.
//
// Beside each glyph's coverage the atlas keeps its dark rim, baked once: what the glyph
// covers, shifted kRimReach pixels to the left, right, up and down, four layers of
// kRimOpacity each, blended over each other. A label's rim then costs one texel a pixel
// instead of four.
class FontAtlas {
 public:
  static constexpr float kBakedPixelHeight = 48.0f;
  static constexpr int kAtlasWidth = 1024;
  static constexpr int kAtlasHeight = 1024;
  // The rim's reach in pixels of the baked height, and the opacity of each shifted layer.
  static constexpr float kRimReach = 2.16f;
  static constexpr float kRimOpacity = 0.7f;

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // False with a one-line `error` when the file is missing or not a font.
  bool Load(const std::filesystem::path& file, std::string& error);
  bool Loaded() const { return loaded_; }
  // Coverage of the glyphs, and of their rims, one byte a texel each, rows downwards.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  const std::vector<uint8_t>& RimPixels() const { return rimPixels_; }
  // The rim's reach in atlas units (0..1) across and down.
  Vec2 RimReachUv() const;

  // Lays out the text (UTF-8; '\n' starts a new line below) at `pixelHeight`.
  std::vector<GlyphQuad> Layout(std::string_view utf8, float pixelHeight) const;
  // Width of the widest line and height of all lines, at `pixelHeight`.
  Vec2 Measure(std::string_view utf8, float pixelHeight) const;
  // Distance from the baseline up to the top of tall letters and down to descenders (positive).
  float Ascent(float pixelHeight) const { return ascent_ * pixelHeight / kBakedPixelHeight; }
  float Descent(float pixelHeight) const { return descent_ * pixelHeight / kBakedPixelHeight; }
  float LineHeight(float pixelHeight) const {
    return lineHeight_ * pixelHeight / kBakedPixelHeight;
  }

 private:
  const void* GlyphFor(uint32_t codepoint) const;

  void BakeRims();

  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> rimPixels_;
  std::vector<uint8_t> packedChars_;  // stbtt_packedchar records, kept opaque here
  float ascent_ = 0.0f;
  float descent_ = 0.0f;
  float lineHeight_ = 0.0f;
  bool loaded_ = false;
};

// Decodes UTF-8; a broken sequence yields U+FFFD and resynchronises on the next byte.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace pc
