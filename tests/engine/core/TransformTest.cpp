/*
 * Checks how transforms in a parent chain compose, reparent, look each other up and report
 * changes, and ends with a short check of the seeded random generator. The fixture gives each test
 * a fresh world with one parent and one child, and the tests set local or world values on one and
 * read the result from the other. Two longer tests run through a table of changes: one compares
 * the world values a transform hands out with values worked out again by recursion, the other
 * looks at what a watcher was told. Both read a world value before each change, so a stale kept
 * value would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace {

// The tolerance is absolute and applied to each axis. The default absorbs float rounding from the
// turns; the angle checks pass a wider 1e-2 because they compare degrees.
void ExpectNear(pc::Vec3 actual, pc::Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public testing::Test {
 protected:
  // Members are built in the order declared: the world must come first because the others are
  // references into it, and the parent must exist before the child is created under it.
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
  // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0), then moved by the parent's
  // position to (12, 0, 0).
  ExpectNear(c_.Position(), {12, 0, 0});
  ExpectNear(c_.Forward(), {1, 0, 0});
  ExpectNear(c_.LossyScale(), {2, 2, 2});
  c_.SetPosition({10, 4, 0});
  // The way back undoes the same steps: (10, 4, 0) less the parent's position is (0, 4, 0), the
  // turn about Y leaves it alone, and dividing by the scale of 2 gives (0, 2, 0).
  ExpectNear(c_.LocalPosition(), {0, 2, 0});
}

TEST_F(TransformTest, EulerAnglesRoundTripInDegrees) {
  for (pc::Vec3 e : {pc::Vec3{30, 45, 60}, pc::Vec3{0, 270, 0}, pc::Vec3{350, 10, 5}}) {
    c_.SetLocalEulerAngles(e);
    ExpectNear(c_.LocalEulerAngles(), e, 1e-2f);
  }
  // Angles are read back as positive turns, so -90 comes back as the equal turn 270.
  c_.SetLocalEulerAngles({0, -90, 0});
  ExpectNear(c_.LocalEulerAngles(), {0, 270, 0}, 1e-2f);
}

TEST_F(TransformTest, ReparentKeepingOrNotKeepingTheWorldPose) {
  pc::SceneObject& other = world_.CreateObject("Other");
  other.GetTransform().SetPosition({0, 5, 0});
  other.GetTransform().SetEulerAngles({0, 180, 0});
  c_.SetLocalPosition({1, 0, 0});
  // The parent is still at the origin, so the child starts at world (1, 0, 0). Keeping that pose
  // under the other object means subtracting its position, giving (1, -5, 0), and undoing its half
  // turn about Y, giving (-1, -5, 0).
  c_.SetParent(&other.GetTransform(), true);
  ExpectNear(c_.Position(), {1, 0, 0});
  ExpectNear(c_.LocalPosition(), {-1, -5, 0});
  EXPECT_EQ(c_.Parent(), &other.GetTransform());
  EXPECT_EQ(p_.ChildCount(), 0);

  // Without keeping the pose, the local numbers stay and the world pose follows the new parent.
  // That parent has an identity pose, so both come out equal.
  c_.SetParent(&p_, false);
  ExpectNear(c_.LocalPosition(), {-1, -5, 0});
  ExpectNear(c_.Position(), {-1, -5, 0});
  c_.SetParent(nullptr, true);
  EXPECT_EQ(c_.Parent(), nullptr);
  ExpectNear(c_.Position(), {-1, -5, 0});
}

TEST_F(TransformTest, ReparentUnderOwnDescendantIsRefused) {
  // Accepting this would close a loop in the parent chain, and walks towards the root would never
  // end. The call leaves both links as they were.
  p_.SetParent(&c_);
  EXPECT_EQ(p_.Parent(), nullptr);
  EXPECT_EQ(c_.Parent(), &p_);
}

TEST_F(TransformTest, FindByRelativePathAndIndex) {
  pc::SceneObject& grand = world_.CreateObject("Grand", &child_);
  EXPECT_EQ(p_.Find("Child"), &c_);
  // A slash steps down one level, and the path starts below the transform asked, whereas Path() on
  // an object starts with the name of its root.
  EXPECT_EQ(p_.Find("Child/Grand"), &grand.GetTransform());
  EXPECT_EQ(p_.Find("Child/Nope"), nullptr);
  EXPECT_EQ(p_.Find("Grand"), nullptr);  // direct children only
  EXPECT_EQ(p_.GetChild(0), &c_);
  EXPECT_EQ(p_.GetChild(1), nullptr);
  EXPECT_EQ(grand.Path(), "Parent/Child/Grand");
}

TEST_F(TransformTest, TranslateMovesAlongOwnAxes) {
  c_.SetEulerAngles({0, 90, 0});
  // After the quarter turn the child's own forward is world +X, so the first move lands on X and
  // the world move that follows lands on Z.
  c_.Translate({0, 0, 2});
  ExpectNear(c_.Position(), {2, 0, 0});
  c_.TranslateWorld({0, 0, 2});
  ExpectNear(c_.Position(), {2, 0, 2});
}

TEST_F(TransformTest, DeactivatingTheParentHidesTheChildFromFind) {
  EXPECT_EQ(world_.Find("Child"), &child_);
  parent_.SetActive(false);
  EXPECT_FALSE(child_.ActiveInHierarchy());
  // The child's own flag is untouched by its parent; only the combined state changes, and that is
  // what the world's Find goes by.
  EXPECT_TRUE(child_.ActiveSelf());
  EXPECT_EQ(world_.Find("Child"), nullptr);
}

// What the parents give afresh, worked out through the chain without anything kept.
pc::Mat4 FreshMatrix(const pc::Transform& t) {
  // The parent's matrix stands on the left, so a point goes through the local matrix first. At a
  // root the local matrix is already the world matrix.
  return t.Parent() != nullptr ? FreshMatrix(*t.Parent()) * t.LocalMatrix() : t.LocalMatrix();
}
// Products are grouped from the root down. Float products depend on grouping, and the results are
// compared exactly, so the order here matters.
pc::Quat FreshRotation(const pc::Transform& t) {
  return t.Parent() != nullptr ? FreshRotation(*t.Parent()) * t.LocalRotation() : t.LocalRotation();
}
// Scales multiply axis by axis and take no account of rotation.
pc::Vec3 FreshScale(const pc::Transform& t) {
  return t.Parent() != nullptr ? FreshScale(*t.Parent()) * t.LocalScale() : t.LocalScale();
}
// The fourth component of 1 makes the parent's translation apply. A root returns its local
// position directly, without going through a matrix.
pc::Vec3 FreshPosition(const pc::Transform& t) {
  if (t.Parent() == nullptr) return t.LocalPosition();
  return pc::Vec3(FreshMatrix(*t.Parent()) * pc::Vec4(t.LocalPosition(), 1.0f));
}

TEST_F(TransformTest, KeptWorldPosesAreExactlyWhatTheParentsGiveAfterEveryChangeAbove) {
  pc::SceneObject& grand = world_.CreateObject("Grand", &child_);
  pc::SceneObject& other = world_.CreateObject("Other");
  pc::Transform& g = grand.GetTransform();
  pc::Transform& o = other.GetTransform();
  p_.SetLocalPosition({1, 2, 3});
  c_.SetLocalEulerAngles({10, 20, 30});
  g.SetLocalPosition({0.3f, -0.7f, 2.1f});
  g.SetLocalScale({1.5f, 0.5f, 2.0f});
  o.SetLocalPosition({-4, 1, 9});
  o.SetLocalEulerAngles({0, 135, 0});
  // The rows run in order and each starts from the state the last one left. Moving the other
  // parent, for example, reaches the grandchild because the row before put the child under it.
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"parent moves",
       [&] {
         p_.SetLocalPosition({5, -1, 2});
       }},
      {"parent turns",
       [&] {
         p_.SetLocalRotation(pc::QuatFromEuler({0, 45, 10}));
       }},
      {"parent turns by angles",
       [&] {
         p_.SetLocalEulerAngles({33, 0, 12});
       }},
      {"parent scales",
       [&] {
         p_.SetLocalScale({2, 3, 0.5f});
       }},
      {"child placed in the world",
       [&] {
         c_.SetPosition({7, 7, 7});
       }},
      {"child turned in the world",
       [&] {
         c_.SetRotation(pc::QuatFromEuler({90, 0, 0}));
       }},
      {"parent translated",
       [&] {
         p_.Translate({0, 1, 1});
       }},
      {"parent looks at a point",
       [&] {
         p_.LookAt({10, 0, 10});
       }},
      {"child moves under another, keeping its pose", [&] { c_.SetParent(&o, true); }},
      {"the other parent moves",
       [&] {
         o.SetPosition({2, 2, 2});
       }},
      {"child moves back, keeping its local pose", [&] { c_.SetParent(&p_, false); }},
      {"grandchild goes to the root", [&] { g.SetParent(nullptr, true); }},
      {"grandchild comes back", [&] { g.SetParent(&c_, false); }},
  };
  for (const auto& k : changes) {
    // Read first, so the values are kept, then change something above.
    (void)g.Position(), (void)g.Rotation(), (void)g.LossyScale(), (void)g.WorldToLocal();
    k.apply();
    SCOPED_TRACE(k.change);
    // These comparisons are exact, with no tolerance: a kept value must equal the recomputed one
    // to the last bit.
    EXPECT_EQ(g.LocalToWorld(), FreshMatrix(g));
    EXPECT_EQ(g.Position(), FreshPosition(g));
    EXPECT_EQ(g.Rotation(), FreshRotation(g));
    EXPECT_EQ(g.LossyScale(), FreshScale(g));
    EXPECT_EQ(g.WorldToLocal(), glm::inverse(FreshMatrix(g)));
    EXPECT_EQ(c_.Position(), FreshPosition(c_));
    const pc::Vec3 point{1, -2, 3};
    EXPECT_EQ(g.TransformPoint(point), pc::Vec3(FreshMatrix(g) * pc::Vec4(point, 1.0f)));
    EXPECT_EQ(g.InverseTransformPoint(point),
              pc::Vec3(glm::inverse(FreshMatrix(g)) * pc::Vec4(point, 1.0f)));
  }
}

// Counts what a watcher hears, per transform.
struct CountingWatcher final : pc::Transform::Watcher {
  // The pointers serve for comparing addresses and are not followed.
  std::vector<const pc::Transform*> told;
  void OnWatchedChange(pc::Transform& t) override { told.push_back(&t); }
  int Count(const pc::Transform& t) const {
    return static_cast<int>(std::count(told.begin(), told.end(), &t));
  }
};

// A watched transform deep in a chain hears of every change of its world pose, whichever
// world query was last read, and of a change of its layer; what changes nothing says nothing.
TEST_F(TransformTest, WatcherHearsOfEveryChangeOfTheWorldPoseOrLayer) {
  pc::SceneObject& grand = world_.CreateObject("Grand", &child_);
  pc::SceneObject& other = world_.CreateObject("Other");
  pc::Transform& g = grand.GetTransform();
  pc::Transform& o = other.GetTransform();
  CountingWatcher watcher;
  g.SetWatcher(&watcher);
  EXPECT_EQ(g.GetWatcher(), &watcher);
  // Each entry reads a different world query. The loop below takes them in turn, so the seventh
  // change comes after the first read again.
  const std::function<void()> reads[] = {
      [&] { (void)g.Position(); },     [&] { (void)g.Rotation(); },
      [&] { (void)g.LossyScale(); },   [&] { (void)g.WorldToLocal(); },
      [&] { (void)g.LocalToWorld(); }, [&] { (void)g.TransformPoint({1, 2, 3}); },
  };
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"it moves",
       [&] {
         g.SetLocalPosition({1, 0, 0});
       }},
      {"its parent moves",
       [&] {
         c_.SetLocalPosition({0, 2, 0});
       }},
      {"its grandparent moves",
       [&] {
         p_.SetPosition({3, 0, 0});
       }},
      {"its grandparent moves again",
       [&] {
         p_.Translate({0, 0, 1});
       }},
      {"its grandparent turns",
       [&] {
         p_.SetLocalEulerAngles({0, 30, 0});
       }},
      {"its parent turns in the world",
       [&] {
         c_.SetRotation(pc::QuatFromEuler({10, 0, 0}));
       }},
      {"its grandparent scales", [&] { p_.SetLocalScale(pc::Vec3(2.0f)); }},
      {"its parent goes under another", [&] { c_.SetParent(&o, false); }},
      {"it goes to the root, keeping its pose", [&] { g.SetParent(nullptr, true); }},
      {"it comes back", [&] { g.SetParent(&c_, true); }},
      {"its layer changes", [&] { grand.SetLayer(4); }},
  };
  size_t read = 0;
  for (const auto& k : changes) {
    SCOPED_TRACE(k.change);
    reads[read++ % std::size(reads)]();
    // Cleared after the read and just before the change, so what is counted belongs to that change
    // alone.
    watcher.told.clear();
    k.apply();
    // At least one call is asked for, as a single change may be reported more than once.
    EXPECT_GE(watcher.Count(g), 1);
  }
  (void)g.Position();
  watcher.told.clear();
  grand.SetLayer(4);  // the layer it already has
  world_.CreateObject("Stranger").GetTransform().SetPosition({9, 9, 9});
  // The grandchild is its parent's sole child, so index 0 is where it already stands.
  g.SetSiblingIndex(0);
  (void)g.Rotation(), (void)c_.Position();
  EXPECT_EQ(watcher.Count(g), 0);
  g.SetWatcher(nullptr);
  p_.SetPosition({-1, 0, 0});
  EXPECT_TRUE(watcher.told.empty());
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
    // The result is dropped, but the draw keeps this generator in step with the first, which has
    // just drawn a range too. Without it the next Value() comparison would be out of step.
    b.Range(3, 7);
    EXPECT_GE(n, 3);
    // The upper bound is left out, so Range(3, 7) gives 3 to 6.
    EXPECT_LT(n, 7);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
