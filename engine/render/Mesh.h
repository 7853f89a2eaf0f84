#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace pc {

// The primitive shapes content can name. Sizes are in the object's local units, centred on
// its origin, so a transform's scale is the shape's size:
//   box       1 x 1 x 1
//   sphere    diameter 1
//   cylinder  diameter 1, height 1 (axis along +Y)
//   cone      base diameter 1 at y = -0.5, tip at y = +0.5
//   capsule   diameter 1, height 2 (the player's capsule collider is the same shape)
//   plane     1 x 1 on XZ, facing +Y, one-sided
enum class MeshShape { Box, Sphere, Cylinder, Cone, Capsule, Plane };

std::optional<MeshShape> MeshShapeFromName(std::string_view name);

struct MeshVertex {
  Vec3 position{0.0f};
  Vec3 normal{kUp};
};

// A triangle list with one normal per face: the flat, faceted look of the islands. Every
// triangle winds counter-clockwise seen from the side its normal points to (right-hand rule),
// so back faces can be culled.
struct MeshData {
  std::vector<MeshVertex> vertices;
  int TriangleCount() const { return static_cast<int>(vertices.size() / 3); }
};

// Round shapes are built from this many segments around their axis; low enough to read as
// low-poly, high enough that a palm trunk still looks round.
inline constexpr int kRoundSegments = 12;
// Shapes a few pixels across are drawn with half as many: every vertex of the coarse mesh is a
// vertex of the full one, so the coarse shape lies inside the full shape.
inline constexpr int kCoarseRoundSegments = 6;

// `segments` (kRoundSegments or kCoarseRoundSegments) goes around round shapes; spheres and
// capsule ends take rings in proportion. Boxes and planes have no detail to lose.
MeshData GenerateMesh(MeshShape shape, int segments = kRoundSegments);

}  // namespace pc
