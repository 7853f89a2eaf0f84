#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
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
  // The cross product's length is twice the triangle's area, so this also keeps the division below
  // away from zero.
  if (length < 1e-9f) return;  // a degenerate sliver adds nothing visible
  normal /= length;
  const Vec3 centroid = (a + b + c) / 3.0f;
  if (glm::dot(normal, centroid - inside) < 0.0f) {
    // Swapping two corners reverses the winding along with the normal; turning only one of them
    // would break back-face culling.
    std::swap(b, c);
    normal = -normal;
  }
  mesh.vertices.push_back({a, normal});
  mesh.vertices.push_back({b, normal});
  mesh.vertices.push_back({c, normal});
}

Vec3 OnRing(const ProfilePoint& p, int segment, int segments) {
  // The modulo sends segment == segments back to angle 0, so the last face ends on exactly the
  // points where the first began and the seam has no rounding gap.
  const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(segment % segments) /
                      static_cast<float>(segments);
  return {p.radius * std::cos(angle), p.y, p.radius * std::sin(angle)};
}

// Sweeps the profile (bottom to top) around +Y; ends with a radius above zero get a flat cap.
MeshData Lathe(const std::vector<ProfilePoint>& profile, int segments) {
  MeshData mesh;
  const Vec3 inside{0.0f, (profile.front().y + profile.back().y) * 0.5f, 0.0f};
  // One band of quads per pair of neighbouring rings. With 12 segments a cylinder gets 24 side
  // triangles and two caps of 12, 48 in all; a cone keeps 12 on its side and has one cap, 24 in
  // all.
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
    // A radius of exactly 0 is a pole that its band has already closed.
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
    // Both halves must run bottom to top for Lathe, so the lower one counts its steps backwards:
    // with 4 rings it goes 4, 3, 2, 1, 0, from pole to equator.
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
    // Poles are set to 0 outright because the sine of a float pi is not exactly 0, and Lathe tests
    // the radius to decide on a cap.
    const float radius = (i == 0 || i == rings) ? 0.0f : 0.5f * std::sin(angle);
    profile.push_back({radius, -0.5f * std::cos(angle)});
  }
  return Lathe(profile, segments);
}

MeshData Capsule(int segments) {
  // 12 segments give 4 rings per end and 6 give 2, so the coarse rings fall on full ones.
  const int capRings = segments / 3;
  std::vector<ProfilePoint> profile;
  AddHemisphere(profile, -0.5f, capRings, false);
  // No ring is needed for the straight wall: the band between the two equators, y = -0.5 and y =
  // 0.5, forms it.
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
  // The plane passes through the origin, which therefore could not tell its sides apart. Seen from
  // this point, a, b, c first yields a normal of -Y and AddTriangle flips it to +Y.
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

// Pushes a triangle with the given normal, wound counter-clockwise about it.
void AddFacing(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 normal) {
  if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f) std::swap(b, c);
  mesh.vertices.push_back({a, normal});
  mesh.vertices.push_back({b, normal});
  mesh.vertices.push_back({c, normal});
}

// Whether the segments p-q and a-b cross or touch; lines that only nearly meet count as meeting,
// which keeps a bridge from grazing a corner.
bool SegmentsMeet(Vec2 p, Vec2 q, Vec2 a, Vec2 b) {
  constexpr float kApart = 1e-10f;
  const float pa = Turn(p, q, a), pb = Turn(p, q, b), ap = Turn(a, b, p), aq = Turn(a, b, q);
  if ((pa > kApart && pb > kApart) || (pa < -kApart && pb < -kApart)) return false;
  return !((ap > kApart && aq > kApart) || (ap < -kApart && aq < -kApart));
}

// Whether the convex polygon `inner` lies within the convex `outer` (both counter-clockwise)
// at least `gap` from its edges (`within`), or wholly outside one of its edges by that much.
bool Within(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, float gap) {
  for (size_t k = 0; k < outer.size(); ++k) {
    const Vec2 a = outer[k], b = outer[(k + 1) % outer.size()];
    const float length = glm::length(b - a);
    for (const Vec2 v : inner) {
      if (Turn(a, b, v) / length < gap) return false;
    }
  }
  return true;
}
bool Parted(const std::vector<Vec2>& one, const std::vector<Vec2>& other, float gap) {
  for (const auto* pair : {&one, &other}) {
    const std::vector<Vec2>& edges = *pair;
    const std::vector<Vec2>& rest = pair == &one ? other : one;
    for (size_t k = 0; k < edges.size(); ++k) {
      const Vec2 a = edges[k], b = edges[(k + 1) % edges.size()];
      const float length = glm::length(b - a);
      if (std::all_of(rest.begin(), rest.end(),
                      [&](Vec2 v) { return Turn(a, b, v) / length < -gap; })) {
        return true;
      }
    }
  }
  return false;
}

// Holes the outline-and-ears cut can take: each hole trimmed to lie inside the top, and each
// later one that overlaps one before it trimmed to the far side of that one's edge that
// leaves it most, both `gap` clear. Every trimmed hole lies within its own hole, so whatever
// covers a hole covers it; a hole trimmed to nothing is left out.
std::vector<std::vector<Vec2>> SeparateHoles(const std::vector<Vec2>& top,
                                             const std::vector<std::vector<Vec2>>& holes,
                                             float gap) {
  constexpr float kSliver = 1e-9f;
  // The line a -> b moved `by` to its left.
  const auto moved = [](Vec2 a, Vec2 b, float by) {
    const Vec2 u = glm::normalize(b - a);
    const Vec2 left{u.y, -u.x};
    return std::pair{a + left * by, b + left * by};
  };
  std::vector<std::vector<Vec2>> kept;
  for (const std::vector<Vec2>& hole : holes) {
    std::vector<Vec2> h = hole;
    for (size_t k = 0; k < top.size() && h.size() >= 3; ++k) {
      const auto [a, b] = moved(top[k], top[(k + 1) % top.size()], gap);
      h = Clip(h, a, b, /*left=*/true);
    }
    for (const std::vector<Vec2>& g : kept) {
      if (h.size() < 3 || Area(h) <= kSliver) break;
      if (Parted(g, h, 0.5f * gap)) continue;
      std::vector<Vec2> best;
      for (size_t k = 0; k < g.size(); ++k) {
        const auto [a, b] = moved(g[k], g[(k + 1) % g.size()], -gap);
        std::vector<Vec2> part = Clip(h, a, b, /*left=*/false);
        if (part.size() >= 3 && (best.empty() || Area(part) > Area(best))) best = std::move(part);
      }
      h = std::move(best);
    }
    if (h.size() >= 3 && Area(h) > kSliver) kept.push_back(std::move(h));
  }
  return kept;
}

// Cuts a simple outline (counter-clockwise from above; a hole's bridge walks the same two
// points twice) into triangles between its own corners, each time the ear whose new edge is
// shortest: a rasterizer pays along every edge. A corner standing on the line between its
// neighbours is never an ear's tip, so no triangle is left without area. False when no ear is
// found.
bool CutIntoEars(std::vector<Vec2> outline, std::vector<std::array<Vec2, 3>>& triangles) {
  while (outline.size() > 3) {
    const size_t n = outline.size();
    size_t ear = n;
    float shortest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < n; ++i) {
      const Vec2 a = outline[(i + n - 1) % n], b = outline[i], c = outline[(i + 1) % n];
      if (Turn(a, b, c) <= 0.0f) continue;
      const float diagonal = glm::length(c - a);
      if (diagonal >= shortest) continue;
      bool empty = true;
      for (size_t k = 0; k < n && empty; ++k) {
        const Vec2 p = outline[k];
        if (p == a || p == b || p == c) continue;
        empty = !(Turn(a, b, p) >= 0.0f && Turn(b, c, p) >= 0.0f && Turn(c, a, p) >= 0.0f);
      }
      if (empty) {
        shortest = diagonal;
        ear = i;
      }
    }
    if (ear == n) return false;
    triangles.push_back({outline[(ear + n - 1) % n], outline[ear], outline[(ear + 1) % n]});
    outline.erase(outline.begin() + static_cast<long>(ear));
  }
  if (Turn(outline[0], outline[1], outline[2]) > 0.0f) {
    triangles.push_back({outline[0], outline[1], outline[2]});
  }
  return true;
}

// The top less holes that lie wholly inside it and apart from each other, as triangles between
// the top's and the holes' own corners only (counter-clockwise from above): every hole is joined
// to the outline by its shortest bridge that crosses nothing, and the one outline that makes is
// cut into ears, each time the ear whose new edge is shortest. With no point but the corners
// every edge is shared whole, and there are far fewer triangles than convex pieces would take.
// False when the holes do not allow it (or an ear cannot be found): the caller cuts pieces.
bool TriangulateTopLessHoles(const std::vector<Vec2>& top,
                             const std::vector<std::vector<Vec2>>& holes,
                             std::vector<std::array<Vec2, 3>>& triangles) {
  constexpr float kGap = 1e-4f;
  for (size_t h = 0; h < holes.size(); ++h) {
    if (holes[h].size() < 3 || !Within(top, holes[h], kGap)) return false;
    for (size_t g = 0; g < h; ++g) {
      if (!Parted(holes[g], holes[h], kGap)) return false;
    }
  }
  std::vector<Vec2> outline = top;
  std::vector<bool> joined(holes.size(), false);
  for (size_t step = 0; step < holes.size(); ++step) {
    // The hole reaching furthest along +x is always seen from the outline so far.
    size_t h = holes.size();
    for (size_t k = 0; k < holes.size(); ++k) {
      if (joined[k]) continue;
      const auto furthest = [](const std::vector<Vec2>& p) {
        return std::max_element(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; })->x;
      };
      if (h == holes.size() || furthest(holes[k]) > furthest(holes[h])) h = k;
    }
    // Walked clockwise, so that the outline keeps the region on its left.
    std::vector<Vec2> hole(holes[h].rbegin(), holes[h].rend());
    const size_t n = outline.size(), m = hole.size();
    size_t bestV = n, bestM = m;
    float best = std::numeric_limits<float>::max();
    for (size_t v = 0; v < n; ++v) {
      const Vec2 V = outline[v];
      if (std::count(outline.begin(), outline.end(), V) > 1) continue;  // a bridge's end
      const Vec2 before = outline[(v + n - 1) % n], after = outline[(v + 1) % n];
      for (size_t i = 0; i < m; ++i) {
        const Vec2 M = hole[i];
        const float length = glm::length(M - V);
        if (length >= best) continue;
        const bool convex = Turn(before, V, after) > 0.0f;
        const bool left1 = Turn(before, V, M) > 0.0f, left2 = Turn(V, after, M) > 0.0f;
        if (convex ? !(left1 && left2) : !(left1 || left2)) continue;
        const Vec2 hb = hole[(i + m - 1) % m], ha = hole[(i + 1) % m];
        if (!(Turn(hb, M, V) > 0.0f || Turn(M, ha, V) > 0.0f)) continue;
        bool clear = true;
        for (size_t k = 0; k < n && clear; ++k) {
          const Vec2 a = outline[k], b = outline[(k + 1) % n];
          if (a != V && b != V) clear = !SegmentsMeet(V, M, a, b);
        }
        for (size_t g = 0; g < holes.size() && clear; ++g) {
          if (joined[g]) continue;
          const std::vector<Vec2>& other = g == h ? hole : holes[g];
          for (size_t k = 0; k < other.size() && clear; ++k) {
            const Vec2 a = other[k], b = other[(k + 1) % other.size()];
            if (a != M && b != M) clear = !SegmentsMeet(V, M, a, b);
          }
        }
        if (clear) {
          best = length;
          bestV = v;
          bestM = i;
        }
      }
    }
    if (bestV == n) return false;
    std::vector<Vec2> spliced(outline.begin(), outline.begin() + static_cast<long>(bestV) + 1);
    for (size_t k = 0; k <= m; ++k) spliced.push_back(hole[(bestM + k) % m]);
    spliced.push_back(outline[bestV]);
    spliced.insert(spliced.end(), outline.begin() + static_cast<long>(bestV) + 1, outline.end());
    outline = std::move(spliced);
    joined[h] = true;
  }
  return CutIntoEars(std::move(outline), triangles);
}

// A piece (counter-clockwise from above) at the top's height, cut into ears; if none can be
// found it is fanned from its middle, which leaves no triangle without area either.
void AddPiece(MeshData& mesh, const std::vector<Vec2>& piece) {
  const Vec3 up{0.0f, 1.0f, 0.0f};
  const auto lift = [](Vec2 p) { return Vec3(p.x, 0.5f, p.y); };
  std::vector<std::array<Vec2, 3>> triangles;
  if (!CutIntoEars(piece, triangles)) {
    triangles.clear();
    Vec2 middle{0.0f};
    for (const Vec2 p : piece) middle += p;
    middle /= static_cast<float>(piece.size());
    for (size_t k = 0; k < piece.size(); ++k) {
      triangles.push_back({middle, piece[k], piece[(k + 1) % piece.size()]});
    }
  }
  for (const auto& t : triangles) {
    for (const Vec2 p : t) mesh.vertices.push_back({lift(p), up});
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

  MeshData mesh;
  // Cut into triangles between the corners alone when the holes, trimmed apart and inside the
  // top, still leave out all but a sliver of what they did: far fewer and shorter edges than
  // convex pieces, which are the way for the rest.
  constexpr float kTrimmedKeeps = 0.99f;
  const Vec3 up{0.0f, 1.0f, 0.0f};
  const std::vector<std::vector<Vec2>> cut = TopLessHoles(top, outlines);
  float removed = Area(top);
  for (const std::vector<Vec2>& piece : cut) removed -= Area(piece);
  const std::vector<std::vector<Vec2>> trimmed = SeparateHoles(top, outlines, 2e-4f);
  float kept = 0.0f;
  for (const std::vector<Vec2>& hole : trimmed) kept += Area(hole);
  std::vector<std::array<Vec2, 3>> triangles;
  const bool triangulated =
      kept >= kTrimmedKeeps * removed && TriangulateTopLessHoles(top, trimmed, triangles);
  if (triangulated) {
    for (const auto& t : triangles) {
      for (const Vec2 p : t) mesh.vertices.push_back({Vec3(p.x, 0.5f, p.y), up});
    }
  }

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
  for (const std::vector<Vec2>& piece : triangulated ? std::vector<std::vector<Vec2>>{} : cut) {
    std::vector<Vec2> welded;
    for (const Vec2 p : piece) {
      const Vec2 q = weld(p);
      if (welded.empty() || welded.back() != q) welded.push_back(q);
    }
    while (welded.size() > 1 && welded.back() == welded.front()) welded.pop_back();
    if (welded.size() >= 3) pieces.push_back(std::move(welded));
  }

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
    std::vector<Vec2> corners;
    for (size_t k = 0; k < piece.size(); ++k) {
      corners.push_back(piece[k]);
      for (const Vec2 v : PointsOn(piece[k], piece[(k + 1) % piece.size()], points)) {
        corners.push_back(v);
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
