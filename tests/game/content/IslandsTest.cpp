// The islands as the content lays them out: the guided first island's goals, which areas each
// island restores, the names that key the save, the ground the areas take, each island built by
// the level manager from the saved index, the ladders up the terraces and the way round from the
// last island back to the second.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/CoinPriceArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/LadderExitArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/areas/UpgradeArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/LevelsMgr.h"
#include "game/messaging/MsgDispatcher.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameFixture.h"

namespace {

using namespace Pebblecove::GameLogic;
using Pebblecove::GameLogic::Level::LevelBase;

// The follow camera sits this far above and behind the character.
constexpr float kFollowUp = 24.0f;
constexpr float kFollowBack = 19.0f;

class IslandsTest : public pctest::GameFixture {
 protected:
  pc::SceneObject* Level(const std::string& name) { return World().FindByPath("Levels/" + name); }
  LevelBase* BaseOf(pc::SceneObject* level) {
    return level != nullptr ? level->GetComponent<LevelBase>() : nullptr;
  }
  // A copy of an island template, for looking at islands other than the one being played.
  pc::SceneObject* Copy(const std::string& name) {
    const auto tmpl = World().Content()->LoadTemplate("Levels/" + name);
    EXPECT_NE(tmpl, nullptr) << name;
    return tmpl != nullptr ? World().Instantiate(*tmpl) : nullptr;
  }
  static std::vector<AreaBase*> AreasOf(pc::SceneObject& level) {
    return level.GetComponentsInChildren<AreaBase>(true);
  }
  // The object whose name keys an area's saved state: its own for ponds, grasslands and
  // ladders, its parent's for the others.
  static const pc::SceneObject& KeyObject(const AreaBase& area) {
    const bool own = dynamic_cast<const FishPondArea*>(&area) != nullptr ||
                     dynamic_cast<const GrasslandArea*>(&area) != nullptr ||
                     dynamic_cast<const LadderArea*>(&area) != nullptr;
    return own ? area.Object() : *area.Object().Parent();
  }
  // The ground a trigger box takes, as (x0, z0) - (x1, z1), and its height range.
  struct Box {
    pc::Vec3 low;
    pc::Vec3 high;
  };
  static Box BoxOf(const pc::SceneObject& object) {
    const auto* box = object.GetComponent<pc::BoxCollider>();
    const pc::Vec3 at = object.GetTransform().Position() + box->Center();
    const pc::Vec3 half = box->Size() * object.GetTransform().LossyScale() * 0.5f;
    return {at - half, at + half};
  }
  static bool Overlap(const Box& a, const Box& b) {
    return a.low.x < b.high.x && b.low.x < a.high.x && a.low.y < b.high.y && b.low.y < a.high.y &&
           a.low.z < b.high.z && b.low.z < a.high.z;
  }
};

TEST_F(IslandsTest, FreshSaveBuildsTheGuidedFirstIslandWithItsSevenGoals) {
  StartGame();
  LevelBase* base = BaseOf(Level("Level0"));
  ASSERT_NE(base, nullptr);
  const std::vector<std::string> expected = {"FishPond1",   "FishShop1", "InsectNet1", "Grassland1",
                                             "InsectShop1", "Ladder1",   "Boat1"};
  ASSERT_EQ(base->arrowArea.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    pc::Transform* goal = base->arrowArea[i].Get();
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->Object().Name(), expected[i]);
    // Only the first goal is there at the start; the guide reveals the others one by one.
    EXPECT_EQ(goal->Object().ActiveInHierarchy(), i == 0);
    pc::Transform* arrowPos = goal->Find("ArrowPos");
    pc::Transform* cameraPos = goal->Find("MoveCameraPos");
    ASSERT_TRUE(arrowPos && cameraPos);
    const pc::Vec3 toArrow = arrowPos->Position() - goal->Position();
    EXPECT_GE(toArrow.y, 3.0f);
    EXPECT_LE(toArrow.y, 4.5f);
    EXPECT_LT(std::hypot(toArrow.x, toArrow.z), 1.5f) << "the arrow parks above the goal";
    // The showcase camera keeps the follow camera's angle, looking at the goal from closer.
    const pc::Vec3 toCamera = cameraPos->Position() - goal->Position();
    EXPECT_NEAR(std::atan2(toCamera.y, -toCamera.z), std::atan2(kFollowUp, kFollowBack), 0.1f);
    EXPECT_GT(toCamera.y, 12.0f);
    EXPECT_LT(toCamera.y, kFollowUp);
    EXPECT_LT(std::abs(toCamera.x), 5.0f);
  }

  // Goals 1 and 4 are the shops, found through their areas, each with its chest.
  const struct {
    const char* collider;
    const char* chest;
    int coin;
    int reveals;
  } shops[] = {{"SellFishCollider", "ChestA1", 40, 2}, {"SellInsectCollider", "ChestB1", 80, 5}};
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(shops[s].chest);
    pc::Transform* goal = base->arrowArea[s == 0 ? 1 : 4].Get();
    pc::Transform* collider = goal->Find(shops[s].collider);
    ASSERT_NE(collider, nullptr);
    auto* shop = collider->Object().GetComponent<ShopArea>();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->chest);
    EXPECT_EQ(shop->chest->Name(), shops[s].chest);
    EXPECT_FALSE(shop->chest->ActiveSelf()) << "shown when the shop opens";
    EXPECT_TRUE(shop->chest->CompareTag("Chest"));
    auto* chest = shop->chest->GetComponent<Chest>();
    auto* box = shop->chest->GetComponent<pc::BoxCollider>();
    ASSERT_TRUE(chest && box && chest->money);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_EQ(chest->coin, shops[s].coin);
    EXPECT_EQ(chest->unlockIndex, shops[s].reveals);
    EXPECT_EQ(chest->money->ChildCount(), 5);
  }
  EXPECT_EQ(base->arrowArea[1]
                ->Find("SellFishCollider")
                ->Object()
                .GetComponent<SellFishArea>()
                ->unLockFishAmount,
            10);
  EXPECT_EQ(base->arrowArea[4]
                ->Find("SellInsectCollider")
                ->Object()
                .GetComponent<SellInsectArea>()
                ->unLockInsectAmount,
            10);

  // The upgrade area stands beside the fish shop from the start.
  pc::SceneObject* upgrade = World().FindByPath("Levels/Level0/Areas/Upgrade1");
  ASSERT_NE(upgrade, nullptr);
  EXPECT_TRUE(upgrade->ActiveInHierarchy());
  EXPECT_LT(glm::distance(upgrade->GetTransform().Position(), base->arrowArea[1]->Position()),
            8.0f);
  // The first goal is a short walk from where the character starts.
  const pc::Vec3 start = World().FindWithTag("Player")->GetTransform().Position();
  EXPECT_LT(glm::distance(start, base->arrowArea[0]->Position()), 12.0f);
}

// The goals come on in the island's order, each by what the guide watches for or is told.
TEST_F(IslandsTest, TheGuideRevealsTheFirstIslandGoalByGoal) {
  AsReturningPlayer();
  StartGame();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  ASSERT_TRUE(character && character->backPack && character->backPack->backPackData);
  auto shown = [&](const char* goal) {
    pc::SceneObject* object = World().FindByPath(std::string("Levels/Level0/Areas/") + goal);
    EXPECT_NE(object, nullptr) << goal;
    return object != nullptr && object->ActiveInHierarchy();
  };
  auto runFor = [&](double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) session_->Frame(kFrame);
  };
  auto tell = [](int goal) {
    Msg::MsgDispatcher::SendLogicMsg(nullptr, Msg::MsgRegisterName::UnlockArea,
                                     Msg::MsgArgs::Of(goal));
  };
  BackPackData& carried = *character->backPack->backPackData;

  EXPECT_TRUE(shown("FishPond1"));
  carried.SetFishAmount(9.0f);
  runFor(0.1);
  EXPECT_FALSE(shown("FishShop1"));
  carried.SetFishAmount(10.0f);  // enough to open the fish shop
  runFor(0.1);
  EXPECT_TRUE(shown("FishShop1"));
  EXPECT_FALSE(shown("InsectNet1"));
  tell(2);  // chest A
  EXPECT_TRUE(shown("InsectNet1"));
  EXPECT_FALSE(shown("Grassland1"));
  tell(3);  // the net bought
  EXPECT_TRUE(shown("Grassland1"));
  character->isHasInsectNet = true;
  carried.SetInsectAmount(10.0f);  // enough to open the insect shop
  runFor(0.1);
  EXPECT_TRUE(shown("InsectShop1"));
  EXPECT_FALSE(shown("Ladder1"));
  tell(5);  // chest B
  EXPECT_TRUE(shown("Ladder1"));
  EXPECT_FALSE(shown("Boat1"));
  runFor(1.1);
  EXPECT_TRUE(shown("Boat1"));
}

TEST_F(IslandsTest, EveryAreaThatKeepsStateIsRestoredByItsIsland) {
  StartGame();
  for (const char* name : {"Level0", "Level1", "Level2", "Level3", "Level4"}) {
    SCOPED_TRACE(name);
    pc::SceneObject* level = std::string(name) == "Level0" ? Level(name) : Copy(name);
    LevelBase* base = BaseOf(level);
    ASSERT_NE(base, nullptr);
    std::set<const AreaBase*> listed;
    for (const auto& area : base->areaBases) {
      ASSERT_TRUE(area) << "an empty entry";
      EXPECT_TRUE(listed.insert(area.Get()).second) << area->Object().Path() << " twice";
    }
    for (const AreaBase* area : AreasOf(*level)) {
      // The ladder's top keeps nothing: it only carries the character over the edge.
      if (dynamic_cast<const LadderExitArea*>(area) != nullptr) continue;
      EXPECT_TRUE(listed.count(area) == 1) << area->Object().Path() << " is not restored";
    }
    if (std::string(name) != "Level0") {
      EXPECT_TRUE(base->arrowArea.empty()) << "only the first island has a guide";
      World().Destroy(*level);
    }
  }
}

TEST_F(IslandsTest, NamesThatKeyTheSaveAreUniqueAcrossIslands) {
  StartGame();
  std::map<std::string, std::string> seen;  // key name -> island
  for (const char* name : {"Level0", "Level1", "Level2", "Level3", "Level4"}) {
    pc::SceneObject* level = Copy(name);
    ASSERT_NE(level, nullptr);
    std::vector<std::string> keys;
    for (const AreaBase* area : AreasOf(*level)) {
      // The ladder's top keeps nothing. Ponds and grasslands forget their counts on every trip,
      // yet a pond left half fished on one island must not show up on another either.
      if (dynamic_cast<const LadderExitArea*>(area)) continue;
      keys.push_back(KeyObject(*area).Name());
    }
    for (const Chest* chest : level->GetComponentsInChildren<Chest>(true)) {
      keys.push_back(chest->Object().Name());
    }
    for (const std::string& key : keys) {
      const auto [where, fresh] = seen.emplace(key, name);
      EXPECT_TRUE(fresh) << "\"" << key << "\" on " << name << " and on " << where->second;
    }
    World().Destroy(*level);
    World().Frame(kFrame);
  }
  EXPECT_GE(seen.size(), 50u) << "shops, upgrade areas, stand, ladders, boats, chests, ponds "
                                 "and grasslands of five islands";
}

// No island leaves a player stuck: what its ponds, grasslands and chests yield, less the catch
// its shops take to open, pays for its net, its ladders and its boat, sold at the shops' own
// prices.
TEST_F(IslandsTest, EveryIslandPaysForItsOwnWayOn) {
  StartGame();
  for (const char* name : {"Level0", "Level1", "Level2", "Level3", "Level4"}) {
    SCOPED_TRACE(name);
    pc::SceneObject* level = Copy(name);
    ASSERT_NE(level, nullptr);
    const auto fishShops = level->GetComponentsInChildren<SellFishArea>(true);
    const auto insectShops = level->GetComponentsInChildren<SellInsectArea>(true);
    ASSERT_EQ(fishShops.size(), 1u);
    ASSERT_EQ(insectShops.size(), 1u);
    const int fishPrice = fishShops[0]->fishPrice;
    const int insectPrice = insectShops[0]->insectPrice;
    // A coin an item on every island: prices small enough to drain within seconds.
    EXPECT_EQ(fishPrice, 1);
    EXPECT_EQ(insectPrice, 1);
    int fish = -fishShops[0]->unLockFishAmount;
    int insects = -insectShops[0]->unLockInsectAmount;
    for (const FishPondArea* pond : level->GetComponentsInChildren<FishPondArea>(true)) {
      fish += pond->fishCount;
    }
    for (const GrasslandArea* meadow : level->GetComponentsInChildren<GrasslandArea>(true)) {
      insects += meadow->insectCount;
    }
    int income = fish * fishPrice + insects * insectPrice;
    for (const Chest* chest : level->GetComponentsInChildren<Chest>(true)) income += chest->coin;
    int costs = 0;
    for (const CoinPriceArea* paid : level->GetComponentsInChildren<CoinPriceArea>(true)) {
      costs += paid->unlockCoin;
    }
    const auto boats = level->GetComponentsInChildren<BoatArea>(true);
    ASSERT_EQ(boats.size(), 1u);
    costs += boats[0]->unlockCoin;
    EXPECT_GT(fish, 0);
    EXPECT_GT(insects, 0);
    EXPECT_GT(costs, 0);
    EXPECT_GE(income, costs) << "yields " << income << " coins, asks " << costs;
    World().Destroy(*level);
    World().Frame(kFrame);
  }
}

TEST_F(IslandsTest, AreasKeepApartAndWithinTheShore) {
  StartGame();
  for (const char* name : {"Level0", "Level1", "Level2", "Level3", "Level4"}) {
    SCOPED_TRACE(name);
    pc::SceneObject* level = Copy(name);
    ASSERT_NE(level, nullptr);
    // The walls stand in a ring at the shore; the inner faces are a unit in from their middles.
    float shore = 1e9f;
    pc::Transform* walls = level->GetTransform().Find("Walls");
    ASSERT_NE(walls, nullptr);
    for (int i = 0; i < walls->ChildCount(); ++i) {
      const pc::Vec3 at = walls->GetChild(i)->Position() - level->GetTransform().Position();
      shore = std::min(shore, std::hypot(at.x, at.z) - 1.0f);
    }
    std::vector<std::pair<std::string, Box>> boxes;
    for (const AreaBase* area : AreasOf(*level)) {
      // The ladder's top reaches over the plateau's edge, above the ladder's own trigger.
      if (dynamic_cast<const LadderExitArea*>(area) != nullptr) continue;
      boxes.emplace_back(area->Object().Path(), BoxOf(area->Object()));
      EXPECT_TRUE(area->Object().CompareTag("Area")) << area->Object().Path();
      // Readable from the camera: a label shows the price or the count.
      EXPECT_FALSE(KeyObject(*area).GetComponentsInChildren<pc::TextLabel3D>(true).empty())
          << area->Object().Path();
    }
    for (const Chest* chest : level->GetComponentsInChildren<Chest>(true)) {
      boxes.emplace_back(chest->Object().Path(), BoxOf(chest->Object()));
    }
    const pc::Vec3 middle = level->GetTransform().Position();
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i].second;
      for (float x : {b.low.x, b.high.x}) {
        for (float z : {b.low.z, b.high.z}) {
          EXPECT_LT(std::hypot(x - middle.x, z - middle.z), shore) << boxes[i].first;
        }
      }
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_FALSE(Overlap(b, boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
      }
    }
    World().Destroy(*level);
    World().Frame(kFrame);
  }
}

TEST_F(IslandsTest, SecondIslandIsBuiltWithItsShopsPondsGrasslandAndBoat) {
  OpenSave()->SetInt("CurrentLevelIndex", 1);
  StartGame();
  ASSERT_NE(Mgr::LevelsMgr::Instance(), nullptr);
  ASSERT_NE(Level("Level1"), nullptr);
  EXPECT_EQ(Level("Level0"), nullptr);
  auto area = [&](const std::string& path) -> AreaBase* {
    pc::SceneObject* object = World().FindByPath("Levels/Level1/Areas/" + path);
    EXPECT_NE(object, nullptr) << path;
    if (object == nullptr) return nullptr;
    EXPECT_TRUE(object->ActiveInHierarchy()) << path << ": nothing hides on this island";
    return object->GetComponent<AreaBase>();
  };
  const struct {
    const char* path;
    int remaining;
  } expected[] = {
      {"FishShop2/SellFishCollider", 20},
      {"InsectShop2/SellInsectCollider", 20},
      {"FishPond3", 70},
      {"FishPond4", 70},
      {"FishPond5", 60},
      {"Grassland3", 60},
      {"Boat2/BoatCollider", 200},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.path);
    AreaBase* a = area(e.path);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Remaining(), e.remaining);
    EXPECT_EQ(a->areaLockState, AreaLockState::Locked);
  }
  EXPECT_NE(dynamic_cast<UpgradeArea*>(area("Upgrade2/UpgradeCollider")), nullptr);
  auto* boat = dynamic_cast<BoatArea*>(area("Boat2/BoatCollider"));
  ASSERT_NE(boat, nullptr);
  ASSERT_TRUE(boat->wharf);
  EXPECT_FALSE(boat->wharf->ActiveSelf()) << "the wharf shows once the boat is paid";

  // The island's ground holds the character up.
  for (int i = 0; i < 60; ++i) session_->Frame(kFrame);
  EXPECT_NEAR(World().FindWithTag("Player")->GetTransform().Position().y, 0.0f, 0.15f);
}

}  // namespace

namespace {

// What an island's area shows when the island is built: the fresh price or count from the
// template, or what the save kept of it.
struct RestoredArea {
  const char* path;  // under the island's "Areas"
  const char* key;   // the save key of its price or count; nullptr: fresh
  int saved;
  int remaining;
};

struct IslandCase {
  int index;
  std::vector<RestoredArea> areas;
};

void PrintTo(const IslandCase& island, std::ostream* os) { *os << "Level" << island.index; }

class IslandBuildTest : public IslandsTest, public testing::WithParamInterface<IslandCase> {};

// Every island the boats lead to is built from the saved index, holds the character up and
// brings back what the save kept of its areas.
TEST_P(IslandBuildTest, IsBuiltFromTheSavedIndexWithItsAreasRestored) {
  const IslandCase& island = GetParam();
  const std::string name = "Level" + std::to_string(island.index);
  {
    auto save = OpenSave();
    save->SetInt("CurrentLevelIndex", island.index);
    save->SetBool("IsFirstEnterGame", true);
    for (const RestoredArea& a : island.areas) {
      if (a.key != nullptr) save->SetInt(a.key, a.saved);
    }
  }
  StartGame();
  ASSERT_NE(Level(name), nullptr);
  ASSERT_EQ(World().Find("Levels")->Children().size(), 1u);
  for (const RestoredArea& a : island.areas) {
    SCOPED_TRACE(a.path);
    pc::SceneObject* object = World().FindByPath("Levels/" + name + "/Areas/" + a.path);
    ASSERT_NE(object, nullptr);
    auto* area = object->GetComponent<AreaBase>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Remaining(), a.remaining);
    // Past the guided first island nothing waits hidden.
    if (island.index > 0) {
      EXPECT_TRUE(object->ActiveInHierarchy());
    }
  }
  for (int i = 0; i < 90; ++i) session_->Frame(kFrame);
  EXPECT_NEAR(World().FindWithTag("Player")->GetTransform().Position().y, 0.0f, 0.15f)
      << "the island's ground holds the character";
}

INSTANTIATE_TEST_SUITE_P(
    Islands, IslandBuildTest,
    testing::Values(
        IslandCase{0,
                   {{"FishPond1", "FishPond1", 33, 33},
                    {"FishPond2", nullptr, 0, 40},
                    {"FishShop1/SellFishCollider", nullptr, 0, 10},
                    {"Boat1/BoatCollider", "Boat1unlockCoin", 70, 70}}},
        IslandCase{1,
                   {{"FishPond5", nullptr, 0, 60},
                    {"Grassland3", "Grassland3", 20, 20},
                    {"InsectShop2/SellInsectCollider", "InsectShop2unLockInsectAmount", 6, 6},
                    {"Boat2/BoatCollider", nullptr, 0, 200}}},
        IslandCase{2,
                   {{"FishPond6", nullptr, 0, 60},
                    {"Grassland4", nullptr, 0, 70},
                    {"Grassland5", "Grassland5", 41, 41},
                    {"Grassland6", nullptr, 0, 70},
                    {"FishShop3/SellFishCollider", nullptr, 0, 25},
                    {"InsectShop3/SellInsectCollider", "InsectShop3unLockInsectAmount", 7, 7},
                    {"Boat3/BoatCollider", nullptr, 0, 200}}},
        IslandCase{3,
                   {{"FishShop4/SellFishCollider", nullptr, 0, 20},
                    {"InsectShop4/SellInsectCollider", nullptr, 0, 20},
                    {"Grassland7", nullptr, 0, 70},
                    {"Grassland8", "Grassland8", 55, 55},
                    {"Ladder3", nullptr, 0, 30},
                    {"Ladder4", "Ladder4unlockCoin", 15, 15},
                    {"FishPond7", nullptr, 0, 70},
                    {"FishPond8", "FishPond8", 64, 64},
                    {"Boat4/BoatCollider", "Boat4unlockCoin", 120, 120}}},
        IslandCase{4,
                   {{"FishShop5/SellFishCollider", "FishShop5unLockFishAmount", 12, 12},
                    {"InsectShop5/SellInsectCollider", nullptr, 0, 25},
                    {"FishPond9", nullptr, 0, 70},
                    {"FishPond10", nullptr, 0, 70},
                    {"Grassland9", nullptr, 0, 60},
                    {"Grassland10", "Grassland10", 55, 55},
                    {"Ladder5", nullptr, 0, 50},
                    {"Ladder6", "Ladder6unlockCoin", 25, 25},
                    {"Boat5/BoatCollider", nullptr, 0, 200}}}),
    [](const testing::TestParamInfo<IslandCase>& instance) {
      return "Level" + std::to_string(instance.param.index);
    });

// The paid ladders of the terraced islands, each up to its own plateau; on lighthouse point
// each brings out the chest on its plateau.
TEST_F(IslandsTest, EachOpenLadderLeadsUpOntoItsOwnPlateau) {
  const struct {
    int island;
    const char* ladder;
    const char* plateau;
    const char* chest;  // shown once the ladder is paid, or nullptr
  } cases[] = {
      {3, "Ladder3", "Plateau1", nullptr},
      {3, "Ladder4", "Plateau2", nullptr},
      {4, "Ladder5", "Plateau1", "ChestC5"},
      {4, "Ladder6", "Plateau2", "ChestD5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ladder);
    const std::string level = "Levels/Level" + std::to_string(c.island) + "/";
    {
      auto save = OpenSave();
      save->SetInt("CurrentLevelIndex", c.island);
      save->SetBool("IsFirstEnterGame", true);
      save->SetBool(c.ladder, true);
    }
    StartGame();
    pc::SceneObject* ladderObject = World().FindByPath(level + "Areas/" + c.ladder);
    pc::SceneObject* cliff = World().FindByPath(level + c.plateau + "/Cliff");
    ASSERT_TRUE(ladderObject && cliff);
    auto* ladder = ladderObject->GetComponent<LadderArea>();
    ASSERT_NE(ladder, nullptr);
    EXPECT_EQ(ladder->areaLockState, AreaLockState::UnLock);
    const pc::Vec3 middle = cliff->GetTransform().Position();
    const pc::Vec3 half = cliff->GetTransform().LossyScale() * 0.5f;
    const pc::Vec3 foot = ladderObject->GetTransform().Position();
    EXPECT_LT(foot.z, middle.z - half.z) << "the ladder stands in front of the south face";
    if (c.chest != nullptr) {
      ASSERT_TRUE(ladder->chest);
      EXPECT_EQ(ladder->chest->Name(), c.chest);
      EXPECT_TRUE(ladder->chest->ActiveSelf()) << "an open ladder shows its chest";
      const pc::Vec3 at = ladder->chest->GetTransform().Position();
      EXPECT_NEAR(at.y, middle.y + half.y, 0.01f) << "the chest stands on the plateau";
      EXPECT_LT(std::abs(at.x - middle.x), half.x);
      EXPECT_LT(std::abs(at.z - middle.z), half.z);
    }

    pc::SceneObject* player = World().FindWithTag("Player");
    player->GetTransform().SetPosition(foot);
    for (int i = 0; i < 6 * 60; ++i) session_->Frame(kFrame);
    const pc::Vec3 at = player->GetTransform().Position();
    EXPECT_NEAR(at.y, middle.y + half.y, 0.15f) << "stands on the top";
    EXPECT_GT(at.z, middle.z - half.z + 0.4f) << "past the edge";
    EXPECT_LT(at.z, middle.z + half.z);
    EXPECT_LT(std::abs(at.x - middle.x), half.x);
    QuitGame();
  }
  // The other ladder of each island stays locked: its chest waits.
  OpenSave()->SetInt("CurrentLevelIndex", 4);
  {
    auto save = OpenSave();
    save->DeleteKey("Ladder6");
  }
  StartGame();
  auto* locked = World().FindByPath("Levels/Level4/Areas/Ladder6")->GetComponent<LadderArea>();
  ASSERT_TRUE(locked && locked->chest);
  EXPECT_EQ(locked->areaLockState, AreaLockState::Locked);
  EXPECT_FALSE(locked->chest->ActiveSelf());
}

// After the last island the boat leads back round to the second, whose shops stay open.
TEST_F(IslandsTest, TheTripFromTheLastIslandLeadsBackToTheSecondWithItsShopsOpen) {
  {
    auto save = OpenSave();
    save->SetInt("CurrentLevelIndex", 4);
    save->SetBool("IsFirstEnterGame", true);
    // Opened on the first visit to the second island.
    save->SetBool("FishShop2", true);
    save->SetBool("InsectShop2", true);
  }
  StartGame();
  ASSERT_NE(Level("Level4"), nullptr);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, Msg::MsgRegisterName::GoNextIsland);
  session_->Frame(kFrame);
  ASSERT_NE(Mgr::LevelsMgr::Instance(), nullptr);
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelIndex, 1);
  ASSERT_EQ(World().Find("Levels")->Children().size(), 1u);
  ASSERT_NE(Level("Level1"), nullptr);
  for (const char* shop : {"FishShop2/SellFishCollider", "InsectShop2/SellInsectCollider"}) {
    SCOPED_TRACE(shop);
    pc::SceneObject* object = World().FindByPath(std::string("Levels/Level1/Areas/") + shop);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<AreaBase>()->areaLockState, AreaLockState::UnLock);
    EXPECT_FALSE(object->Parent()->GetTransform().Find("LockCir")->Object().ActiveSelf());
  }
  // The ponds and the boat start over.
  auto* pond = World().FindByPath("Levels/Level1/Areas/FishPond3")->GetComponent<AreaBase>();
  EXPECT_EQ(pond->Remaining(), 70);
  auto* boat =
      World().FindByPath("Levels/Level1/Areas/Boat2/BoatCollider")->GetComponent<AreaBase>();
  EXPECT_EQ(boat->Remaining(), 200);
  for (int i = 0; i < 60; ++i) session_->Frame(kFrame);
  EXPECT_NEAR(World().FindWithTag("Player")->GetTransform().Position().y, 0.0f, 0.15f);
  QuitGame();
  EXPECT_EQ(OpenSave()->GetInt("CurrentLevelIndex"), 1);
}

}  // namespace

namespace {

// Round the islands in one run, with no quit between: what was opened on the second island
// is still open on coming back, while its ponds are full again.
TEST_F(IslandsTest, ComingBackInTheSameRunFindsWhatWasOpenedStillOpen) {
  {
    auto save = OpenSave();
    save->SetInt("CurrentLevelIndex", 1);
    save->SetBool("IsFirstEnterGame", true);
  }
  StartGame();
  auto areaAt = [&](const std::string& path) {
    pc::SceneObject* object = World().FindByPath("Levels/" + path);
    EXPECT_NE(object, nullptr) << path;
    return object != nullptr ? object->GetComponent<AreaBase>() : nullptr;
  };
  auto sail = [&] {
    Msg::MsgDispatcher::SendLogicMsg(nullptr, Msg::MsgRegisterName::GoNextIsland);
    session_->Frame(kFrame);
  };
  auto* shop = dynamic_cast<SellFishArea*>(areaAt("Level1/Areas/FishShop2/SellFishCollider"));
  ASSERT_NE(shop, nullptr);
  shop->UnLocked();
  auto* pond = dynamic_cast<FishPondArea*>(areaAt("Level1/Areas/FishPond3"));
  ASSERT_NE(pond, nullptr);
  pond->fishCount = 12;
  sail();  // to the third island
  sail();  // the fourth
  sail();  // the fifth
  ASSERT_NE(Level("Level4"), nullptr);
  sail();  // round to the second island
  ASSERT_NE(Level("Level1"), nullptr);
  EXPECT_EQ(areaAt("Level1/Areas/FishShop2/SellFishCollider")->areaLockState,
            AreaLockState::UnLock);
  EXPECT_EQ(areaAt("Level1/Areas/FishPond3")->Remaining(), 70) << "ponds are full again";
  EXPECT_EQ(areaAt("Level1/Areas/InsectShop2/SellInsectCollider")->areaLockState,
            AreaLockState::Locked)
      << "only what was opened";
}

}  // namespace
