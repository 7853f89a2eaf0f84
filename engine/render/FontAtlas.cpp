#include "engine/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace pc {
namespace {

// Baked ranges: printable ASCII, then Latin-1 letters and signs.
constexpr int kAsciiFirst = 32;
// 32 to 126.
constexpr int kAsciiCount = 95;
constexpr int kLatinFirst = 160;
// 160 to 255.
constexpr int kLatinCount = 96;
// Must lie in the ASCII range, as GlyphFor indexes it from kAsciiFirst.
constexpr uint32_t kFallback = '?';
// Two-by-one oversampling keeps small UI texts crisp when they are scaled down.
constexpr int kOversampleX = 2;
constexpr int kOversampleY = 1;
// Texels a rim reads beyond its glyph's box, a texel more for the filtering between them.
constexpr int kRimTexelsX = static_cast<int>(FontAtlas::kRimReach * kOversampleX + 0.999f) + 1;
constexpr int kRimTexelsY = static_cast<int>(FontAtlas::kRimReach * kOversampleY + 0.999f) + 1;
// Room between packed glyphs for the rims of both neighbours.
constexpr int kPadding = 2 * std::max(kRimTexelsX, kRimTexelsY);

}  // namespace

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// Malformed input never stops the decoding: the offending byte becomes U+FFFD and reading resumes
// at the next one, so the loop always advances.
std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a sequence.
    const int extra = lead < 0x80           ? 0
                      : (lead >> 5) == 0x06 ? 1
                      : (lead >> 4) == 0x0E ? 2
                      : (lead >> 3) == 0x1E ? 3
                                            : -1;
    // Guards the reads of text[i + k] below against running past the end.
    const bool truncated = extra > 0 && i + static_cast<size_t>(extra) >= text.size();
    if (extra < 0 || truncated) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three more bytes. For
    // C3 A9 that is 3, and (3 << 6) | 0x29 gives 0xE9, the letter é.
    uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3Fu);
    }
    if (!ok) {
      // Only the lead is given up, so a valid character after it survives: C3 41 yields U+FFFD and
      // then 'A'.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

bool FontAtlas::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read font " + file.string();
    return false;
  }
  // Read at once at its size: a byte at a time through a stream iterator costs more than the
  // bake itself in the page.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  std::vector<unsigned char> ttf(size > 0 ? static_cast<size_t>(size) : 0);
  in.read(reinterpret_cast<char*>(ttf.data()), static_cast<std::streamsize>(ttf.size()));
  ttf.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
  // stb_truetype trusts its input: only a file with a font header gets that far.
  constexpr size_t kHeaderSize = 12;
  const int offset = ttf.size() < kHeaderSize ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
  stbtt_fontinfo info;
  if (offset < 0 || stbtt_InitFont(&info, ttf.data(), offset) == 0) {
    error = "not a TrueType font: " + file.string();
    return false;
  }
  pixels_.assign(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, 0);
  packedChars_.assign(sizeof(stbtt_packedchar) * (kAsciiCount + kLatinCount), 0);
  auto* chars = reinterpret_cast<stbtt_packedchar*>(packedChars_.data());

  stbtt_pack_context pack;
  if (stbtt_PackBegin(&pack, pixels_.data(), kAtlasWidth, kAtlasHeight, 0, kPadding, nullptr) ==
      0) {
    error = "cannot pack font " + file.string();
    return false;
  }
  stbtt_PackSetOversampling(&pack, kOversampleX, kOversampleY);
  stbtt_pack_range ranges[2] = {};
  ranges[0] = {kBakedPixelHeight, kAsciiFirst, nullptr, kAsciiCount, chars, 0, 0};
  ranges[1] = {kBakedPixelHeight, kLatinFirst, nullptr, kLatinCount, chars + kAsciiCount, 0, 0};
  const int packed = stbtt_PackFontRanges(&pack, ttf.data(), 0, ranges, 2);
  stbtt_PackEnd(&pack);
  if (packed == 0) {
    error = "font atlas too small for " + file.string();
    return false;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakedPixelHeight);
  ascent_ = static_cast<float>(ascent) * scale;
  descent_ = static_cast<float>(-descent) * scale;
  lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
  BakeRims();
  loaded_ = true;
  return true;
}

// The reach times the oversampling is in texels; dividing by the atlas size turns it into texture
// coordinates.
Vec2 FontAtlas::RimReachUv() const {
  return {kRimReach * kOversampleX / kAtlasWidth, kRimReach * kOversampleY / kAtlasHeight};
}

void FontAtlas::BakeRims() {
  rimPixels_.assign(pixels_.size(), 0);
  const float reachX = kRimReach * kOversampleX;
  const float reachY = kRimReach * kOversampleY;
  const auto* chars = reinterpret_cast<const stbtt_packedchar*>(packedChars_.data());
  // Each rim texel filters the glyph's coverage at four points shifted by a fixed reach, so
  // where a point falls (inside the glyph's box or not, which texels, their weights) depends
  // on its column alone or on its row alone: worked out once a column and once a row, with
  // the very same arithmetic as a point on its own would use, so the bytes do not change.
  // A point's two neighbouring texels along the axis, clamped to the atlas, and the weight of
  // the second.
  struct Axis {
    bool inside = false;
    int first = 0;
    int second = 0;
    float weight = 0.0f;
  };
  const auto axis = [](float at, int from, int to, int size) {
    Axis a;
    a.inside = !(at < static_cast<float>(from) || at > static_cast<float>(to));
    const float f = at - 0.5f;
    const int cell = static_cast<int>(std::floor(f));
    a.weight = f - static_cast<float>(cell);
    a.first = std::clamp(cell, 0, size - 1);
    a.second = std::clamp(cell + 1, 0, size - 1);
    return a;
  };
  std::array<float, 256> unit{};
  for (int v = 0; v < 256; ++v) unit[static_cast<size_t>(v)] = static_cast<float>(v) / 255.0f;
  // The glyph's coverage filtered at a point in texels, nothing outside its own box (the
  // padding around it is empty, and its neighbours' are theirs). Most points near a glyph's
  // edge fall on empty texels only: their coverage is 0 without the filter's arithmetic (which
  // would give exactly 0 for them too).
  const uint8_t* glyphs = pixels_.data();
  const auto covered = [&](const Axis& x, const Axis& y) {
    if (!x.inside || !y.inside) return 0.0f;
    const uint8_t* upper = glyphs + static_cast<size_t>(y.first) * kAtlasWidth;
    const uint8_t* lower = glyphs + static_cast<size_t>(y.second) * kAtlasWidth;
    const uint8_t a = upper[x.first], b = upper[x.second], c = lower[x.first], d = lower[x.second];
    if ((a | b | c | d) == 0) return 0.0f;
    const float top = unit[a] * (1.0f - x.weight) + unit[b] * x.weight;
    const float bottom = unit[c] * (1.0f - x.weight) + unit[d] * x.weight;
    return top * (1.0f - y.weight) + bottom * y.weight;
  };
  struct Column {
    Axis left, centre, right;
  };
  struct Row {
    Axis up, centre, down;
  };
  std::vector<Column> columns;
  std::vector<Row> rows;
  for (int c = 0; c < kAsciiCount + kLatinCount; ++c) {
    const stbtt_packedchar& g = chars[c];
    if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
    const int left = std::max(0, g.x0 - kRimTexelsX);
    const int right = std::min(kAtlasWidth, g.x1 + kRimTexelsX);
    const int top = std::max(0, g.y0 - kRimTexelsY);
    const int bottom = std::min(kAtlasHeight, g.y1 + kRimTexelsY);
    columns.clear();
    for (int x = left; x < right; ++x) {
      const float cx = static_cast<float>(x) + 0.5f;
      columns.push_back({axis(cx - reachX, g.x0, g.x1, kAtlasWidth), axis(cx, g.x0, g.x1, kAtlasWidth),
                         axis(cx + reachX, g.x0, g.x1, kAtlasWidth)});
    }
    rows.clear();
    for (int y = top; y < bottom; ++y) {
      const float cy = static_cast<float>(y) + 0.5f;
      rows.push_back({axis(cy - reachY, g.y0, g.y1, kAtlasHeight),
                      axis(cy, g.y0, g.y1, kAtlasHeight), axis(cy + reachY, g.y0, g.y1, kAtlasHeight)});
    }
    for (int y = top; y < bottom; ++y) {
      const Row& row = rows[static_cast<size_t>(y - top)];
      uint8_t* out = rimPixels_.data() + static_cast<size_t>(y) * kAtlasWidth;
      for (int x = left; x < right; ++x) {
        const Column& column = columns[static_cast<size_t>(x - left)];
        const float through = (1.0f - kRimOpacity * covered(column.left, row.centre)) *
                              (1.0f - kRimOpacity * covered(column.right, row.centre)) *
                              (1.0f - kRimOpacity * covered(column.centre, row.up)) *
                              (1.0f - kRimOpacity * covered(column.centre, row.down));
        out[x] = static_cast<uint8_t>(std::lround((1.0f - through) * 255.0f));
      }
    }
  }
}

// Returns a stbtt_packedchar. Code point 233 is record 95 + 73 = 168; anything outside both
// ranges, U+FFFD included, gets the question mark. The records must be loaded first.
const void* FontAtlas::GlyphFor(uint32_t codepoint) const {
  const auto* chars = reinterpret_cast<const stbtt_packedchar*>(packedChars_.data());
  if (codepoint >= kAsciiFirst && codepoint < kAsciiFirst + kAsciiCount) {
    return chars + (codepoint - kAsciiFirst);
  }
  if (codepoint >= kLatinFirst && codepoint < kLatinFirst + kLatinCount) {
    return chars + kAsciiCount + (codepoint - kLatinFirst);
  }
  return chars + (kFallback - kAsciiFirst);
}

std::vector<GlyphQuad> FontAtlas::Layout(std::string_view utf8, float pixelHeight) const {
  std::vector<GlyphQuad> quads;
  if (!loaded_) return quads;
  const float scale = pixelHeight / kBakedPixelHeight;
  float penX = 0.0f;
  float baseline = 0.0f;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp == '\n') {
      penX = 0.0f;
      // Y points up in the layout, so the next line lies lower.
      baseline -= lineHeight_;
      continue;
    }
    const auto* glyph = static_cast<const stbtt_packedchar*>(GlyphFor(cp));
    GlyphQuad q;
    // stb_truetype's offsets grow downwards, hence the swap: yoff -10 and yoff2 2 on baseline 0
    // give a quad from -2 to 10. The uvs are not swapped, so uvMin.y belongs to the quad's upper
    // edge.
    q.min = Vec2(penX + glyph->xoff, baseline - glyph->yoff2) * scale;
    q.max = Vec2(penX + glyph->xoff2, baseline - glyph->yoff) * scale;
    q.uvMin = {static_cast<float>(glyph->x0) / kAtlasWidth,
               static_cast<float>(glyph->y0) / kAtlasHeight};
    q.uvMax = {static_cast<float>(glyph->x1) / kAtlasWidth,
               static_cast<float>(glyph->y1) / kAtlasHeight};
    penX += glyph->xadvance;
    // A space moves the pen but needs no quad.
    if (cp != ' ') quads.push_back(q);
  }
  return quads;
}

// Width is the widest line's sum of advances, not the extent of the drawn quads. Empty text still
// counts as one line and gets its height.
Vec2 FontAtlas::Measure(std::string_view utf8, float pixelHeight) const {
  if (!loaded_) return Vec2(0.0f);
  float widest = 0.0f;
  float penX = 0.0f;
  int lines = 1;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp == '\n') {
      widest = std::max(widest, penX);
      penX = 0.0f;
      ++lines;
      continue;
    }
    penX += static_cast<const stbtt_packedchar*>(GlyphFor(cp))->xadvance;
  }
  // The last line has no newline to close it.
  widest = std::max(widest, penX);
  const float scale = pixelHeight / kBakedPixelHeight;
  // Ascent plus descent is the baked height, so one line measures pixelHeight; each further line
  // adds the line height, gap included.
  return {widest * scale,
          (ascent_ + descent_ + lineHeight_ * static_cast<float>(lines - 1)) * scale};
}

}  // namespace pc
