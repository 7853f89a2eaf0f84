#include <gtest/gtest.h>

#include <array>

#include "game/common/AutoRoute.h"

namespace {

using Pebblecove::DropPoint;
using Pebblecove::IslandObstacles;
using Pebblecove::NextWaypoint;
using Pebblecove::RoundedCorners;

// One raised block 4 high from (0,0) to (10,10) seen from above.
IslandObstacles Block() {
  IslandObstacles obstacles;
  obstacles.boxes.push_back({.min = {0.0f, 0.0f}, .max = {10.0f, 10.0f}, .top = 4.0f});
  return obstacles;
}

TEST(AutoRouteTest, WalksStraightWhenNothingIsInTheWay) {
  const pc::Vec2 to{-5.0f, 20.0f};
  EXPECT_EQ(NextWaypoint(Block(), {-5.0f, 0.0f, -10.0f}, to), to);
}

// Behind the block the way goes past the corner that makes the shorter detour, and a
// character standing on the block walks over it.
TEST(AutoRouteTest, GoesRoundARaisedBlockByTheNearerCorner) {
  const IslandObstacles block = Block();
  const pc::Vec2 west = NextWaypoint(block, {2.0f, 0.0f, -5.0f}, {2.0f, 15.0f});
  EXPECT_LT(west.x, 0.0f) << "the western corners are nearer";
  EXPECT_LT(west.y, 0.0f) << "the near corner first";
  const pc::Vec2 east = NextWaypoint(block, {8.0f, 0.0f, -5.0f}, {8.0f, 15.0f});
  EXPECT_GT(east.x, 10.0f);
  const pc::Vec2 onTop{5.0f, 20.0f};
  EXPECT_EQ(NextWaypoint(block, {5.0f, 4.0f, 5.0f}, onTop), onTop);
}

// A walker that has lost its way round a raised floor (it keeps the corners it rounded) walks
// from where it stands to the ladder's foot on the floor's far side, stepping 0.1 at a time
// towards each waypoint as the stick would; it gets there, and never through the floor. The
// starting spots are just past a corner, where the corner just rounded looks the shorter way
// on again a few steps later: walked to and fro there on the cliff terraces for minutes.
TEST(AutoRouteTest, ALostWalkerGoesOnRoundTheFloorPastTheCornerItRounded) {
  struct Case {
    const char* where;
    IslandObstacles::Box floor;
    pc::Vec3 from;
    pc::Vec2 foot;
  };
  const IslandObstacles::Box west{.min = {-20.0f, 15.0f}, .max = {-4.0f, 27.0f}, .top = 4.0f};
  const IslandObstacles::Box east{.min = {5.0f, 17.0f}, .max = {21.0f, 29.0f}, .top = 6.0f};
  const std::array<Case, 4> cases = {{
      {"beside the east side, past the north-east corner", west, {-2.3f, 0.0f, 26.9f},
       {-12.0f, 14.0f}},
      {"beside the west side, past the north-west corner", east, {3.3f, 0.0f, 28.9f},
       {13.0f, 16.0f}},
      {"off the north side by the north-west corner", east, {5.2f, 0.0f, 30.1f},
       {13.0f, 16.0f}},
      {"off the north-east corner, both sides in the way", west, {-2.0f, 0.0f, 29.0f},
       {-12.0f, 14.0f}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    IslandObstacles obstacles;
    obstacles.boxes.push_back(c.floor);
    RoundedCorners rounded;
    pc::Vec2 at{c.from.x, c.from.z};
    int steps = 0;
    for (; steps < 1000 && glm::distance(at, c.foot) > 0.2f; ++steps) {
      const pc::Vec2 next = NextWaypoint(obstacles, {at.x, 0.0f, at.y}, c.foot, &rounded);
      const pc::Vec2 way = next - at;
      at += glm::length(way) > 0.1f ? glm::normalize(way) * 0.1f : way;
      ASSERT_FALSE(c.floor.Contains(at, 0.3f)) << "walked into the floor at " << at.x << ", "
                                               << at.y << " after " << steps << " steps";
    }
    EXPECT_LE(glm::distance(at, c.foot), 0.2f)
        << "still " << glm::distance(at, c.foot) << " from the foot, at " << at.x << ", " << at.y;
    // Round two corners at most: along a side and the next.
    EXPECT_LT(steps, 450);
  }
}

TEST(AutoRouteTest, FloorUnderIsTheBlockOnlyWhenStandingOnIt) {
  const IslandObstacles block = Block();
  EXPECT_NE(block.FloorUnder({5.0f, 4.0f, 5.0f}), nullptr);
  EXPECT_EQ(block.FloorUnder({5.0f, 0.0f, -3.0f}), nullptr);
  EXPECT_EQ(block.FloorUnder({5.0f, 0.0f, 5.0f}), nullptr) << "below its top, beside its wall";
}

// Down from the block: off the edge facing the goal, but never where the ladder's top would
// carry the character back up.
TEST(AutoRouteTest, DropsOffTheEdgeTowardsTheGoalAwayFromTheLadder) {
  const IslandObstacles obstacles = Block();
  const IslandObstacles::Box& block = obstacles.boxes.front();
  const pc::Vec2 south = DropPoint(block, {5.0f, 5.0f}, {5.0f, -10.0f}, std::nullopt);
  EXPECT_LT(south.y, 0.0f);
  EXPECT_NEAR(south.x, 5.0f, 0.01f);
  const pc::Vec2 avoiding = DropPoint(block, {5.0f, 5.0f}, {5.0f, -10.0f}, pc::Vec2{5.0f, 0.0f});
  EXPECT_TRUE(avoiding.x < 0.0f || avoiding.x > 10.0f) << "a side edge instead of the ladder's";
}

}  // namespace
