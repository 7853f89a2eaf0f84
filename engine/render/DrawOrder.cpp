/*
 * Reduces a shape's bounds and the eye position to a key, which the comparison then orders without
 * needing either again.
 */
#include "engine/render/DrawOrder.h"

#include <algorithm>

namespace pc {

namespace {

// How tall a layer may be against its narrower width.
constexpr float kLayerFlatness = 0.25f;

}  // namespace

bool IsGroundLayer(Vec3 low, Vec3 high, Vec3 eye) {
  const float tall = high.y - low.y;
  const float narrow = std::min(high.x - low.x, high.z - low.z);
  // A 10 by 4 footprint allows a height up to 1; an eye exactly level with the top fails.
  return eye.y > high.y && tall <= kLayerFlatness * narrow;
}

DrawOrderKey DrawOrderOf(Vec3 low, Vec3 high, Vec3 eye) {
  return DrawOrderKey{IsGroundLayer(low, high, eye), high.y,
                      glm::distance((low + high) * 0.5f, eye)};
}

bool DrawnBefore(const DrawOrderKey& a, const DrawOrderKey& b) {
  if (a.layer != b.layer) return b.layer;
  // Tops are compared exactly, since a tolerance would break the transitivity std::sort needs.
  if (a.layer && a.top != b.top) return a.top > b.top;
  return a.distance < b.distance;
}

}  // namespace pc
