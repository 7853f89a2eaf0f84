/*
 * Places colliders and queries them without running a physics step, so every answer must reflect
 * the objects as they are at the call. Overlaps list all matching colliders, while ray and sphere
 * casts report a single hit. The last test covers the table of layer pairs that may collide.
 */
#include <gtest/gtest.h>

#include "support/PhysicsFixture.h"

namespace {

class PhysicsQueryTest : public pctest::PhysicsFixture {
 protected:
  // Keeps the order and any repeats of the query's result, so comparing the lists checks order as
  // well as membership.
  std::vector<std::string> Names(const std::vector<pc::Collider*>& found) {
    std::vector<std::string> names;
    for (pc::Collider* c : found) names.push_back(c->Object().Name());
    return names;
  }
  // Bit n of the mask admits layer n; the default admits all 32.
  std::vector<std::string> Overlap(pc::Vec3 centre, float radius, uint32_t mask = ~0u) {
    return Names(physics_->OverlapSphere(centre, radius, mask));
  }
};

using Strings = std::vector<std::string>;

TEST_F(PhysicsQueryTest, OverlapSphereFindsSolidsTriggersAndBodiesInJoiningOrder) {
  Box("Far", {10, 0, 0}, pc::Vec3(1.0f));
  Box("Trigger", {1, 0, 0}, pc::Vec3(1.0f), true);
  Ball("Ball", {0, 1.2f, 0});
  Box("Wall", {-1.2f, 0, 0}, pc::Vec3(1.0f));
  // Found the moment they exist: no step needed.
  EXPECT_EQ(Overlap({0, 0, 0}, 1.0f), (Strings{"Trigger", "Ball", "Wall"}));
  // The setting takes effect at the next query, with the trigger itself unchanged.
  physics_->queriesHitTriggers = false;
  EXPECT_EQ(Overlap({0, 0, 0}, 1.0f), (Strings{"Ball", "Wall"}));
}

TEST_F(PhysicsQueryTest, OverlapSphereOfRadiusZeroFindsWhatContainsTheCentre) {
  Box("Inside", {0, 0, 0}, pc::Vec3(2.0f));
  Box("Near", {1.6f, 0, 0}, pc::Vec3(1.0f));  // its face is 0.1 from the centre
  EXPECT_EQ(Overlap({0.5f, 0, 0}, 0.0f), (Strings{"Inside"}));
  // Near's face is at x = 1.6 - 0.5 = 1.1, which is 0.6 from the query centre, so a radius of 0.65
  // reaches it.
  EXPECT_EQ(Overlap({0.5f, 0, 0}, 0.65f), (Strings{"Inside", "Near"}));
}

TEST_F(PhysicsQueryTest, QueriesSkipMaskedLayersAndDisabledColliders) {
  pc::BoxCollider& a = Box("A", {0, 0, 0}, pc::Vec3(1.0f));
  pc::BoxCollider& b = Box("B", {0.2f, 0, 0}, pc::Vec3(1.0f));
  b.Object().SetLayer(5);
  EXPECT_EQ(Overlap({0, 0, 0}, 0.1f, 1u << 5), (Strings{"B"}));
  EXPECT_EQ(Overlap({0, 0, 0}, 0.1f, ~(1u << 5)), (Strings{"A"}));
  // Two ways of switching off are covered: the collider alone, and the whole object. The ray below
  // runs down x = 0, through the space of both boxes.
  a.SetEnabled(false);
  b.Object().SetActive(false);
  EXPECT_TRUE(Overlap({0, 0, 0}, 0.1f).empty());
  pc::RaycastHit hit;
  EXPECT_FALSE(physics_->Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, &hit));
}

TEST_F(PhysicsQueryTest, ColliderVolumesFollowScaleCentreAndParents) {
  pc::BoxCollider& wide = Box("Wide", {0, 0, 0}, pc::Vec3(1.0f));
  wide.GetTransform().SetLocalScale({4, 1, 1});
  // Scaled by 4, the half width is 2 and contains 1.8; the half height stays 0.5, so 0.8 is
  // outside.
  EXPECT_EQ(Overlap({1.8f, 0, 0}, 0.0f), (Strings{"Wide"}));
  EXPECT_TRUE(Overlap({0, 0.8f, 0}, 0.0f).empty());

  pc::SceneObject& parent = Object("Parent", {10, 0, 0});
  parent.GetTransform().SetLocalScale(pc::Vec3(2.0f));
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  pc::SceneObject& child = world_.CreateObject("Child", &parent);
  auto& capsule = child.AddComponent<pc::CapsuleCollider>();
  capsule.SetCenter({0, 0, 1});  // local +Z of the parent, turned to world +X, times 2
  EXPECT_EQ(Overlap({12, 0, 0}, 0.0f), (Strings{"Child"}));
  EXPECT_EQ(Overlap({12, 1.9f, 0}, 0.0f), (Strings{"Child"}));  // height 2 scaled to 4
  // The object's own origin is outside: the capsule's centre is 2 away and its scaled radius is 1.
  EXPECT_TRUE(Overlap({10, 0, 0}, 0.0f).empty());
}

TEST_F(PhysicsQueryTest, RaycastReturnsTheNearestHitWithPointNormalAndDistance) {
  Box("Near", {0, 0, 5}, pc::Vec3(2.0f));
  Box("Farther", {0, 0, 9}, pc::Vec3(2.0f));
  pc::RaycastHit hit;
  // The direction has length 3, yet the distance comes back as 4 world units, to the near face at
  // z = 5 - 1. Callers need not normalise it.
  ASSERT_TRUE(physics_->Raycast({0, 0, 0}, {0, 0, 3}, 100.0f, &hit));
  EXPECT_EQ(hit.collider->Object().Name(), "Near");
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // Three misses: a range just short of the face, a direction of zero length, and a mask without
  // layer 0, where the boxes are.
  EXPECT_FALSE(physics_->Raycast({0, 0, 0}, {0, 0, 1}, 3.9f, &hit));
  EXPECT_FALSE(physics_->Raycast({0, 0, 0}, {0, 0, 0}, 100.0f, &hit));
  EXPECT_FALSE(physics_->Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit, ~0u & ~1u));
}

TEST_F(PhysicsQueryTest, SphereCastStopsAtSolidsOnlyAndIgnoresTheCaster) {
  pc::BoxCollider& self = Box("Self", {0, 0, 0}, pc::Vec3(1.0f));
  Box("Trigger", {0, -2, 0}, pc::Vec3(1.0f), true);
  Box("Ground", {0, -4.5f, 0}, {10, 1, 10});
  pc::RaycastHit hit;
  // The cast starts inside Self, so its object is passed as the one to ignore. The trigger in
  // between, from -1.5 to -2.5, does not stop it.
  ASSERT_TRUE(physics_->SphereCast({0, 0, 0}, 0.5f, {0, -1, 0}, 10.0f, &hit, ~0u, &self.Object()));
  EXPECT_EQ(hit.collider->Object().Name(), "Ground");
  EXPECT_NEAR(hit.distance, 3.5f, 0.02f);  // the ball's bottom meets the top at -4
  // Only the normal's axis is checked, not its sign.
  EXPECT_NEAR(std::abs(hit.normal.y), 1.0f, 1e-3f);
}

TEST_F(PhysicsQueryTest, LayerMatrixIsSymmetricAndAllCollideByDefault) {
  EXPECT_TRUE(physics_->LayersCollide(0, 31));
  // Set as (2, 7) and read as (7, 2): a pair is one entry whichever way round it is given, and
  // layer 2 still collides with itself.
  physics_->SetLayerCollision(2, 7, false);
  EXPECT_FALSE(physics_->LayersCollide(7, 2));
  EXPECT_TRUE(physics_->LayersCollide(2, 2));
  physics_->SetLayerCollision(7, 2, true);
  EXPECT_TRUE(physics_->LayersCollide(2, 7));
}

}  // namespace
