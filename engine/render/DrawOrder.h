#pragma once

#include "engine/core/Math.h"

namespace pc {

// Where an opaque shape goes in the frame's draw order (within the call its mesh size puts it
// in). What the depth test rejects is still rasterized, but a shape drawn after the one that
// covers it writes no colour or depth there: the island's stacked tops (a grass patch on the
// ground, lilies on a pond, the ground on the shallows) are drawn from the highest down, after
// everything that stands on them.
struct DrawOrderKey {
  bool layer = false;     // a wide, flat shape wholly below the eye (see IsGroundLayer)
  float top = 0.0f;       // its bounds' top
  float distance = 0.0f;  // from the eye to the middle of its bounds
};

// A shape at most a quarter as tall as it is wide, whose top lies below the eye. Seen from
// above, such shapes show their tops, and of two tops the higher one is the nearer wherever
// both lie on the same view ray, however far apart their middles are.
bool IsGroundLayer(Vec3 low, Vec3 high, Vec3 eye);

DrawOrderKey DrawOrderOf(Vec3 low, Vec3 high, Vec3 eye);

// Everything else near to far first, then the layers from the highest top down (the nearer
// first between equal tops). A strict weak order, for std::sort.
bool DrawnBefore(const DrawOrderKey& a, const DrawOrderKey& b);

}  // namespace pc
