#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace {

void ExpectNear(pc::Vec3 actual, pc::Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public testing::Test {
 protected:
  pc::World world_;
  pc::SceneObject& parent_ = world_.CreateObject("Parent");
  pc::SceneObject& child_ = world_.CreateObject("Child", &parent_);
  pc::Transform& p_ = parent_.GetTransform();
  pc::Transform& c_ = child_.GetTransform();
};

TEST_F(TransformTest, WorldPoseComposesParentPositionRotationAndScale) {
  p_.SetLocalPosition({10, 0, 0});
  p_.SetLocalEulerAngles({0, 90, 0});  // forward turns to +X
  p_.SetLocalScale({2, 2, 2});
  c_.SetLocalPosition({0, 0, 1});
  ExpectNear(c_.Position(), {12, 0, 0});
  ExpectNear(c_.Forward(), {1, 0, 0});
  ExpectNear(c_.LossyScale(), {2, 2, 2});
  c_.SetPosition({10, 4, 0});
  ExpectNear(c_.LocalPosition(), {0, 2, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTripInDegrees) {
  for (pc::Vec3 e : {pc::Vec3{30, 45, 60}, pc::Vec3{0, 270, 0}, pc::Vec3{350, 10, 5}}) {
    c_.SetLocalEulerAngles(e);
    ExpectNear(c_.LocalEulerAngles(), e, 1e-2f);
  }
  c_.SetLocalEulerAngles({0, -90, 0});
  ExpectNear(c_.LocalEulerAngles(), {0, 270, 0}, 1e-2f);
}

TEST_F(TransformTest, ReparentKeepingOrNotKeepingTheWorldPose) {
  pc::SceneObject& other = world_.CreateObject("Other");
  other.GetTransform().SetPosition({0, 5, 0});
  other.GetTransform().SetEulerAngles({0, 180, 0});
  c_.SetLocalPosition({1, 0, 0});
  c_.SetParent(&other.GetTransform(), true);
  ExpectNear(c_.Position(), {1, 0, 0});
  ExpectNear(c_.LocalPosition(), {-1, -5, 0});
  EXPECT_EQ(c_.Parent(), &other.GetTransform());
  EXPECT_EQ(p_.ChildCount(), 0);

  c_.SetParent(&p_, false);
  ExpectNear(c_.LocalPosition(), {-1, -5, 0});
  ExpectNear(c_.Position(), {-1, -5, 0});
  c_.SetParent(nullptr, true);
  EXPECT_EQ(c_.Parent(), nullptr);
  ExpectNear(c_.Position(), {-1, -5, 0});
}

TEST_F(TransformTest, ReparentUnderOwnDescendantIsRefused) {
  p_.SetParent(&c_);
  EXPECT_EQ(p_.Parent(), nullptr);
  EXPECT_EQ(c_.Parent(), &p_);
}

TEST_F(TransformTest, FindByRelativePathAndIndex) {
  pc::SceneObject& grand = world_.CreateObject("Grand", &child_);
  EXPECT_EQ(p_.Find("Child"), &c_);
  EXPECT_EQ(p_.Find("Child/Grand"), &grand.GetTransform());
  EXPECT_EQ(p_.Find("Child/Nope"), nullptr);
  EXPECT_EQ(p_.Find("Grand"), nullptr);  // direct children only
  EXPECT_EQ(p_.GetChild(0), &c_);
  EXPECT_EQ(p_.GetChild(1), nullptr);
  EXPECT_EQ(grand.Path(), "Parent/Child/Grand");
}

TEST_F(TransformTest, TranslateMovesAlongOwnAxes) {
  c_.SetEulerAngles({0, 90, 0});
  c_.Translate({0, 0, 2});
  ExpectNear(c_.Position(), {2, 0, 0});
  c_.TranslateWorld({0, 0, 2});
  ExpectNear(c_.Position(), {2, 0, 2});
}

TEST_F(TransformTest, DeactivatingTheParentHidesTheChildFromFind) {
  EXPECT_EQ(world_.Find("Child"), &child_);
  parent_.SetActive(false);
  EXPECT_FALSE(child_.ActiveInHierarchy());
  EXPECT_TRUE(child_.ActiveSelf());
  EXPECT_EQ(world_.Find("Child"), nullptr);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  pc::Random a(42);
  pc::Random b(42);
  pc::Random c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const float va = a.Value();
    EXPECT_EQ(va, b.Value());
    differs |= va != c.Value();
    EXPECT_GE(va, 0.0f);
    EXPECT_LT(va, 1.0f);
    const int n = a.Range(3, 7);
    b.Range(3, 7);
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 7);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
