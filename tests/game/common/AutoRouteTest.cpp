#include <gtest/gtest.h>

#include "game/common/AutoRoute.h"

namespace {

using Pebblecove::DropPoint;
using Pebblecove::IslandObstacles;
using Pebblecove::NextWaypoint;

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
