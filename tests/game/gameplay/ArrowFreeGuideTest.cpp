// The guide arrow where it guides freely (every island after the first): what it picks as the
// next thing worth doing on a small island built in code, where it sits, what it does with
// nothing to point at, and how it lives through a trip; then on the game's own islands.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/motion/TurnTowardsPoint.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelsMgr.h"
#include "support/AreaWorld.h"
#include "support/GameFixture.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::Arrow;
using Pebblecove::GameLogic::BoatArea;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::GrasslandArea;
using Pebblecove::GameLogic::LadderArea;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::SellInsectArea;
using Pebblecove::GameLogic::Level::LevelBase;

// The island, the character standing at its middle (0, 0, 0):
//   PondNear (0, 0, 15), PondFar (0, 0, 30), Field (-15, 0, 15);
//   PondHigh (0, 4, -8) on a plateau, up Ladder (6, 0, -5), price 100;
//   FishShop (20, 0, 0) and InsectShop (-20, 0, 0), both open;
//   Boat (-30, 0, -30), price 500; a hidden chest at (10, 0, -10).
// Every stock holds 50 until a case says otherwise.
nlohmann::json ShopJson(const std::string& name, const char* collider, const char* type,
                        const char* priceField, pc::Vec3 at) {
  return {{"name", name},
          {"transform", {{"position", {at.x, at.y, at.z}}}},
          {"children",
           {{{"name", collider},
             {"tag", "Area"},
             {"components", {{{"type", type}, {priceField, 10}}}}}}}};
}

nlohmann::json IslandJson(const std::string& name, bool withBoat) {
  // A pond or grassland of the support templates, placed under the island's root: its
  // references to its own children are then read from the island's root.
  auto at = [](nlohmann::json node, pc::Vec3 p) {
    node["transform"] = {{"position", {p.x, p.y, p.z}}};
    for (auto& component : node["components"]) {
      for (const char* ref : {"textMesh", "effect"}) {
        if (component.contains(ref)) {
          component[ref] =
              node["name"].get<std::string>() + "/" + component[ref].get<std::string>();
        }
      }
    }
    return node;
  };
  nlohmann::json children = {
      at(pctest::PondJson("PondNear", 50), {0, 0, 15}),
      at(pctest::PondJson("PondFar", 50), {0, 0, 30}),
      at(pctest::GrasslandJson("Field", 50), {-15, 0, 15}),
      at(pctest::PondJson("PondHigh", 50), {0, 4, -8}),
      {{"name", "Ladder"},
       {"tag", "Area"},
       {"transform", {{"position", {6, 0, -5}}}},
       {"components", {{{"type", "LadderArea"}, {"unlockCoin", 100}, {"climbSize", {2, 4, 1.2}}}}}},
      ShopJson("FishShop", "SellFishCollider", "SellFishArea", "unLockFishAmount", {20, 0, 0}),
      ShopJson("InsectShop", "SellInsectCollider", "SellInsectArea", "unLockInsectAmount",
               {-20, 0, 0}),
      {{"name", "Chest"},
       {"tag", "Chest"},
       {"active", false},
       {"transform", {{"position", {10, 0, -10}}}},
       {"components", {{{"type", "Chest"}, {"coin", 10}, {"money", "Chest/Money"}}}},
       {"children", {{{"name", "Money"}, {"children", {{{"name", "Coin1"}}}}}}}},
  };
  if (withBoat) {
    children.push_back({{"name", "Boat"},
                        {"transform", {{"position", {-30, 0, -30}}}},
                        {"children",
                         {{{"name", "BoatCollider"},
                           {"tag", "Area"},
                           {"components", {{{"type", "BoatArea"}, {"unlockCoin", 500}}}}}}}});
  }
  nlohmann::json areas = {"PondNear",
                          "PondFar",
                          "Field",
                          "PondHigh",
                          "Ladder",
                          "FishShop/SellFishCollider",
                          "InsectShop/SellInsectCollider"};
  if (withBoat) areas.push_back("Boat/BoatCollider");
  return {{"name", name},
          {"components", {{{"type", "LevelBase"}, {"areaBases", areas}}}},
          {"children", children}};
}

// The helpers are public: the cases of a table set the island up through them.
class ArrowFreeGuideTest : public pctest::AreaWorldTest {
 public:
  // One run on a later island ("Level2"), as the level manager builds it.
  void Run(bool withBoat = true) {
    OpenSave()->SetBool("IsFirstEnterGame", true);
    MakeWorld();
    MakeGuidedCharacter();
    StandAt({0, 0, 0});
    level_ = BuildIsland("Level2", withBoat);
    Frames(1);
    FishShop().areaLockState = AreaLockState::UnLock;
    InsectShop().areaLockState = AreaLockState::UnLock;
  }
  void EndRun(bool quit = false) {
    if (quit) world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }
  pc::SceneObject* BuildIsland(const std::string& name, bool withBoat = true) {
    pc::SceneObject* island = Build(name + "Fixture", IslandJson(name, withBoat));
    island->SetName(name);
    island->GetComponent<LevelBase>()->OnStartLevel();
    return island;
  }

  void MakeGuidedCharacter() {
    CharacterCtr& character = MakeCharacter({.arrows = true});
    pc::SceneObject& parent = character.GetTransform().Find("ArrowParent")->Object();
    parent.SetActive(false);
    turn_ = &parent.AddComponent<pc::TurnTowardsPoint>();
    arrow_ = &parent.AddComponent<Arrow>();
    arrow_->toPosition = turn_;
    arrow_->characterCtr = &character;
  }

  pc::Transform& Goal(const char* path) const { return *level_->GetTransform().Find(path); }
  template <class A>
  A& AreaAt(const char* path) const {
    return *Goal(path).Object().GetComponent<A>();
  }
  SellFishArea& FishShop() const { return AreaAt<SellFishArea>("FishShop/SellFishCollider"); }
  SellInsectArea& InsectShop() const {
    return AreaAt<SellInsectArea>("InsectShop/SellInsectCollider");
  }
  LadderArea& Ladder() const { return AreaAt<LadderArea>("Ladder"); }
  BoatArea& Boat() const { return AreaAt<BoatArea>("Boat/BoatCollider"); }
  void SetPond(const char* name, int fish) {
    auto& pond = AreaAt<FishPondArea>(name);
    pond.fishCount = fish;
    pond.resAmount = fish;
  }
  void SetField(int insects) {
    auto& field = AreaAt<GrasslandArea>("Field");
    field.insectCount = insects;
    field.resAmount = insects;
  }
  void EmptyEveryStock() {
    for (const char* pond : {"PondNear", "PondFar", "PondHigh"}) SetPond(pond, 0);
    SetField(0);
  }
  void StandAt(pc::Vec3 at) { character_->GetTransform().SetPosition(at); }
  void Carry(float fish, float insects = 0.0f) {
    character_->backPack->backPackData->SetFishAmount(fish);
    character_->backPack->backPackData->SetInsectAmount(insects);
  }
  void Coins(int32_t n) { character_->characterData->SetCoin(n); }
  void GiveNet() { character_->isHasInsectNet = true; }
  static void SendFreePassage() { Send(MsgRegisterName::GoNextIslandFree); }
  const char* GoalName() const {
    const pc::Transform* goal = arrow_->CurrentGoal();
    return goal != nullptr ? goal->Object().Name().c_str() : "(none)";
  }

  pc::SceneObject* level_ = nullptr;
  Arrow* arrow_ = nullptr;
  pc::TurnTowardsPoint* turn_ = nullptr;
};

// --- what it points at

TEST_F(ArrowFreeGuideTest, PointsAtTheNextThingWorthDoing) {
  const struct {
    const char* what;
    void (*set)(ArrowFreeGuideTest&);
    const char* goal;
  } cases[] = {
      {"nothing carried: the nearest stock", [](ArrowFreeGuideTest&) {}, "PondNear"},
      {"a load of fish: the open fish shop", [](ArrowFreeGuideTest& t) { t.Carry(10); },
       "FishShop"},
      {"less than a load with fish left: fishing on", [](ArrowFreeGuideTest& t) { t.Carry(5); },
       "PondNear"},
      {"less than a load and no fish left: selling",
       [](ArrowFreeGuideTest& t) {
         t.Carry(5);
         for (const char* pond : {"PondNear", "PondFar", "PondHigh"}) t.SetPond(pond, 0);
       },
       "FishShop"},
      {"enough fish to open the locked fish shop",
       [](ArrowFreeGuideTest& t) {
         t.FishShop().areaLockState = AreaLockState::Locked;
         t.FishShop().unLockFishAmount = 12;
         t.Carry(12);
       },
       "FishShop"},
      {"too few to open it: fishing on",
       [](ArrowFreeGuideTest& t) {
         t.FishShop().areaLockState = AreaLockState::Locked;
         t.FishShop().unLockFishAmount = 12;
         t.Carry(11);
       },
       "PondNear"},
      {"insects without the net count for nothing", [](ArrowFreeGuideTest& t) { t.Carry(0, 20); },
       "PondNear"},
      {"insects with the net: the insect shop",
       [](ArrowFreeGuideTest& t) {
         t.GiveNet();
         t.Carry(0, 10);
       },
       "InsectShop"},
      {"with the net a grassland is a stock too",
       [](ArrowFreeGuideTest& t) {
         t.GiveNet();
         t.SetPond("PondNear", 0);
       },
       "Field"},
      {"a chest shown comes first",
       [](ArrowFreeGuideTest& t) {
         t.Goal("Chest").Object().SetActive(true);
         t.Carry(10);
       },
       "Chest"},
      {"coins for the ladder", [](ArrowFreeGuideTest& t) { t.Coins(100); }, "Ladder"},
      {"coins for the boat once the ladder is open",
       [](ArrowFreeGuideTest& t) {
         t.Ladder().areaLockState = AreaLockState::UnLock;
         t.Coins(500);
       },
       "Boat"},
      {"an open boat waits while fish are left",
       [](ArrowFreeGuideTest& t) { t.Boat().areaLockState = AreaLockState::UnLock; }, "PondNear"},
      {"the island done: the open boat",
       [](ArrowFreeGuideTest& t) {
         t.EmptyEveryStock();
         t.Boat().areaLockState = AreaLockState::UnLock;
       },
       "Boat"},
      {"the island done: the free boat",
       [](ArrowFreeGuideTest& t) {
         t.EmptyEveryStock();
         SendFreePassage();
         ASSERT_TRUE(t.Boat().IsFree());
       },
       "Boat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run();
    c.set(*this);
    Frames(1);
    EXPECT_STREQ(GoalName(), c.goal);
    EXPECT_TRUE(arrow_->GuidesFreely());
    EXPECT_TRUE(arrow_->ArrowsShown());
    EndRun();
  }
}

// The pond on the plateau is the nearest, but counts only once its ladder is open.
TEST_F(ArrowFreeGuideTest, PlateauStockCountsOnlyUpAnOpenLadder) {
  const struct {
    const char* what;
    bool ladderOpen;
    int32_t coins;
    const char* goal;
  } cases[] = {
      {"locked ladder, purse short: the plateau is out of reach", false, 99, "Boat"},
      {"locked ladder the purse pays: the ladder", false, 100, "Ladder"},
      {"open ladder: the plateau pond", true, 0, "PondHigh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run();
    SetPond("PondNear", 0);
    SetPond("PondFar", 0);
    if (c.ladderOpen) Ladder().areaLockState = AreaLockState::UnLock;
    Coins(c.coins);
    Frames(1);
    EXPECT_STREQ(GoalName(), c.goal);
    EndRun();
  }
  // Standing on the plateau, its pond is in reach whatever the ladder.
  Run();
  StandAt({0, 4, -4});
  Frames(1);
  EXPECT_STREQ(GoalName(), "PondHigh");
}

// Once sent to sell, the arrow stays on the shop until the last fish has gone, though the
// load is under ten again after the first sale.
TEST_F(ArrowFreeGuideTest, StaysOnTheShopUntilEverythingCarriedIsSold) {
  Run();
  Carry(10);
  Frames(1);
  ASSERT_STREQ(GoalName(), "FishShop");
  Carry(3);
  Frames(2);
  EXPECT_STREQ(GoalName(), "FishShop");
  Carry(0);
  Frames(1);
  EXPECT_STREQ(GoalName(), "PondNear");
}

// Two as near: the first in scene order.
TEST_F(ArrowFreeGuideTest, OfTwoStocksAsNearTheFirstInSceneOrderIsTaken) {
  Run();
  Goal("PondFar").SetPosition({0, 0, -15});  // 15 units, as PondNear
  Frames(1);
  EXPECT_STREQ(GoalName(), "PondNear");
  Goal("PondFar").SetSiblingIndex(0);
  Frames(1);
  EXPECT_STREQ(GoalName(), "PondFar");
}

// --- where it sits

TEST_F(ArrowFreeGuideTest, FollowsAboveTheHeadAndParksAboveAGoalWithoutArrowPos) {
  Run();
  pc::Transform& arrow = arrow_->GetTransform();
  pc::Transform& pond = Goal("PondNear");  // 15 units away
  EXPECT_EQ(arrow.Parent(), &character_->GetTransform());
  EXPECT_EQ(arrow.LocalPosition(), pc::Vec3(0, Arrow::kAboveHead, 0));
  EXPECT_TRUE(turn_->Enabled());
  EXPECT_EQ(turn_->Point(), pond.Position());
  EXPECT_FALSE(arrow_->IsParked());

  StandAt({0, 0, 9});  // 6 units
  Frames(1);
  EXPECT_EQ(arrow.Parent(), &pond);
  EXPECT_NEAR(glm::distance(arrow.Position(), pond.Position() + pc::Vec3(0, Arrow::kSeatHeight, 0)), 0.0f, 1e-4f);
  EXPECT_LT(arrow.Forward().y, -0.5f) << "points down at the goal";
  EXPECT_FALSE(turn_->Enabled());
  EXPECT_TRUE(arrow_->IsParked());

  // A load caught here: the arrow leaves the pond for the shop, 22 units away.
  Carry(10);
  Frames(1);
  EXPECT_EQ(arrow.Parent(), &character_->GetTransform());
  EXPECT_EQ(turn_->Point(), Goal("FishShop").Position());

  // A new goal as near as the old one: it moves over to sit on the new one. Between the pond
  // and the grassland, 7.5 units from each, the pond comes first in scene order.
  Carry(0);
  GiveNet();
  StandAt({-7.5f, 0, 15});
  Frames(1);
  ASSERT_EQ(arrow.Parent(), &pond);
  SetPond("PondNear", 0);
  Frames(1);
  EXPECT_EQ(arrow.Parent(), &Goal("Field"));
  EXPECT_TRUE(arrow_->IsParked());
}

TEST_F(ArrowFreeGuideTest, InsectShopOpeningDoesNotPutTheFreeGuideAway) {
  Run();
  InsectShop().areaLockState = AreaLockState::Locked;
  InsectShop().UnLocked();
  EXPECT_FALSE(arrow_->ArrowsShown());
  Frames(1);
  EXPECT_TRUE(arrow_->ArrowsShown());
  EXPECT_STREQ(GoalName(), "PondNear");
}

// Nothing caught or carried, nothing to pay, no boat: the arrow is put away above the head,
// silently, and a chest's "UnlockArea" means nothing to it.
TEST_F(ArrowFreeGuideTest, WithNothingWorthDoingItParksOutOfSightAndSaysNothing) {
  Run(/*withBoat=*/false);
  StandAt({0, 0, 12});
  Frames(1);
  ASSERT_TRUE(arrow_->IsParked());  // on the pond, 3 units away
  pc::LogCapture log;
  EmptyEveryStock();
  Frames(3);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::UnlockArea, Msg::MsgArgs::Of(0));
  Frames(3);
  EXPECT_EQ(arrow_->CurrentGoal(), nullptr);
  EXPECT_TRUE(arrow_->IsParked());
  EXPECT_FALSE(arrow_->ArrowsShown());
  EXPECT_TRUE(arrow_->Object().ActiveSelf());
  EXPECT_EQ(arrow_->GetTransform().Parent(), &character_->GetTransform());
  EXPECT_FALSE(turn_->Enabled());
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  // Something worth doing again: back in sight.
  Carry(4);
  Frames(1);
  EXPECT_STREQ(GoalName(), "FishShop");
  EXPECT_TRUE(arrow_->ArrowsShown());
  EndRun(/*quit=*/true);
  EXPECT_FALSE(OpenSave()->HasKey("ArrowGoalIndex"));
}

// The boat puts the arrow away for the trip while it sits on a goal of the island left
// behind; the next island, built before the old one goes, takes it back and switches it on.
TEST_F(ArrowFreeGuideTest, ArrowSittingOnTheOldIslandLivesThroughTheTrip) {
  Run();
  StandAt({0, 0, 12});
  Frames(1);
  ASSERT_EQ(arrow_->GetTransform().Parent(), &Goal("PondNear"));
  arrow_->Object().SetActive(false);  // as the boat does on departure
  pc::SceneObject* old = level_;
  world_->Destroy(*old);
  StandAt({0, 0, 0});
  level_ = BuildIsland("Level3");
  Frames(1);
  pc::Ref<Arrow> arrow(arrow_);
  ASSERT_TRUE(arrow);
  EXPECT_TRUE(arrow->Object().ActiveSelf());
  EXPECT_EQ(arrow->GetTransform().Parent(), &character_->GetTransform());
  EXPECT_EQ(arrow->CurrentGoal(), &Goal("PondNear"));
  EXPECT_TRUE(arrow->ArrowsShown());
}

// --- on the game's islands

class ArrowFreeGuideInGameTest : public pctest::GameFixture {
 protected:
  Arrow& TheArrow() {
    auto* arrow = dynamic_cast<Arrow*>(Mgr::GameMgr::Instance()->arrow.Get());
    if (arrow == nullptr) throw std::runtime_error("no guide arrow started");
    return *arrow;
  }
  std::string GoalPath() {
    const pc::Transform* goal = TheArrow().CurrentGoal();
    return goal != nullptr ? goal->Object().Path() : "(none)";
  }
  static bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
  }
};

TEST_F(ArrowFreeGuideInGameTest, EveryLaterIslandHasTheArrowPointingFromArrival) {
  for (int index = 1; index <= 4; ++index) {
    SCOPED_TRACE(index);
    OpenSave()->SetInt("CurrentLevelIndex", index);
    AsReturningPlayer();
    StartGame();
    RunFor(0.2);
    const std::string island = "Levels/Level" + std::to_string(index) + "/Areas/";
    EXPECT_TRUE(TheArrow().Object().ActiveInHierarchy());
    EXPECT_TRUE(TheArrow().GuidesFreely());
    EXPECT_TRUE(TheArrow().ArrowsShown());
    EXPECT_TRUE(StartsWith(GoalPath(), island)) << GoalPath();
    QuitGame();
  }
}

// The trip as the black panel ends it: the arrow, put away by the boat while it sat on a pond
// of the second island, points on the third from the moment it is built.
TEST_F(ArrowFreeGuideInGameTest, TripToTheNextIslandSwitchesTheArrowOnThere) {
  OpenSave()->SetInt("CurrentLevelIndex", 1);
  AsReturningPlayer();
  StartGame();
  RunFor(0.2);
  pc::Transform* pond = TheArrow().CurrentGoal();
  ASSERT_NE(pond, nullptr);
  World().FindWithTag("Player")->GetTransform().SetPosition(pond->Position() + pc::Vec3(0, 0, -3));
  RunFor(0.2);
  ASSERT_TRUE(TheArrow().IsParked());
  ASSERT_NE(TheArrow().GetTransform().Parent(), &World().FindWithTag("Player")->GetTransform());

  TheArrow().Object().SetActive(false);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::GoNextIsland);
  RunFor(0.2);
  ASSERT_EQ(Mgr::LevelsMgr::Instance()->currentLevelGo->Name(), "Level2");
  EXPECT_EQ(World().FindByPath("Levels/Level1"), nullptr);
  EXPECT_TRUE(TheArrow().Object().ActiveInHierarchy());
  EXPECT_TRUE(TheArrow().ArrowsShown());
  EXPECT_TRUE(StartsWith(GoalPath(), "Levels/Level2/Areas/")) << GoalPath();
}

}  // namespace
