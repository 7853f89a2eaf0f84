#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

#include "engine/render/Mesh.h"

namespace {

using pc::MeshShape;
using pc::Vec3;

struct ShapeCase {
  const char* name;
  MeshShape shape;
  // Count at the default segment number. For the sphere, the two pole rings give 12 triangles each
  // and the six rings between give 24 each, 168 in all.
  int triangles;
  Vec3 size;  // extent of the bounds, see Mesh.h
  bool closed;
};

// 12 segments round; sphere 8 rings, capsule two caps of 4 rings.
const ShapeCase kShapes[] = {
    {"box", MeshShape::Box, 12, {1, 1, 1}, true},
    {"sphere", MeshShape::Sphere, 2 * 12 + 6 * 24, {1, 1, 1}, true},
    {"cylinder", MeshShape::Cylinder, 24 + 2 * 12, {1, 1, 1}, true},
    {"cone", MeshShape::Cone, 12 + 12, {1, 1, 1}, true},
    {"capsule", MeshShape::Capsule, 2 * 12 + 7 * 24, {1, 2, 1}, true},
    {"plane", MeshShape::Plane, 2, {1, 0, 1}, false},
    {"sides", MeshShape::Sides, 8, {1, 1, 1}, false},
};

class MeshShapeTest : public testing::TestWithParam<ShapeCase> {};

// Positions rounded so that the same corner of two triangles compares equal.
std::tuple<long, long, long> Key(Vec3 p) {
  // The grid is 0.0001 units: 0.5 becomes 5000, and 0.49999 does too. Negative zero and zero both
  // become 0.
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST_P(MeshShapeTest, HasTheExpectedTrianglesAndSize) {
  const ShapeCase& c = GetParam();
  const pc::MeshData mesh = pc::GenerateMesh(c.shape);
  ASSERT_EQ(mesh.vertices.size() % 3, 0u);
  EXPECT_EQ(mesh.TriangleCount(), c.triangles);
  // Starts inside out, so the first vertex replaces both bounds.
  Vec3 low(1e9f), high(-1e9f);
  for (const pc::MeshVertex& v : mesh.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(high[axis] - low[axis], c.size[axis], 1e-4f) << c.name << " axis " << axis;
    // The sum is twice the centre's offset, so it is zero when the shape is centred on the origin.
    EXPECT_NEAR(high[axis] + low[axis], 0.0f, 1e-4f) << c.name << " is centred, axis " << axis;
  }
}

TEST_P(MeshShapeTest, FaceNormalsAreUnitAndPointOutwards) {
  const ShapeCase& c = GetParam();
  const pc::MeshData mesh = pc::GenerateMesh(c.shape);
  for (int t = 0; t < mesh.TriangleCount(); ++t) {
    const pc::MeshVertex* v = &mesh.vertices[static_cast<size_t>(t) * 3];
    const Vec3 face = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
    ASSERT_GT(glm::length(face), 1e-7f) << c.name << " triangle " << t << " is degenerate";
    const Vec3 centroid = (v[0].position + v[1].position + v[2].position) / 3.0f;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(glm::length(v[k].normal), 1.0f, 1e-5f);
      // Flat shading: the stored normal is the face's, and the winding agrees with it.
      EXPECT_GT(glm::dot(v[k].normal, glm::normalize(face)), 0.999f) << c.name << " triangle " << t;
    }
    if (c.shape == MeshShape::Plane) {
      EXPECT_GT(v[0].normal.y, 0.99f) << "the plane faces up";
    } else {
      EXPECT_GT(glm::dot(v[0].normal, centroid), 0.0f)
          << c.name << " triangle " << t << " faces in";
    }
  }
}

// A closed surface uses every edge exactly once in each direction; a hole or a flipped
// triangle breaks that.
INSTANTIATE_TEST_SUITE_P(AllShapes, MeshShapeTest, testing::ValuesIn(kShapes),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(MeshShapes, ClosedShapesHaveNoHolesAndConsistentWinding) {
  for (const int segments : {pc::kRoundSegments, pc::kCoarseRoundSegments})
    for (const ShapeCase& c : kShapes) {
      if (!c.closed) continue;
      SCOPED_TRACE(segments);
      const pc::MeshData mesh = pc::GenerateMesh(c.shape, segments);
      std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> directed;
      for (int t = 0; t < mesh.TriangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
          const Vec3 a = mesh.vertices[static_cast<size_t>(t * 3 + k)].position;
          // The modulo closes the triangle: for k = 2 the edge runs from corner 2 back to corner
          // 0.
          const Vec3 b = mesh.vertices[static_cast<size_t>(t * 3 + (k + 1) % 3)].position;
          ++directed[{Key(a), Key(b)}];
        }
      }
      for (const auto& [edge, count] : directed) {
        // Neighbours with the same winding cross their shared edge in opposite directions, so a
        // count of 2 means a flipped or repeated triangle.
        EXPECT_EQ(count, 1) << c.name << ": an edge is used twice in the same direction";
        EXPECT_TRUE(directed.contains({edge.second, edge.first}))
            << c.name << ": an edge without its opposite (a hole)";
      }
    }
}

// A plateau's cliff drawn as its sides must look exactly like the box from every side it is seen
// from: the same triangles, only those across Y (the top and the bottom) left out.
TEST(MeshShapes, SidesAreTheBoxLessItsTopAndBottom) {
  using Triangle = std::tuple<std::tuple<long, long, long>, std::tuple<long, long, long>,
                              std::tuple<long, long, long>>;
  const auto triangles = [](const pc::MeshData& mesh) {
    std::set<Triangle> out;
    for (size_t t = 0; t < mesh.vertices.size(); t += 3) {
      out.insert({Key(mesh.vertices[t].position), Key(mesh.vertices[t + 1].position),
                  Key(mesh.vertices[t + 2].position)});
    }
    return out;
  };
  const pc::MeshData box = pc::GenerateMesh(MeshShape::Box);
  const std::set<Triangle> sides = triangles(pc::GenerateMesh(MeshShape::Sides));
  ASSERT_FALSE(sides.empty());
  int kept = 0;
  for (size_t t = 0; t < box.vertices.size(); t += 3) {
    const Triangle triangle{Key(box.vertices[t].position), Key(box.vertices[t + 1].position),
                            Key(box.vertices[t + 2].position)};
    const bool across = std::abs(box.vertices[t].normal.y) > 0.5f;
    EXPECT_EQ(sides.contains(triangle), !across) << "box triangle " << t / 3;
    kept += across ? 0 : 1;
  }
  EXPECT_EQ(static_cast<int>(sides.size()), kept) << "sides has a triangle the box lacks";
}

// The coarse mesh stands in for the full one on small shapes: no larger (every corner is one of
// the full mesh's, so it lies inside it), the same size, and far fewer triangles where round.
TEST_P(MeshShapeTest, CoarseMeshIsTheFullOnesCornersWithFewerTriangles) {
  const ShapeCase& c = GetParam();
  const pc::MeshData full = pc::GenerateMesh(c.shape);
  const pc::MeshData coarse = pc::GenerateMesh(c.shape, pc::kCoarseRoundSegments);
  std::set<std::tuple<long, long, long>> corners;
  for (const pc::MeshVertex& v : full.vertices) corners.insert(Key(v.position));
  Vec3 low(1e9f), high(-1e9f);
  for (const pc::MeshVertex& v : coarse.vertices) {
    EXPECT_TRUE(corners.contains(Key(v.position))) << c.name;
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  EXPECT_NEAR(high.y - low.y, c.size.y, 1e-4f) << c.name;
  const bool round =
      c.shape != MeshShape::Box && c.shape != MeshShape::Plane && c.shape != MeshShape::Sides;
  if (round) {
    EXPECT_LE(coarse.TriangleCount() * 2, full.TriangleCount()) << c.name;
  } else {
    EXPECT_EQ(coarse.TriangleCount(), full.TriangleCount()) << c.name;
  }
}

TEST(MeshShapeNames, ContentNamesMapToShapesAndOthersAreRefused) {
  for (const ShapeCase& c : kShapes) {
    ASSERT_TRUE(pc::MeshShapeFromName(c.name).has_value()) << c.name;
    EXPECT_EQ(*pc::MeshShapeFromName(c.name), c.shape);
  }
  ASSERT_TRUE(pc::MeshShapeFromName("ring").has_value());
  EXPECT_EQ(*pc::MeshShapeFromName("ring"), MeshShape::Ring);
  for (const char* bad : {"", "Box", "cube", "spheres", " box", "Ring"}) {
    EXPECT_FALSE(pc::MeshShapeFromName(bad).has_value()) << "\"" << bad << "\"";
  }
}

// A ring lies under a smaller disc with its hole under that disc: what it draws is its top from
// the inner radius out and its outer side, all facing out and up, and nothing below.
struct RingCase {
  float inner;
  int segments;
};

class RingMeshTest : public testing::TestWithParam<RingCase> {};

// Area of a regular polygon of `segments` corners at `radius`.
float PolygonArea(float radius, int segments) {
  return 0.5f * static_cast<float>(segments) * radius * radius *
         std::sin(2.0f * std::numbers::pi_v<float> / static_cast<float>(segments));
}

TEST_P(RingMeshTest, FacesOutAndUpWithNoBottomAndTheHoleLeftOpen) {
  const RingCase c = GetParam();
  const pc::MeshData mesh = pc::GenerateRing(c.inner, c.segments);
  ASSERT_GT(mesh.TriangleCount(), 0);
  float topArea = 0.0f;
  int sides = 0;
  for (int t = 0; t < mesh.TriangleCount(); ++t) {
    const pc::MeshVertex* v = &mesh.vertices[static_cast<size_t>(t) * 3];
    const Vec3 face = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
    ASSERT_GT(glm::length(face), 1e-7f) << "triangle " << t << " is degenerate";
    EXPECT_GT(glm::dot(v[0].normal, glm::normalize(face)), 0.999f)
        << "triangle " << t << " winds against its normal";
    const Vec3 centroid = (v[0].position + v[1].position + v[2].position) / 3.0f;
    if (v[0].normal.y > 0.999f) {
      topArea += 0.5f * glm::length(face);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(v[k].position.y, 0.5f, 1e-6f);
        const float r = std::hypot(v[k].position.x, v[k].position.z);
        EXPECT_GE(r, 0.5f * c.inner - 1e-5f) << "a top corner inside the hole";
      }
    } else {
      // Nothing faces down or in: the side faces straight out from the axis.
      EXPECT_NEAR(v[0].normal.y, 0.0f, 1e-5f) << "triangle " << t << " is neither top nor side";
      EXPECT_GT(glm::dot(v[0].normal, Vec3(centroid.x, 0.0f, centroid.z)), 0.0f)
          << "triangle " << t << " faces in";
      ++sides;
    }
  }
  EXPECT_EQ(sides, 2 * c.segments);
  // The top covers exactly the band between the hole's polygon and the rim's.
  const float band = PolygonArea(0.5f, c.segments) - PolygonArea(0.5f * c.inner, c.segments);
  EXPECT_NEAR(topArea, band, 1e-4f);
}

// The top and the side are sealed to each other and each edge is used once each way; the only
// open edges are the hole's rim on top and the foot of the side, which the disc above and the
// sea below cover.
TEST_P(RingMeshTest, OpenOnlyAtTheHoleAndTheFoot) {
  const RingCase c = GetParam();
  const pc::MeshData mesh = pc::GenerateRing(c.inner, c.segments);
  std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> directed;
  std::map<std::tuple<long, long, long>, Vec3> at;
  for (int t = 0; t < mesh.TriangleCount(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const Vec3 a = mesh.vertices[static_cast<size_t>(t * 3 + k)].position;
      const Vec3 b = mesh.vertices[static_cast<size_t>(t * 3 + (k + 1) % 3)].position;
      ++directed[{Key(a), Key(b)}];
      at[Key(a)] = a;
    }
  }
  int open = 0;
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1) << "an edge is used twice in the same direction";
    if (directed.contains({edge.second, edge.first})) continue;
    ++open;
    for (const Vec3 p : {at[edge.first], at[edge.second]}) {
      const float r = std::hypot(p.x, p.z);
      const bool holeRim = std::abs(p.y - 0.5f) < 1e-5f && std::abs(r - 0.5f * c.inner) < 1e-4f;
      const bool foot = std::abs(p.y + 0.5f) < 1e-5f && std::abs(r - 0.5f) < 1e-4f;
      EXPECT_TRUE(holeRim || foot) << "an open edge at (" << p.x << ", " << p.y << ", " << p.z
                                   << ")";
    }
  }
  // Without a hole the top is a whole cap: only the foot is open.
  EXPECT_EQ(open, c.inner > 0.0f ? 2 * c.segments : c.segments);
}

// Every corner of the ring's rim is a corner of the cylinder of the same detail, and every
// corner of its hole lies on a cylinder's corner line: laid under a disc it nests corner to
// corner, leaving no sliver where the sea could show.
TEST_P(RingMeshTest, CornersStandAtTheCylindersAngles) {
  const RingCase c = GetParam();
  const pc::MeshData ring = pc::GenerateRing(c.inner, c.segments);
  const pc::MeshData cylinder = pc::GenerateMesh(MeshShape::Cylinder, c.segments);
  std::set<std::tuple<long, long, long>> corners;
  for (const pc::MeshVertex& v : cylinder.vertices) corners.insert(Key(v.position));
  for (const pc::MeshVertex& v : ring.vertices) {
    const float r = std::hypot(v.position.x, v.position.z);
    if (r < 1e-6f) continue;
    const Vec3 onRim{v.position.x * 0.5f / r, v.position.y, v.position.z * 0.5f / r};
    EXPECT_TRUE(corners.contains(Key(onRim)))
        << "corner (" << v.position.x << ", " << v.position.z << ") is off the cylinder's angles";
  }
}

INSTANTIATE_TEST_SUITE_P(Rings, RingMeshTest,
                         testing::Values(RingCase{0.0f, pc::kRoundSegments},
                                         RingCase{0.5f, pc::kRoundSegments},
                                         RingCase{0.97f, pc::kRoundSegments},
                                         RingCase{0.8f, pc::kCoarseRoundSegments}));

// What content's mesh name and inner radius draw, and what is said of bad ones.
TEST(MeshChoice, BadRingsDrawTheWholeCylinderAndUnknownNamesABox) {
  struct Case {
    const char* name;
    float inner;
    MeshShape shape;
    float drawnInner;
    const char* warning;  // empty: none
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"ring", 0.5f, MeshShape::Ring, 0.5f, ""},
      {"ring", 0.0f, MeshShape::Ring, 0.0f, ""},
      {"ring", 0.999f, MeshShape::Ring, 0.999f, ""},
      {"ring", 1.0f, MeshShape::Cylinder, 0.0f,
       "ring's innerRadius 1 is outside 0..1, drawing the whole cylinder"},
      {"ring", 1.5f, MeshShape::Cylinder, 0.0f,
       "ring's innerRadius 1.5 is outside 0..1, drawing the whole cylinder"},
      {"ring", -0.25f, MeshShape::Cylinder, 0.0f,
       "ring's innerRadius -0.25 is outside 0..1, drawing the whole cylinder"},
      {"ring", nan, MeshShape::Cylinder, 0.0f,
       "ring's innerRadius nan is outside 0..1, drawing the whole cylinder"},
      // Other shapes have no hole, whatever the field says.
      {"cylinder", 0.5f, MeshShape::Cylinder, 0.0f, ""},
      {"box", 7.0f, MeshShape::Box, 0.0f, ""},
      {"rings", 0.5f, MeshShape::Box, 0.0f, "unknown mesh \"rings\", drawing a box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.inner));
    const pc::MeshChoice choice = pc::ChooseMesh(c.name, c.inner);
    EXPECT_EQ(choice.shape, c.shape);
    EXPECT_EQ(choice.innerRadius, c.drawnInner);
    EXPECT_EQ(choice.warning, c.warning);
  }
}

using pc::MeshHole;
using pc::Vec2;

// Where a point falls among convex polygons (counter-clockwise from above): how many hold it
// well inside, and whether one has it on (or near) its edge.
struct Cover {
  int inside = 0;
  bool nearEdge = false;
};
Cover CoverOf(const std::vector<std::vector<Vec2>>& polygons, Vec2 p) {
  constexpr float kEdge = 1e-4f;
  Cover cover;
  for (const std::vector<Vec2>& polygon : polygons) {
    float least = std::numeric_limits<float>::max();
    for (size_t k = 0; k < polygon.size(); ++k) {
      const Vec2 a = polygon[k];
      const Vec2 b = polygon[(k + 1) % polygon.size()];
      const Vec2 u = b - a;
      // The distance to the edge's line, positive on its inside.
      least = std::min(least, (u.y * (p - a).x - u.x * (p - a).y) / glm::length(u));
    }
    if (least > kEdge) ++cover.inside;
    if (std::abs(least) <= kEdge) cover.nearEdge = true;
  }
  return cover;
}

float AreaOf(const std::vector<Vec2>& polygon) {
  float twice = 0.0f;
  for (size_t k = 0; k < polygon.size(); ++k) {
    const Vec2 a = polygon[k];
    const Vec2 b = polygon[(k + 1) % polygon.size()];
    twice += a.y * b.x - a.x * b.y;
  }
  return 0.5f * twice;
}

MeshHole Round(float x, float z, float radius, int sides = 12) {
  MeshHole h;
  h.centre = {x, z};
  h.radius = radius;
  h.sides = sides;
  return h;
}
MeshHole Square(float x, float z, float halfX, float halfZ, float yaw = 0.0f) {
  MeshHole h;
  h.centre = {x, z};
  h.half = {halfX, halfZ};
  h.yaw = yaw;
  return h;
}

// The unit square's top less holes, against a 200 x 200 grid of points: every point of the
// top and in no hole lies in exactly one piece, every other point in none, and the pieces'
// area is the top's less the part the holes take of it (worked out by hand per case).
TEST(TopLessHoles, PiecesCoverTheTopLessTheHolesOnceAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<MeshHole> holes;
    float area;
  };
  const Case cases[] = {
      {"no hole", {}, 1.0f},
      {"a square in the middle", {Square(0, 0, 0.2f, 0.1f)}, 1.0f - 0.08f},
      {"a square turned 45 degrees", {Square(0.1f, -0.1f, 0.2f, 0.2f, 45.0f)}, 1.0f - 0.16f},
      {"a square reaching past the edge", {Square(0.5f, 0, 0.2f, 0.1f)}, 1.0f - 0.04f},
      {"two squares overlapping", {Square(-0.1f, 0, 0.2f, 0.2f), Square(0.1f, 0.1f, 0.2f, 0.2f)},
       1.0f - (0.16f + 0.16f - 0.2f * 0.3f)},
      {"a square within another", {Square(0, 0, 0.3f, 0.3f), Square(0.1f, 0, 0.1f, 0.1f)},
       1.0f - 0.36f},
      {"a hexagon off the middle", {Round(0.2f, -0.15f, 0.2f, 6)},
       1.0f - 1.5f * std::sqrt(3.0f) * 0.04f},
      {"a square wholly outside", {Square(2, 2, 0.2f, 0.2f)}, 1.0f},
      {"the whole top", {Square(0, 0, 0.6f, 0.6f)}, 0.0f},
  };
  const std::vector<Vec2> top = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  ASSERT_GT(AreaOf(top), 0.0f) << "the top turns counter-clockwise from above";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Vec2>> outlines;
    for (const MeshHole& h : c.holes) {
      outlines.push_back(pc::HoleOutline(h));
      EXPECT_GT(AreaOf(outlines.back()), 0.0f) << "a hole's outline turns as the top";
    }
    const auto pieces = pc::TopLessHoles(top, outlines);
    float area = 0.0f;
    for (const auto& piece : pieces) {
      EXPECT_GE(AreaOf(piece), 0.0f);
      for (size_t k = 0; k < piece.size(); ++k) {
        const Vec2 a = piece[k], b = piece[(k + 1) % piece.size()], d = piece[(k + 2) % piece.size()];
        EXPECT_GE((b - a).y * (d - a).x - (b - a).x * (d - a).y, -1e-6f) << "a piece is convex";
      }
      area += AreaOf(piece);
    }
    EXPECT_NEAR(area, c.area, 1e-4f);
    int wrong = 0;
    for (int i = 0; i < 200; ++i) {
      for (int j = 0; j < 200; ++j) {
        const Vec2 p{-0.6f + 1.2f * (static_cast<float>(i) + 0.5f) / 200.0f,
                     -0.6f + 1.2f * (static_cast<float>(j) + 0.5f) / 200.0f};
        const Cover inTop = CoverOf({top}, p);
        const Cover inHoles = CoverOf(outlines, p);
        const Cover inPieces = CoverOf(pieces, p);
        if (inTop.nearEdge || inHoles.nearEdge || inPieces.nearEdge) continue;
        const int wanted = inTop.inside == 1 && inHoles.inside == 0 ? 1 : 0;
        if (inPieces.inside != wanted) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "points in the wrong number of pieces";
  }
}

// A holed cylinder keeps the whole cylinder's sides, leaves out its bottom, and its top faces
// up over the disc less the hole; a ring's own hole counts as one more.
TEST(GenerateHoled, KeepsTheSidesAndFacesUpOverTheTopLessItsHoles) {
  struct Case {
    const char* name;
    MeshShape shape;
    float inner;
    std::vector<MeshHole> holes;
    float topArea;
    int sideTriangles;
  };
  const float disc = 0.5f * 12 * 0.25f * std::sin(2.0f * std::numbers::pi_v<float> / 12);
  const Case cases[] = {
      {"a box less a square", MeshShape::Box, 0, {Square(0.2f, 0.2f, 0.1f, 0.1f)}, 0.96f, 8},
      {"a cylinder less a square past its edge", MeshShape::Cylinder, 0,
       {Square(0.5f, 0, 0.1f, 0.1f)},
       // Its corner at angle 0 stands in the square; the two sides from it fall by tan 15
       // degrees per unit across.
       disc - (0.02f - 0.01f * std::tan(std::numbers::pi_v<float> / 12)), 24},
      {"a ring less a square in its band", MeshShape::Ring, 0.5f,
       {Square(0, 0.375f, 0.05f, 0.05f)}, 0.75f * disc - 0.01f, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pc::MeshData mesh = pc::GenerateHoled(c.shape, c.inner, c.holes);
    float top = 0.0f;
    int sides = 0;
    for (size_t v = 0; v < mesh.vertices.size(); v += 3) {
      const Vec3 a = mesh.vertices[v].position, b = mesh.vertices[v + 1].position,
                 d = mesh.vertices[v + 2].position;
      const Vec3 n = mesh.vertices[v].normal;
      const Vec3 wound = glm::cross(b - a, d - a);
      EXPECT_GT(glm::dot(wound, n), 0.0f) << "counter-clockwise about its normal";
      EXPECT_GT(n.y, -0.5f) << "no bottom";
      if (n.y > 0.99f) {
        EXPECT_NEAR(a.y, 0.5f, 1e-6f);
        top += 0.5f * glm::length(wound);
      } else {
        EXPECT_NEAR(n.y, 0.0f, 1e-6f);
        ++sides;
      }
    }
    EXPECT_NEAR(top, c.topArea, 1e-4f);
    EXPECT_EQ(sides, c.sideTriangles);
  }
  EXPECT_EQ(pc::GenerateHoled(MeshShape::Sphere, 0, {Round(0, 0, 0.1f)}).TriangleCount(),
            pc::GenerateMesh(MeshShape::Sphere).TriangleCount())
      << "a shape without a flat top comes out whole";
}

// Where the pieces of a holed top meet each other or the sides they meet at the very same
// floats: every edge is run by exactly two triangles, in opposite directions, except the open
// ones, along the foot and over or around a hole. A corner of one piece on another's edge, or a
// point on the rim that the sides lack, leaves an edge run once where the rasterizer can leave
// pixels to neither triangle, and the sea shows through the ground there.
TEST(GenerateHoled, EveryEdgeIsSharedButTheFootAndTheHoles) {
  struct Case {
    const char* name;
    MeshShape shape;
    float inner;
    std::vector<MeshHole> holes;
  };
  const Case cases[] = {
      {"a box less a square in the middle", MeshShape::Box, 0, {Square(0, 0, 0.2f, 0.1f)}},
      {"a box less a square past its edge", MeshShape::Box, 0, {Square(0.5f, 0.1f, 0.2f, 0.1f)}},
      {"a box less a turned square and a hexagon", MeshShape::Box, 0,
       {Square(0.1f, -0.1f, 0.2f, 0.2f, 45.0f), Round(-0.25f, 0.25f, 0.15f, 6)}},
      {"a box less two squares overlapping", MeshShape::Box, 0,
       {Square(-0.1f, 0, 0.2f, 0.2f), Square(0.1f, 0.1f, 0.2f, 0.2f)}},
      {"a cylinder less two holes overlapping over its rim", MeshShape::Cylinder, 0,
       {Round(0.4f, 0, 0.2f), Square(0.25f, 0.15f, 0.15f, 0.1f, 20.0f)}},
      {"a cylinder less a square past its edge", MeshShape::Cylinder, 0,
       {Square(0.5f, 0, 0.1f, 0.1f)}},
      {"a cylinder less four patches off the middle", MeshShape::Cylinder, 0,
       {Round(0.25f, 0, 0.12f), Round(-0.25f, 0, 0.12f), Round(0, 0.25f, 0.1f, 8),
        Square(0, -0.25f, 0.1f, 0.08f, 30.0f)}},
      {"a cylinder less a hole over its rim and one within another", MeshShape::Cylinder, 0,
       {Round(0.45f, 0.2f, 0.15f, 16), Square(-0.1f, -0.1f, 0.2f, 0.2f),
        Square(-0.1f, -0.1f, 0.05f, 0.05f)}},
      {"a ring less a square and a round hole in its band", MeshShape::Ring, 0.5f,
       {Square(0, 0.375f, 0.05f, 0.05f), Round(0.375f, 0, 0.06f, 10)}},
  };
  using Point = std::tuple<float, float, float>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Vec2>> open;
    if (c.inner > 0.0f) open.push_back(pc::HoleOutline(Round(0, 0, 0.5f * c.inner)));
    for (const MeshHole& h : c.holes) open.push_back(pc::HoleOutline(h));
    // Whether a point of the top lies in a hole or on its outline.
    const auto overAHole = [&open](Vec2 p) {
      for (const std::vector<Vec2>& outline : open) {
        bool within = true;
        for (size_t k = 0; k < outline.size() && within; ++k) {
          const Vec2 a = outline[k];
          const Vec2 u = outline[(k + 1) % outline.size()] - a;
          within = (u.y * (p - a).x - u.x * (p - a).y) / glm::length(u) >= -1e-5f;
        }
        if (within) return true;
      }
      return false;
    };
    // Each edge, the lesser end first: how many triangles run it and which way.
    std::map<std::pair<Point, Point>, std::pair<int, int>> edges;
    const pc::MeshData mesh = pc::GenerateHoled(c.shape, c.inner, c.holes);
    for (size_t v = 0; v < mesh.vertices.size(); v += 3) {
      for (size_t k = 0; k < 3; ++k) {
        const Vec3 a = mesh.vertices[v + k].position, b = mesh.vertices[v + (k + 1) % 3].position;
        const Point pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
        auto& [runs, way] = edges[std::minmax(pa, pb)];
        ++runs;
        way += pa < pb ? 1 : -1;
      }
    }
    int unshared = 0, crossed = 0;
    for (const auto& [ends, use] : edges) {
      const auto [runs, way] = use;
      if (runs == 2) {
        if (way != 0) ++crossed;
        continue;
      }
      const auto [ax, ay, az] = ends.first;
      const auto [bx, by, bz] = ends.second;
      const bool foot = ay == -0.5f && by == -0.5f;
      const bool hole = ay == 0.5f && by == 0.5f && overAHole({(ax + bx) / 2, (az + bz) / 2});
      if (runs != 1 || !(foot || hole)) {
        ++unshared;
        ADD_FAILURE() << runs << " triangles run the edge (" << ax << ", " << ay << ", " << az
                      << ") - (" << bx << ", " << by << ", " << bz << ")";
      }
    }
    EXPECT_EQ(unshared, 0);
    EXPECT_EQ(crossed, 0) << "two triangles sharing an edge run it the same way";
  }
}

// Holes a top cannot take are left out, and the first is named; good ones stay in order.
TEST(KeepGoodHoles, LeavesOutBadHolesAndSaysWhy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    MeshHole bad;
    const char* warning;
  };
  const Case cases[] = {
      {"a negative radius", Round(0, 0, -0.1f), "hole 1 left out: its radius is not a positive number"},
      {"a radius of NaN", Round(0, 0, nan), "hole 1 left out: its radius is not a positive number"},
      {"a place of NaN", Round(nan, 0, 0.1f), "hole 1 left out: its place is not a number"},
      {"two sides", Round(0, 0, 0.1f, 2), "hole 1 left out: it has 2 sides (3 to 32)"},
      {"forty sides", Round(0, 0, 0.1f, 40), "hole 1 left out: it has 40 sides (3 to 32)"},
      {"no size", Square(0, 0, 0, 0),
       "hole 1 left out: it has neither a positive radius nor positive halfX and halfZ"},
      {"an endless half", Square(0, 0, inf, 0.1f),
       "hole 1 left out: it has neither a positive radius nor positive halfX and halfZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MeshHole> holes = {Round(0.1f, 0, 0.1f), c.bad, Square(0, 0.2f, 0.1f, 0.1f)};
    EXPECT_EQ(pc::KeepGoodHoles(holes), c.warning);
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0], Round(0.1f, 0, 0.1f));
    EXPECT_EQ(holes[1], Square(0, 0.2f, 0.1f, 0.1f));
  }
  std::vector<MeshHole> many(pc::kMaxMeshHoles + 2, Round(0, 0, 0.1f));
  EXPECT_EQ(pc::KeepGoodHoles(many),
            "hole " + std::to_string(pc::kMaxMeshHoles) + " left out: a top takes at most " +
                std::to_string(pc::kMaxMeshHoles) + " holes");
  EXPECT_EQ(many.size(), pc::kMaxMeshHoles);
}

}  // namespace
