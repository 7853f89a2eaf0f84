#pragma once

#include <optional>
#include <string>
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
//   ring      the cylinder's top and outer side only: no bottom, and the top an annulus from
//             the inner radius (a fraction of the outer one) out. For a flat disc that lies
//             under a smaller one (the foam under the beach, the shallows under the foam): the
//             part of its top that the disc above covers, and its bottom, which the camera
//             above the sea never sees, are left out, so they are never rasterized.
//   sides     the box's four upright faces only, 1 x 1 x 1: for a block that stands on the
//             ground under a wider slab (a plateau's cliff and its band under the grass top),
//             whose top the slab hides and whose bottom the ground does. Never taken as closed:
//             nothing is hidden inside it, and the sea is not cut under it.
// Ring stays last: the renderer sizes its tables by it.
enum class MeshShape { Box, Sphere, Cylinder, Cone, Capsule, Plane, Sides, Ring };

std::optional<MeshShape> MeshShapeFromName(std::string_view name);

// What a MeshRenderer's mesh name and inner radius draw. A bad name or a ring whose inner
// radius lies outside 0..1 (1 itself leaves no top) still draws something: a box for an unknown
// name, the whole cylinder for a bad ring (it covers all the ring would), and `warning` says why.
struct MeshChoice {
  MeshShape shape = MeshShape::Box;
  float innerRadius = 0.0f;  // rings only; 0 for every other shape
  std::string warning;       // empty when the content is good
};
MeshChoice ChooseMesh(std::string_view name, float innerRadius);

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

// A ring (see MeshShape) whose top starts at `innerRadius` times the outer radius, 0 <= inner
// < 1. Its corners stand at the same angles as the cylinder's, so a ring laid under a disc of
// the same segments nests under it corner to corner.
MeshData GenerateRing(float innerRadius, int segments = kRoundSegments);

// A hole in a flat top, in the shape's local units (the top of a unit shape spans -0.5..0.5 on
// x and z): round (`radius` above 0, a polygon of `sides` corners from angle 0) or a rectangle
// (`half` above 0, turned `yaw` degrees about +Y). A hole leaves out the part of the top that
// something standing on it always covers, so those pixels are never rasterized twice.
struct MeshHole {
  Vec2 centre{0.0f};  // x, z
  float radius = 0.0f;
  int sides = kRoundSegments;
  Vec2 half{0.0f};  // x, z
  float yaw = 0.0f;
  // The path of what covers it when that is not always there (a pond's water, a meadow that
  // appears on unlock): the hole is cut only while that object is drawn. Empty: always cut.
  std::string cover;
  bool operator==(const MeshHole&) const = default;
};
inline constexpr size_t kMaxMeshHoles = 24;
inline constexpr int kMaxHoleSides = 32;

// Leaves out the holes a top cannot take (a size that is not a positive finite number, a
// round hole of fewer than 3 or more than kMaxHoleSides corners, more than kMaxMeshHoles of
// them) and says why; empty when all were good.
std::string KeepGoodHoles(std::vector<MeshHole>& holes);

// A hole's outline, counter-clockwise seen from above, as (x, z) points.
std::vector<Vec2> HoleOutline(const MeshHole& hole);

// The convex polygon `top` (counter-clockwise from above) less every hole, as convex pieces
// that neither overlap each other nor any hole. Holes may overlap each other and reach past
// the top. Each hole cuts every piece it overlaps into the parts outside each of its edges in
// turn (outside edge i, inside the edges before it).
std::vector<std::vector<Vec2>> TopLessHoles(const std::vector<Vec2>& top,
                                            const std::vector<std::vector<Vec2>>& holes);

// A box, cylinder or ring whose top has `holes` (good ones, see KeepGoodHoles): its sides, and
// its top less the holes; like a ring it has no bottom. A ring's own hole (`innerRadius`) is one
// more hole about its middle. Other shapes come out whole. The mesh is watertight: wherever two
// triangles meet, or the top meets the sides, they share a whole edge at the very same floats.
// The top is cut into triangles between its own and the holes' corners when the holes, trimmed
// a hair inside the top and apart from each other, still leave out nearly all they did;
// otherwise into TopLessHoles' pieces with every edge split where another piece's corner lies.
MeshData GenerateHoled(MeshShape shape, float innerRadius, const std::vector<MeshHole>& holes,
                       int segments = kRoundSegments);

}  // namespace pc
