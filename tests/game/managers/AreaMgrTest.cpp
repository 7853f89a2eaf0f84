/*
 * Builds areas on objects of a real world, hands them to the area manager with SetArea, then asks
 * it for an area by class or whether the resources have run out. The manager is a singleton, so
 * its list has to be empty when a test begins; the lookup test relies on that with its first
 * query.
 */
#include <gtest/gtest.h>

#include "game/gameplay/areas/AreaBase.h"
#include "game/managers/AreaMgr.h"
#include "support/GameWorld.h"

namespace {

using Mgr::AreaMgr;
using Pebblecove::GameLogic::AreaBase;

// Two area classes, one derived from the other, to check exact-class lookup.
class PondLike : public AreaBase {};
class DeepPond : public PondLike {};

class AreaMgrTest : public pctest::GameWorldTest {
 protected:
  void SetUp() override { MakeWorld(); }
  template <class T>
  T& Make(int resAmount = 0) {
    auto& area = world_->CreateObject("Area").AddComponent<T>();
    area.resAmount = resAmount;
    return area;
  }
  AreaMgr& Areas() { return AreaMgr::Instance(); }
};

TEST_F(AreaMgrTest, LookupMatchesTheExactClassOnly) {
  EXPECT_EQ(Areas().GetArea<PondLike>(), nullptr);
  auto& deep = Make<DeepPond>();
  Areas().SetArea(&deep);
  EXPECT_EQ(Areas().GetArea<PondLike>(), nullptr);
  EXPECT_EQ(Areas().GetArea<AreaBase>(), nullptr);
  EXPECT_EQ(Areas().GetArea<DeepPond>(), &deep);

  auto& pond = Make<PondLike>();
  Areas().SetArea(&pond);
  EXPECT_EQ(Areas().GetArea<PondLike>(), &pond);
}

TEST_F(AreaMgrTest, RegisteringTwiceKeepsOneEntryInOrder) {
  auto& a = Make<PondLike>();
  auto& b = Make<PondLike>();
  Areas().SetArea(&a);
  Areas().SetArea(&b);
  // The repeat neither appends nor moves the entry to the back: the list stays a, b, and the
  // lookup returns a, the earlier of two equal classes.
  Areas().SetArea(&a);
  ASSERT_EQ(Areas().areaBases.size(), 2u);
  EXPECT_EQ(Areas().areaBases[0].Get(), &a);
  EXPECT_EQ(Areas().GetArea<PondLike>(), &a);
}

TEST_F(AreaMgrTest, ResourcesAreExhaustedOnlyWhenEveryEntryIsEmpty) {
  EXPECT_TRUE(Areas().GetAreaResAmount());  // nothing registered
  Areas().SetArea(&Make<DeepPond>(0));      // a boat-like area that never sets it
  EXPECT_TRUE(Areas().GetAreaResAmount());
  auto& pond = Make<PondLike>(3);
  Areas().SetArea(&pond);
  EXPECT_FALSE(Areas().GetAreaResAmount());
  pond.resAmount = 0;
  EXPECT_TRUE(Areas().GetAreaResAmount());
  Areas().Clear();
  EXPECT_TRUE(Areas().areaBases.empty());
}

TEST_F(AreaMgrTest, DestroyedAreaStaysListedButIsNeitherFoundNorCounted) {
  auto& pond = Make<PondLike>(5);
  Areas().SetArea(&pond);
  world_->Destroy(pond.Object());
  Frames(1);
  // The entry remains but its reference no longer resolves. Had its 5 still counted, the check
  // below would give false.
  EXPECT_EQ(Areas().areaBases.size(), 1u);
  EXPECT_EQ(Areas().GetArea<PondLike>(), nullptr);
  EXPECT_TRUE(Areas().GetAreaResAmount());
}

}  // namespace
