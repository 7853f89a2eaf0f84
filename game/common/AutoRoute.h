#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace pc {
class SceneObject;
}

namespace Pebblecove {

// The solid shapes of an island as the built-in player sees them from above: boxes it has
// to walk around and raised floors it can only reach by a ladder. Read once per island.
struct IslandObstacles {
  struct Box {
    pc::Vec2 min{0.0f};
    pc::Vec2 max{0.0f};
    float top = 0.0f;
    bool Contains(pc::Vec2 p, float margin) const;
  };
  std::vector<Box> boxes;

  // The solid boxes under `level` that stand out of the ground (the ground itself, and
  // anything no taller than a step, are left out).
  static IslandObstacles Read(pc::SceneObject& level);
  // The raised box whose top is under `at`, if `at` stands on one.
  const Box* FloorUnder(pc::Vec3 at) const;
};

// The corners already rounded on the way to one place, for a walker that has lost its way:
// going round a box, the corner just passed can look the cheaper way on again a few steps
// later (its cost does not see the box between it and the place), and a walker that took it
// would turn back each time it came within reach, to and fro on the spot.
struct RoundedCorners {
  pc::Vec2 to{0.0f};
  std::vector<pc::Vec2> corners;
  bool Has(pc::Vec2 corner) const;
};

// Where to walk next on the way from `from` to `to` on the same floor: `to` itself when the
// straight line is clear, else the corner of the first box in the way that makes the shorter
// detour. With `rounded`, a corner reached on the way to `to` is not taken again until the
// way leads somewhere else, and past one the way goes on round the box: along a side to the
// next corner not yet rounded.
pc::Vec2 NextWaypoint(const IslandObstacles& obstacles, pc::Vec3 from, pc::Vec2 to,
                      RoundedCorners* rounded = nullptr);

// A point just off the edge of the raised `floor`, on the side towards `to` and away from
// `avoid` (a ladder's top, where walking over the edge would carry the character back up).
pc::Vec2 DropPoint(const IslandObstacles::Box& floor, pc::Vec2 from, pc::Vec2 to,
                   std::optional<pc::Vec2> avoid);

}  // namespace Pebblecove
