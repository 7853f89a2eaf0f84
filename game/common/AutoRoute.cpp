#include "game/common/AutoRoute.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"

namespace Pebblecove {

namespace {

constexpr float kStepHeight = 0.6f;   // shorter than this is walked over
constexpr float kGroundSize = 60.0f;  // a box this wide is the island itself
constexpr float kMargin = 0.9f;       // the character's radius and a little room
constexpr float kCornerMargin = 1.4f;
constexpr float kEdgeStep = 1.6f;  // how far past an edge to walk before dropping
constexpr float kReached = 1.5f;   // this near a corner it is rounded
constexpr float kSameSpot = 0.01f;

// Whether the segment a→b passes through the box grown by `margin` (slab clipping).
bool SegmentHits(const IslandObstacles::Box& box, pc::Vec2 a, pc::Vec2 b, float margin) {
  // Each axis narrows the part t0..t1 of the segment inside the box; an empty range is a miss.
  // With the grown box at -0.9..2.9 on both axes, a = (-2, 1) and b = (2, 1), x gives
  // 0.275..1.225, cut to 0.275..1. The y axis is parallel and inside, so it is a hit.
  const pc::Vec2 lo = box.min - pc::Vec2(margin);
  const pc::Vec2 hi = box.max + pc::Vec2(margin);
  const pc::Vec2 d = b - a;
  float t0 = 0.0f;
  float t1 = 1.0f;
  for (int axis = 0; axis < 2; ++axis) {
    // A segment parallel to this slab would divide by almost zero, so it only has to start between
    // the two sides.
    if (std::abs(d[axis]) < 1e-6f) {
      if (a[axis] < lo[axis] || a[axis] > hi[axis]) return false;
      continue;
    }
    float ta = (lo[axis] - a[axis]) / d[axis];
    float tb = (hi[axis] - a[axis]) / d[axis];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

pc::Vec2 Flat(pc::Vec3 v) { return {v.x, v.z}; }

}  // namespace

bool IslandObstacles::Box::Contains(pc::Vec2 p, float margin) const {
  return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin &&
         p.y <= max.y + margin;
}

IslandObstacles IslandObstacles::Read(pc::SceneObject& level) {
  IslandObstacles out;
  for (pc::BoxCollider* collider : level.GetComponentsInChildren<pc::BoxCollider>()) {
    if (collider->IsTrigger() || !collider->Enabled()) continue;
    const pc::Transform& t = collider->GetTransform();
    const pc::Vec3 half = collider->WorldShape().dimensions * 0.5f;
    const pc::Vec3 centre = collider->WorldCenter();
    const pc::Quat rotation = t.Rotation();
    // Starts inverted so that the first corner sets both bounds. lowest() is needed because min()
    // is the smallest positive float.
    pc::Vec3 lo(std::numeric_limits<float>::max());
    pc::Vec3 hi(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of `corner` choose the sign on x, y and z, which visits all eight corners.
      // A turned box gets bounds larger than itself: a 2 by 2 square turned 45 degrees becomes
      // about 2.83 wide.
      const pc::Vec3 local{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                           corner & 4 ? half.z : -half.z};
      const pc::Vec3 p = centre + rotation * local;
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // The height is compared with world zero, so this takes the island's ground to lie near y = 0.
    if (hi.y < kStepHeight) continue;
    // Both sides must exceed the limit; a long, thin wall is still an obstacle.
    if (hi.x - lo.x > kGroundSize && hi.z - lo.z > kGroundSize) continue;
    out.boxes.push_back({Flat(lo), Flat(hi), hi.y});
  }
  return out;
}

const IslandObstacles::Box* IslandObstacles::FloorUnder(pc::Vec3 at) const {
  const Box* best = nullptr;
  for (const Box& box : boxes) {
    // The step allowance tolerates feet slightly below the top: at height 2.5 a top of 3.0 still
    // counts, 3.2 does not.
    if (!box.Contains(Flat(at), 0.2f) || box.top > at.y + kStepHeight) continue;
    // Where boxes are stacked, the highest top within reach wins. The result points into `boxes`
    // and is valid only while that vector is unchanged.
    if (best == nullptr || box.top > best->top) best = &box;
  }
  return best;
}

bool RoundedCorners::Has(pc::Vec2 corner) const {
  return std::any_of(corners.begin(), corners.end(),
                     [&](pc::Vec2 c) { return glm::distance(c, corner) < kSameSpot; });
}

pc::Vec2 NextWaypoint(const IslandObstacles& obstacles, pc::Vec3 from3, pc::Vec2 to,
                      RoundedCorners* rounded) {
  const pc::Vec2 from = Flat(from3);
  if (rounded != nullptr && glm::distance(rounded->to, to) >= kSameSpot) {
    rounded->to = to;
    rounded->corners.clear();
  }
  const IslandObstacles::Box* blocking = nullptr;
  float blockingDistance = std::numeric_limits<float>::max();
  for (const IslandObstacles::Box& box : obstacles.boxes) {
    // Only what stands above the character's feet is in its way.
    if (box.top <= from3.y + kStepHeight) continue;
    if (box.Contains(to, 0.0f)) continue;  // the target sits on it: another route's job
    if (!SegmentHits(box, from, to, kMargin)) continue;
    const float d = glm::distance(from, (box.min + box.max) * 0.5f);
    if (d < blockingDistance) {
      blocking = &box;
      blockingDistance = d;
    }
  }
  if (blocking == nullptr) return to;
  const pc::Vec2 lo = blocking->min - pc::Vec2(kCornerMargin);
  const pc::Vec2 hi = blocking->max + pc::Vec2(kCornerMargin);
  const std::array<pc::Vec2, 4> corners = {pc::Vec2{lo.x, lo.y}, pc::Vec2{hi.x, lo.y},
                                           pc::Vec2{hi.x, hi.y}, pc::Vec2{lo.x, hi.y}};
  if (rounded != nullptr) {
    // Round every corner of it and the way is lost: start again.
    if (std::all_of(corners.begin(), corners.end(), [&](pc::Vec2 c) { return rounded->Has(c); })) {
      rounded->corners.clear();
    }
    for (const pc::Vec2& corner : corners) {
      if (glm::distance(corner, from) < kReached && !rounded->Has(corner)) {
        rounded->corners.push_back(corner);
      }
    }
    // Past one of its corners, the way on goes round the box: along the side to the next
    // corner not yet rounded, of the two the one nearer the goal; until the side is clear
    // to walk along, on to the corner itself.
    for (size_t i = 0; i < corners.size() && !rounded->corners.empty(); ++i) {
      if (glm::distance(corners[i], rounded->corners.back()) >= kSameSpot) continue;
      const pc::Vec2 next = corners[(i + 1) % corners.size()];
      const pc::Vec2 previous = corners[(i + corners.size() - 1) % corners.size()];
      const bool nextOpen = !rounded->Has(next);
      const bool previousOpen = !rounded->Has(previous);
      if (!nextOpen && !previousOpen) break;
      const pc::Vec2 way =
          nextOpen && (!previousOpen || glm::distance(next, to) <= glm::distance(previous, to))
              ? next
              : previous;
      return SegmentHits(*blocking, from, way, kMargin * 0.5f) ? corners[i] : way;
    }
  }
  pc::Vec2 best = to;
  float bestCost = std::numeric_limits<float>::max();
  for (const pc::Vec2& corner : corners) {
    // A corner already reached is no help; one behind the box costs a second corner.
    if (glm::distance(corner, from) < kReached) continue;
    if (rounded != nullptr && rounded->Has(corner)) continue;
    const float penalty = SegmentHits(*blocking, from, corner, kMargin * 0.5f) ? 100.0f : 0.0f;
    const float cost = glm::distance(from, corner) + glm::distance(corner, to) + penalty;
    if (cost < bestCost) {
      bestCost = cost;
      best = corner;
    }
  }
  return best;
}

pc::Vec2 DropPoint(const IslandObstacles::Box& floor, pc::Vec2 from, pc::Vec2 to,
                   std::optional<pc::Vec2> avoid) {
  const pc::Vec2 mid = (floor.min + floor.max) * 0.5f;
  struct Side {
    pc::Vec2 point;
    pc::Vec2 out;
  };
  const auto clampX = [&](float x) {
    // std::clamp needs its low bound not above its high one, so the floor must be at least 2 units
    // long on both axes.
    return std::clamp(x, floor.min.x + 1.0f, floor.max.x - 1.0f);
  };
  const auto clampZ = [&](float z) {
    return std::clamp(z, floor.min.y + 1.0f, floor.max.y - 1.0f);
  };
  // Each side offers its point nearest the target, kept 1 unit away from the floor's corners.
  const std::array<Side, 4> sides = {
      Side{{floor.min.x, clampZ(to.y)}, {-1.0f, 0.0f}},
      Side{{floor.max.x, clampZ(to.y)}, {1.0f, 0.0f}},
      Side{{clampX(to.x), floor.min.y}, {0.0f, -1.0f}},
      Side{{clampX(to.x), floor.max.y}, {0.0f, 1.0f}},
  };
  pc::Vec2 best = mid;
  float bestCost = std::numeric_limits<float>::max();
  for (const Side& side : sides) {
    const pc::Vec2 point = side.point + side.out * kEdgeStep;
    // For a floor from -5 to 5 on both axes, from (0, 0) to (20, 0), the +x side gives (6.6, 0) at
    // cost 20, while the +z side gives (4, 6.6) at about 25.
    float cost = glm::distance(from, point) + glm::distance(point, to);
    // Keep well clear of the ladder's top on the way down.
    if (avoid && glm::distance(side.point, *avoid) < 4.0f) cost += 1000.0f;
    if (cost < bestCost) {
      bestCost = cost;
      best = point;
    }
  }
  return best;
}

}  // namespace Pebblecove
