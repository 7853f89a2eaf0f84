/*
 * Draws every icon on the CPU, once, when the atlas is constructed; the lookups afterwards only
 * read the finished pixels. Each icon is a back-to-front list of layers, a layer being a signed
 * distance function with a colour. The constructor samples those functions at each pixel centre,
 * turns distance into edge coverage and blends outline and layers into the icon's cell. The
 * lookups find a cell by the enum's value minus one, so the drawing order and the enum's order
 * have to agree.
 */
#include "engine/render/IconAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace pc {
namespace {

// Shapes are signed distances in cell units (0..1 across, y up): negative inside.
using Shape = std::function<float(Vec2)>;

// Turns the sampled point back by the angle instead of turning the ellipse, so a positive angle
// tilts the shape counter-clockwise.
Shape Ellipse(Vec2 centre, Vec2 radii, float turnDegrees = 0.0f) {
  const float a = glm::radians(turnDegrees);
  const float c = std::cos(a);
  const float s = std::sin(a);
  return [=](Vec2 p) {
    const Vec2 d = p - centre;
    const Vec2 local{c * d.x + s * d.y, -s * d.x + c * d.y};
    // Close to the true distance near the edge, which is all the antialiasing needs.
    return (glm::length(local / radii) - 1.0f) * std::min(radii.x, radii.y);
  };
}

Shape Disc(Vec2 centre, float radius) {
  return [=](Vec2 p) { return glm::length(p - centre) - radius; };
}

Shape Ring(Vec2 centre, float inner, float outer) {
  return [=](Vec2 p) {
    const float r = glm::length(p - centre);
    return std::max(inner - r, r - outer);
  };
}

// The clamp on t holds the nearest point between the two ends, which rounds them. The ends must
// differ, or the division is 0 by 0.
Shape Capsule(Vec2 a, Vec2 b, float radius) {
  return [=](Vec2 p) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - radius;
  };
}

// A triangle given counter-clockwise: the farthest of its three edge lines.
Shape Triangle(Vec2 a, Vec2 b, Vec2 c) {
  return [=](Vec2 p) {
    float d = -1e9f;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
      const Vec2 edge = glm::normalize(to - from);
      // A quarter turn clockwise points out of a counter-clockwise triangle; corners listed the
      // other way round would turn inside into outside.
      const Vec2 outward{edge.y, -edge.x};
      d = std::max(d, glm::dot(p - from, outward));
    }
    return d;
  };
}

struct Layer {
  Shape shape;
  Color color;
};

constexpr Color kOutline{0.08f, 0.12f, 0.2f, 1.0f};
// In cell units, so about 2.9 pixels of 64. Shapes must stay further than this from the cell's
// edge or their outline is cut off: the coin reaches 0.5 + 0.42 + 0.045 = 0.965.
constexpr float kOutlineWidth = 0.045f;

// The filled layers of an icon, back to front. Under them every icon has its outline: the union
// of their shapes grown a little (kOutlineWidth), in a dark ink (laid in IconAtlas's maker).
std::vector<Layer> LayersOf(Icon icon) {
  std::vector<Layer> fill;
  switch (icon) {
    case Icon::Fish: {
      const Color body{0.3f, 0.62f, 0.95f, 1.0f};
      const Color fin{0.2f, 0.45f, 0.82f, 1.0f};
      fill = {{Triangle({0.62f, 0.5f}, {0.93f, 0.27f}, {0.93f, 0.73f}), fin},
              {Ellipse({0.42f, 0.5f}, {0.32f, 0.21f}), body},
              {Triangle({0.36f, 0.66f}, {0.5f, 0.66f}, {0.46f, 0.8f}), fin},
              {Disc({0.26f, 0.55f}, 0.045f), kOutline}};
      break;
    }
    case Icon::Insect: {
      const Color upper{0.98f, 0.6f, 0.2f, 1.0f};
      const Color lower{0.95f, 0.38f, 0.55f, 1.0f};
      const Color body{0.28f, 0.18f, 0.1f, 1.0f};
      fill = {{Ellipse({0.29f, 0.63f}, {0.21f, 0.16f}, 25.0f), upper},
              {Ellipse({0.71f, 0.63f}, {0.21f, 0.16f}, -25.0f), upper},
              {Ellipse({0.34f, 0.33f}, {0.15f, 0.12f}, -30.0f), lower},
              {Ellipse({0.66f, 0.33f}, {0.15f, 0.12f}, 30.0f), lower},
              {Capsule({0.5f, 0.2f}, {0.5f, 0.76f}, 0.045f), body},
              {Capsule({0.5f, 0.76f}, {0.4f, 0.91f}, 0.018f), body},
              {Capsule({0.5f, 0.76f}, {0.6f, 0.91f}, 0.018f), body}};
      break;
    }
    case Icon::Coin: {
      const Vec2 centre{0.5f, 0.5f};
      fill = {{Disc(centre, 0.42f), {0.86f, 0.58f, 0.08f, 1.0f}},
              {Disc(centre, 0.35f), {1.0f, 0.8f, 0.15f, 1.0f}},
              {Ring(centre, 0.22f, 0.27f), {0.8f, 0.54f, 0.06f, 1.0f}},
              {Ellipse({0.4f, 0.62f}, {0.07f, 0.035f}, 40.0f), {1.0f, 0.95f, 0.7f, 1.0f}}};
      break;
    }
    case Icon::None:
      return {};
  }
  return fill;
}

// A layer's colour laid over what is below, with the coverage of its edge.
Color Over(Color below, Color above, float coverage) {
  // Colours are not premultiplied, hence the division by the resulting alpha: over an empty pixel
  // the layer keeps its full colour and only alpha carries the coverage, so soft edges do not
  // darken.
  const float a = above.a * coverage;
  const float out = a + below.a * (1.0f - a);
  if (out <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  const auto mix = [&](float top, float bottom) {
    return (top * a + bottom * below.a * (1.0f - a)) / out;
  };
  return {mix(above.r, below.r), mix(above.g, below.g), mix(above.b, below.b), out};
}

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

IconAtlas::IconAtlas() : pixels_(static_cast<size_t>(kWidth) * kHeight * 4, 0) {
  // Must follow the enum's order from its value 1, since UvRect and PixelOf compute the cell from
  // that value.
  constexpr std::array<Icon, kIcons> kOrder = {Icon::Fish, Icon::Insect, Icon::Coin};
  constexpr float kPixel = 1.0f / kCell;
  for (int index = 0; index < kIcons; ++index) {
    const std::vector<Layer> fill = LayersOf(kOrder[index]);
    // Each shape's distance is worked out once a pixel: for its own layer and for the outline.
    std::vector<float> distance(fill.size());
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        // The pixel's centre, y up.
        const Vec2 p{(static_cast<float>(x) + 0.5f) * kPixel,
                     1.0f - (static_cast<float>(y) + 0.5f) * kPixel};
        // The smallest distance to any layer is the distance to their union, so inner shapes get
        // no outline of their own.
        float nearest = 1e9f;
        for (size_t i = 0; i < fill.size(); ++i) {
          distance[i] = fill[i].shape(p);
          nearest = std::min(nearest, distance[i]);
        }
        Color c{0.0f, 0.0f, 0.0f, 0.0f};
        const auto lay = [&](float d, Color color) {
          // A one-pixel ramp centred on the edge: half a pixel inside gives 1, on the edge 0.5,
          // half a pixel outside 0.
          const float coverage = std::clamp(0.5f - d / kPixel, 0.0f, 1.0f);
          if (coverage > 0.0f) c = Over(c, color, coverage);
        };
        if (!fill.empty()) lay(nearest - kOutlineWidth, kOutline);
        for (size_t i = 0; i < fill.size(); ++i) lay(distance[i], fill[i].color);
        // Cells lie side by side, so a row spans all icons: index 2, x 3, y 1 starts at byte (192
        // + 128 + 3) * 4 = 1292.
        uint8_t* out = &pixels_[(static_cast<size_t>(y) * kWidth + index * kCell + x) * 4];
        out[0] = Byte(c.r);
        out[1] = Byte(c.g);
        out[2] = Byte(c.b);
        out[3] = Byte(c.a);
      }
    }
  }
}

void IconAtlas::UvRect(Icon icon, Vec2& uvMin, Vec2& uvMax) const {
  const int index = static_cast<int>(icon) - 1;
  if (index < 0) {
    uvMin = uvMax = Vec2(0.0f);
    return;
  }
  // Index 1 spans u from 64/192 to 128/192; v covers the full height because there is one row of
  // cells.
  uvMin = {static_cast<float>(index * kCell) / kWidth, 0.0f};
  uvMax = {static_cast<float>((index + 1) * kCell) / kWidth, 1.0f};
}

Color IconAtlas::PixelOf(Icon icon, int x, int y) const {
  const int index = static_cast<int>(icon) - 1;
  // The bounds are those of the cell, not the picture: x = 64 would otherwise read the
  // neighbouring icon.
  if (index < 0 || x < 0 || y < 0 || x >= kCell || y >= kCell) return {0.0f, 0.0f, 0.0f, 0.0f};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + index * kCell + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace pc
