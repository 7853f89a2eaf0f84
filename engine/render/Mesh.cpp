#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

namespace pc {
namespace {

// One ring of a shape of revolution: its radius and height.
struct ProfilePoint {
  float radius = 0.0f;
  float y = 0.0f;
};

// Adds a triangle with its face normal, turned so that the normal points away from `inside`
// (every shape here is convex around a known inner point).
void AddTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
  Vec3 normal = glm::cross(b - a, c - a);
  const float length = glm::length(normal);
  if (length < 1e-9f) return;  // a degenerate sliver adds nothing visible
  normal /= length;
  const Vec3 centroid = (a + b + c) / 3.0f;
  if (glm::dot(normal, centroid - inside) < 0.0f) {
    std::swap(b, c);
    normal = -normal;
  }
  mesh.vertices.push_back({a, normal});
  mesh.vertices.push_back({b, normal});
  mesh.vertices.push_back({c, normal});
}

Vec3 OnRing(const ProfilePoint& p, int segment, int segments) {
  const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(segment % segments) /
                      static_cast<float>(segments);
  return {p.radius * std::cos(angle), p.y, p.radius * std::sin(angle)};
}

// Sweeps the profile (bottom to top) around +Y; ends with a radius above zero get a flat cap.
MeshData Lathe(const std::vector<ProfilePoint>& profile, int segments) {
  MeshData mesh;
  const Vec3 inside{0.0f, (profile.front().y + profile.back().y) * 0.5f, 0.0f};
  for (size_t ring = 0; ring + 1 < profile.size(); ++ring) {
    const ProfilePoint& lo = profile[ring];
    const ProfilePoint& hi = profile[ring + 1];
    for (int s = 0; s < segments; ++s) {
      const Vec3 a = OnRing(lo, s, segments), b = OnRing(lo, s + 1, segments),
                 c = OnRing(hi, s, segments), d = OnRing(hi, s + 1, segments);
      // At a pole one of the two is a sliver, which AddTriangle drops.
      AddTriangle(mesh, a, b, d, inside);
      AddTriangle(mesh, a, d, c, inside);
    }
  }
  for (const ProfilePoint* end : {&profile.front(), &profile.back()}) {
    if (end->radius <= 0.0f) continue;
    const Vec3 centre{0.0f, end->y, 0.0f};
    for (int s = 0; s < segments; ++s) {
      AddTriangle(mesh, centre, OnRing(*end, s, segments), OnRing(*end, s + 1, segments), inside);
    }
  }
  return mesh;
}

// Quarter circle of `rings` steps, from the equator (`up` true: towards the top pole).
void AddHemisphere(std::vector<ProfilePoint>& profile, float centreY, int rings, bool up) {
  for (int i = 0; i <= rings; ++i) {
    const int step = up ? i : rings - i;
    const float angle =
        0.5f * std::numbers::pi_v<float> * static_cast<float>(step) / static_cast<float>(rings);
    const float radius = i == (up ? rings : 0) ? 0.0f : 0.5f * std::cos(angle);
    profile.push_back({radius, centreY + (up ? 0.5f : -0.5f) * std::sin(angle)});
  }
}

MeshData Sphere(int segments) {
  const int rings = segments * 2 / 3;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {
    const float angle =
        std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(rings);
    const float radius = (i == 0 || i == rings) ? 0.0f : 0.5f * std::sin(angle);
    profile.push_back({radius, -0.5f * std::cos(angle)});
  }
  return Lathe(profile, segments);
}

MeshData Capsule(int segments) {
  const int capRings = segments / 3;
  std::vector<ProfilePoint> profile;
  AddHemisphere(profile, -0.5f, capRings, false);
  AddHemisphere(profile, 0.5f, capRings, true);
  return Lathe(profile, segments);
}

// The unit box's faces; `withEnds` false leaves out the top and bottom (the faces across Y).
MeshData Box(bool withEnds = true) {
  MeshData mesh;
  const Vec3 inside{0.0f};
  for (int axis = 0; axis < 3; ++axis) {
    if (!withEnds && axis == 1) continue;
    for (float side : {-0.5f, 0.5f}) {
      const int u = (axis + 1) % 3;
      const int v = (axis + 2) % 3;
      Vec3 corner[4];
      for (int k = 0; k < 4; ++k) {
        corner[k][axis] = side;
        corner[k][u] = (k == 1 || k == 2) ? 0.5f : -0.5f;
        corner[k][v] = (k >= 2) ? 0.5f : -0.5f;
      }
      AddTriangle(mesh, corner[0], corner[1], corner[2], inside);
      AddTriangle(mesh, corner[0], corner[2], corner[3], inside);
    }
  }
  return mesh;
}

MeshData Plane() {
  MeshData mesh;
  const Vec3 below{0.0f, -1.0f, 0.0f};
  const Vec3 a{-0.5f, 0.0f, -0.5f}, b{0.5f, 0.0f, -0.5f}, c{0.5f, 0.0f, 0.5f}, d{-0.5f, 0.0f, 0.5f};
  AddTriangle(mesh, a, b, c, below);
  AddTriangle(mesh, a, c, d, below);
  return mesh;
}

}  // namespace

MeshData GenerateRing(float innerRadius, int segments) {
  MeshData mesh;
  const Vec3 inside{0.0f};
  const ProfilePoint foot{0.5f, -0.5f}, rim{0.5f, 0.5f}, edge{0.5f * innerRadius, 0.5f};
  for (int s = 0; s < segments; ++s) {
    const Vec3 a = OnRing(foot, s, segments), b = OnRing(foot, s + 1, segments),
               c = OnRing(rim, s, segments), d = OnRing(rim, s + 1, segments);
    AddTriangle(mesh, a, b, d, inside);
    AddTriangle(mesh, a, d, c, inside);
    // The top, from the inner edge out to the rim; with no hole the inner pair meet in the
    // middle and one of the two triangles is a sliver that AddTriangle drops.
    const Vec3 e = OnRing(edge, s, segments), f = OnRing(edge, s + 1, segments);
    AddTriangle(mesh, e, f, d, inside);
    AddTriangle(mesh, e, d, c, inside);
  }
  return mesh;
}

namespace {

// Twice the signed area of a, b, c in (x, z): positive when counter-clockwise from above.
float Turn(Vec2 a, Vec2 b, Vec2 c) {
  const Vec2 u = b - a;
  const Vec2 v = c - a;
  return u.y * v.x - u.x * v.y;
}

float Area(const std::vector<Vec2>& polygon) {
  float twice = 0.0f;
  for (size_t k = 1; k + 1 < polygon.size(); ++k) twice += Turn(polygon[0], polygon[k], polygon[k + 1]);
  return 0.5f * twice;
}

// The part of the convex `polygon` on the left of the line a -> b (`left`) or on its right.
std::vector<Vec2> Clip(const std::vector<Vec2>& polygon, Vec2 a, Vec2 b, bool left) {
  std::vector<Vec2> out;
  const size_t n = polygon.size();
  for (size_t k = 0; k < n; ++k) {
    const Vec2 p = polygon[k];
    const Vec2 q = polygon[(k + 1) % n];
    const float sp = left ? Turn(a, b, p) : -Turn(a, b, p);
    const float sq = left ? Turn(a, b, q) : -Turn(a, b, q);
    if (sp >= 0.0f) out.push_back(p);
    if ((sp > 0.0f && sq < 0.0f) || (sp < 0.0f && sq > 0.0f)) out.push_back(p + (q - p) * (sp / (sp - sq)));
  }
  return out;
}

// Whether two convex polygons (counter-clockwise) share no area: an edge of one has the other
// wholly on its outside.
bool Apart(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  constexpr float kTouch = 1e-7f;
  for (const auto* pair : {&a, &b}) {
    const std::vector<Vec2>& edges = *pair;
    const std::vector<Vec2>& other = pair == &a ? b : a;
    for (size_t k = 0; k < edges.size(); ++k) {
      const Vec2 p = edges[k];
      const Vec2 q = edges[(k + 1) % edges.size()];
      if (std::all_of(other.begin(), other.end(), [&](Vec2 v) { return Turn(p, q, v) <= kTouch; })) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string KeepGoodHoles(std::vector<MeshHole>& holes) {
  std::string warning;
  const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  size_t kept = 0;
  for (size_t k = 0; k < holes.size(); ++k) {
    const MeshHole& h = holes[k];
    const bool round = h.radius != 0.0f;
    std::string why;
    if (!std::isfinite(h.centre.x) || !std::isfinite(h.centre.y) || !std::isfinite(h.yaw)) {
      why = "its place is not a number";
    } else if (round && !positive(h.radius)) {
      why = "its radius is not a positive number";
    } else if (round && (h.sides < 3 || h.sides > kMaxHoleSides)) {
      why = "it has " + std::to_string(h.sides) + " sides (3 to " + std::to_string(kMaxHoleSides) + ")";
    } else if (!round && !(positive(h.half.x) && positive(h.half.y))) {
      why = "it has neither a positive radius nor positive halfX and halfZ";
    } else if (kept >= kMaxMeshHoles) {
      why = "a top takes at most " + std::to_string(kMaxMeshHoles) + " holes";
    }
    if (why.empty()) {
      holes[kept++] = h;
    } else if (warning.empty()) {
      warning = "hole " + std::to_string(k) + " left out: " + why;
    }
  }
  holes.resize(kept);
  return warning;
}

std::vector<Vec2> HoleOutline(const MeshHole& hole) {
  std::vector<Vec2> outline;
  if (hole.radius > 0.0f) {
    for (int k = 0; k < hole.sides; ++k) {
      const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) /
                          static_cast<float>(hole.sides);
      outline.push_back(hole.centre + hole.radius * Vec2(std::cos(angle), std::sin(angle)));
    }
  } else {
    // Turned as a rotation about +Y turns x towards -z.
    const float yaw = glm::radians(hole.yaw);
    const Vec2 across{std::cos(yaw), -std::sin(yaw)};
    const Vec2 along{std::sin(yaw), std::cos(yaw)};
    for (const Vec2 sign : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
      outline.push_back(hole.centre + across * (sign.x * hole.half.x) + along * (sign.y * hole.half.y));
    }
  }
  if (Area(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
  return outline;
}

std::vector<std::vector<Vec2>> TopLessHoles(const std::vector<Vec2>& top,
                                            const std::vector<std::vector<Vec2>>& holes) {
  // Slivers far below a pixel on any island are dropped.
  constexpr float kSliver = 1e-9f;
  std::vector<std::vector<Vec2>> pieces{top};
  std::vector<std::vector<Vec2>> next;
  for (const std::vector<Vec2>& hole : holes) {
    if (hole.size() < 3) continue;
    next.clear();
    for (const std::vector<Vec2>& piece : pieces) {
      if (Apart(piece, hole)) {
        next.push_back(piece);
        continue;
      }
      for (size_t i = 0; i < hole.size(); ++i) {
        std::vector<Vec2> part = Clip(piece, hole[i], hole[(i + 1) % hole.size()], /*left=*/false);
        for (size_t j = 0; j < i && part.size() >= 3; ++j) {
          part = Clip(part, hole[j], hole[(j + 1) % hole.size()], /*left=*/true);
        }
        if (part.size() >= 3 && Area(part) > kSliver) next.push_back(std::move(part));
      }
    }
    std::swap(pieces, next);
  }
  return pieces;
}

namespace {

// Two points of a holed top this close (in the unit shape's units) are one point, and a point
// this close to an edge lies on it. The clipping puts a point where two lines cross to within
// about a millionth; corners that are truly apart stand much further apart than this.
constexpr float kSamePoint = 1e-5f;

// The place of `v` along p -> q, in 0..1, when it lies on the edge strictly between its ends;
// otherwise a number outside that range.
float AlongEdge(Vec2 p, Vec2 q, Vec2 v) {
  const Vec2 u = q - p;
  const float length = glm::length(u);
  if (length <= kSamePoint) return -1.0f;
  const float along = glm::dot(v - p, u) / length;
  if (along <= kSamePoint || along >= length - kSamePoint) return -1.0f;
  if (std::abs(Turn(p, q, v)) / length > kSamePoint) return -1.0f;
  return along / length;
}

// Every point of `points` that lies on p -> q strictly between its ends, in order from p.
std::vector<Vec2> PointsOn(Vec2 p, Vec2 q, const std::vector<Vec2>& points) {
  std::vector<std::pair<float, Vec2>> on;
  for (const Vec2 v : points) {
    const float t = AlongEdge(p, q, v);
    if (t > 0.0f && t < 1.0f) on.emplace_back(t, v);
  }
  std::sort(on.begin(), on.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Vec2> out;
  for (const auto& [t, v] : on) out.push_back(v);
  return out;
}

// A corner of a top piece, and whether it is one of the piece's own or one that another
// piece (or the rim) put on its edge.
struct PieceCorner {
  Vec2 at;
  bool own = true;
};

// Pushes a triangle with the given normal, wound counter-clockwise about it.
void AddFacing(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 normal) {
  if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f) std::swap(b, c);
  mesh.vertices.push_back({a, normal});
  mesh.vertices.push_back({b, normal});
  mesh.vertices.push_back({c, normal});
}

// Fans a piece (counter-clockwise from above) at the top's height. A corner another piece put
// on an edge lies on the line of that edge, so a fan from a corner beside it would make a
// triangle of no area there; the fan starts from one of the piece's own corners with its own
// corners on both sides (the one whose diagonals are shortest in all: a rasterizer pays along
// every edge), or from the piece's middle when it has none.
void AddPiece(MeshData& mesh, const std::vector<PieceCorner>& piece) {
  const Vec3 up{0.0f, 1.0f, 0.0f};
  const size_t n = piece.size();
  const auto lift = [](Vec2 p) { return Vec3(p.x, 0.5f, p.y); };
  size_t apex = n;
  float shortest = std::numeric_limits<float>::max();
  for (size_t a = 0; a < n; ++a) {
    const PieceCorner& before = piece[(a + n - 1) % n];
    const PieceCorner& after = piece[(a + 1) % n];
    if (!piece[a].own || !before.own || !after.own) continue;
    if (Turn(before.at, piece[a].at, after.at) <= 0.0f) continue;
    float length = 0.0f;
    for (size_t k = 2; k + 1 < n; ++k) length += glm::length(piece[(a + k) % n].at - piece[a].at);
    if (length < shortest) {
      shortest = length;
      apex = a;
    }
  }
  if (apex < n) {
    for (size_t k = 1; k + 1 < n; ++k) {
      mesh.vertices.push_back({lift(piece[apex].at), up});
      mesh.vertices.push_back({lift(piece[(apex + k) % n].at), up});
      mesh.vertices.push_back({lift(piece[(apex + k + 1) % n].at), up});
    }
    return;
  }
  Vec2 middle{0.0f};
  for (const PieceCorner& c : piece) middle += c.at;
  middle /= static_cast<float>(n);
  for (size_t k = 0; k < n; ++k) {
    mesh.vertices.push_back({lift(middle), up});
    mesh.vertices.push_back({lift(piece[k].at), up});
    mesh.vertices.push_back({lift(piece[(k + 1) % n].at), up});
  }
}

}  // namespace

MeshData GenerateHoled(MeshShape shape, float innerRadius, const std::vector<MeshHole>& holes,
                       int segments) {
  if (shape != MeshShape::Box && shape != MeshShape::Cylinder && shape != MeshShape::Ring) {
    return GenerateMesh(shape, segments);
  }
  const bool box = shape == MeshShape::Box;
  std::vector<Vec2> top;
  if (box) {
    top = {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)};
  } else {
    for (int k = 0; k < segments; ++k) {
      const Vec3 corner = OnRing({0.5f, 0.5f}, k, segments);
      top.emplace_back(corner.x, corner.z);
    }
  }
  if (Area(top) < 0.0f) std::reverse(top.begin(), top.end());
  std::vector<std::vector<Vec2>> outlines;
  if (shape == MeshShape::Ring && innerRadius > 0.0f) {
    std::vector<Vec2> inner;
    for (const Vec2 corner : top) inner.push_back(corner * innerRadius);
    outlines.push_back(std::move(inner));
  }
  for (const MeshHole& hole : holes) outlines.push_back(HoleOutline(hole));

  // Neighbouring pieces must meet at the very same floats, or the rasterizer leaves pixels
  // along their seam to neither and the sea shows through: every point is taken once (the
  // rim's corners and the holes' first, as the sides and the outlines have them) and each
  // piece's edges are split at every point another piece, or the rim, has on them.
  std::vector<Vec2> points;
  const auto weld = [&points](Vec2 p) {
    for (const Vec2 q : points) {
      if (std::abs(q.x - p.x) <= kSamePoint && std::abs(q.y - p.y) <= kSamePoint) return q;
    }
    points.push_back(p);
    return p;
  };
  for (const Vec2 corner : top) weld(corner);
  for (const std::vector<Vec2>& outline : outlines) {
    for (const Vec2 corner : outline) weld(corner);
  }
  std::vector<std::vector<Vec2>> pieces;
  for (std::vector<Vec2>& piece : TopLessHoles(top, outlines)) {
    std::vector<Vec2> welded;
    for (const Vec2 p : piece) {
      const Vec2 q = weld(p);
      if (welded.empty() || welded.back() != q) welded.push_back(q);
    }
    while (welded.size() > 1 && welded.back() == welded.front()) welded.pop_back();
    if (welded.size() >= 3) pieces.push_back(std::move(welded));
  }

  MeshData mesh;
  // The sides, one upright quad per rim edge, its top edge split where the pieces' edges are.
  for (size_t k = 0; k < top.size(); ++k) {
    const Vec2 p = top[k];
    const Vec2 q = top[(k + 1) % top.size()];
    std::vector<Vec2> rim{p};
    for (const Vec2 v : PointsOn(p, q, points)) rim.push_back(v);
    rim.push_back(q);
    const Vec3 footP{p.x, -0.5f, p.y}, footQ{q.x, -0.5f, q.y};
    Vec3 out = glm::normalize(glm::cross(footQ - footP, Vec3(0.0f, 1.0f, 0.0f)));
    if (glm::dot(out, footP + footQ) < 0.0f) out = -out;
    AddFacing(mesh, footP, footQ, Vec3(q.x, 0.5f, q.y), out);
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
      AddFacing(mesh, footP, Vec3(rim[i].x, 0.5f, rim[i].y), Vec3(rim[i + 1].x, 0.5f, rim[i + 1].y),
                out);
    }
  }
  for (const std::vector<Vec2>& piece : pieces) {
    std::vector<PieceCorner> corners;
    for (size_t k = 0; k < piece.size(); ++k) {
      corners.push_back({piece[k], true});
      for (const Vec2 v : PointsOn(piece[k], piece[(k + 1) % piece.size()], points)) {
        corners.push_back({v, false});
      }
    }
    AddPiece(mesh, corners);
  }
  return mesh;
}

MeshChoice ChooseMesh(std::string_view name, float innerRadius) {
  MeshChoice choice;
  if (auto shape = MeshShapeFromName(name)) {
    choice.shape = *shape;
  } else {
    choice.warning = "unknown mesh \"" + std::string(name) + "\", drawing a box";
    return choice;
  }
  if (choice.shape != MeshShape::Ring) return choice;
  // Written as a negated range so that NaN fails it too.
  if (!(innerRadius >= 0.0f && innerRadius < 1.0f)) {
    choice.shape = MeshShape::Cylinder;
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(innerRadius));
    choice.warning = "ring's innerRadius " + std::string(number) +
                     " is outside 0..1, drawing the whole cylinder";
    return choice;
  }
  choice.innerRadius = innerRadius;
  return choice;
}

std::optional<MeshShape> MeshShapeFromName(std::string_view name) {
  if (name == "box") return MeshShape::Box;
  if (name == "sphere") return MeshShape::Sphere;
  if (name == "cylinder") return MeshShape::Cylinder;
  if (name == "cone") return MeshShape::Cone;
  if (name == "capsule") return MeshShape::Capsule;
  if (name == "plane") return MeshShape::Plane;
  if (name == "sides") return MeshShape::Sides;
  if (name == "ring") return MeshShape::Ring;
  return std::nullopt;
}

MeshData GenerateMesh(MeshShape shape, int segments) {
  switch (shape) {
    case MeshShape::Box:
      return Box();
    case MeshShape::Sphere:
      return Sphere(segments);
    case MeshShape::Cylinder:
      return Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, segments);
    case MeshShape::Cone:
      return Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, segments);
    case MeshShape::Capsule:
      return Capsule(segments);
    case MeshShape::Plane:
      return Plane();
    case MeshShape::Sides:
      return Box(/*withEnds=*/false);
    case MeshShape::Ring:
      return GenerateRing(0.0f, segments);
  }
  return Box();
}

}  // namespace pc
