/*
 * Checks a component that turns its object's forward axis towards a world point, either on each
 * World::Frame or at once through Face. Every check reads the arrow's Forward() within 1e-4.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/motion/TurnTowardsPoint.h"

namespace {

void ExpectNear(pc::Vec3 a, pc::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TurnTowardsPoint, FacesItsPointAfterEveryFrameWhileEnabled) {
  pc::World world;
  pc::SceneObject& arrow = world.CreateObject("Arrow");
  arrow.GetTransform().SetPosition({0, 4, 0});
  auto& turn = arrow.AddComponent<pc::TurnTowardsPoint>();
  turn.SetPoint({10, 4, 0});
  world.Frame(1.0f / 60.0f);
  ExpectNear(arrow.GetTransform().Forward(), {1, 0, 0});

  // It follows its object: walking past the point turns it round.
  arrow.GetTransform().SetPosition({20, 4, 0});
  world.Frame(1.0f / 60.0f);
  ExpectNear(arrow.GetTransform().Forward(), {-1, 0, 0});

  // From (20, 4, 0) the new point lies along +Z, yet the arrow keeps facing -X: while disabled,
  // neither SetPoint nor the frame turns it.
  turn.SetEnabled(false);
  turn.SetPoint({20, 4, 10});
  world.Frame(1.0f / 60.0f);
  ExpectNear(arrow.GetTransform().Forward(), {-1, 0, 0});
}

TEST(TurnTowardsPoint, APointStraightBelowOrUnderfootLeavesNoNaN) {
  pc::World world;
  pc::SceneObject& arrow = world.CreateObject("Arrow");
  auto& turn = arrow.AddComponent<pc::TurnTowardsPoint>();
  turn.SetPoint({0, -3, 0});
  turn.Face();
  ExpectNear(arrow.GetTransform().Forward(), {0, -1, 0});
  // The offset to the point is now zero and has no direction, so the previous heading must stay; a
  // NaN would fail the comparison.
  turn.SetPoint(arrow.GetTransform().Position());
  turn.Face();
  ExpectNear(arrow.GetTransform().Forward(), {0, -1, 0});
}

}  // namespace
