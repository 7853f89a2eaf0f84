#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

#include "engine/render/Mesh.h"

namespace {

using pc::MeshShape;
using pc::Vec3;

struct ShapeCase {
  const char* name;
  MeshShape shape;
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
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST_P(MeshShapeTest, HasTheExpectedTrianglesAndSize) {
  const ShapeCase& c = GetParam();
  const pc::MeshData mesh = pc::GenerateMesh(c.shape);
  ASSERT_EQ(mesh.vertices.size() % 3, 0u);
  EXPECT_EQ(mesh.TriangleCount(), c.triangles);
  Vec3 low(1e9f), high(-1e9f);
  for (const pc::MeshVertex& v : mesh.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(high[axis] - low[axis], c.size[axis], 1e-4f) << c.name << " axis " << axis;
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
          const Vec3 b = mesh.vertices[static_cast<size_t>(t * 3 + (k + 1) % 3)].position;
          ++directed[{Key(a), Key(b)}];
        }
      }
      for (const auto& [edge, count] : directed) {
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

}  // namespace
