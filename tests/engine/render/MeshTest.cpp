#include <gtest/gtest.h>

#include <cmath>
#include <map>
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
    if (c.closed) {
      EXPECT_GT(glm::dot(v[0].normal, centroid), 0.0f)
          << c.name << " triangle " << t << " faces in";
    } else {
      EXPECT_GT(v[0].normal.y, 0.99f) << "the plane faces up";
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
  const bool round = c.shape != MeshShape::Box && c.shape != MeshShape::Plane;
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
  for (const char* bad : {"", "Box", "cube", "spheres", " box"}) {
    EXPECT_FALSE(pc::MeshShapeFromName(bad).has_value()) << "\"" << bad << "\"";
  }
}

}  // namespace
