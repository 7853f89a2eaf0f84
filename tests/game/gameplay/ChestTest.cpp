// The chest: its payout and timeline, touching it through the physics, and what survives a
// quit, on a bare chest and on a tiny first island restarted halfway through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/motion/TurnTowardsPoint.h"
#include "engine/physics/BoxCollider.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "support/AreaWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::Arrow;
using Pebblecove::GameLogic::Chest;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::Level::LevelBase;

// A chest object named `name` with `coins` coin children under "Money"; shown or hidden.
// `money` is the path of its "Money" child from the template's root.
nlohmann::json ChestJson(const std::string& name, int coin, int coins, int unlockIndex,
                         bool active = true, pc::Vec3 at = {0, 1, -20},
                         const std::string& moneyPath = "Money") {
  nlohmann::json money = nlohmann::json::array();
  for (int i = 0; i < coins; ++i) {
    money.push_back(
        {{"name", "Coin" + std::to_string(i)}, {"transform", {{"position", {0.3 * i, 0.5, 0}}}}});
  }
  return {
      {"name", name},
      {"tag", "Chest"},
      {"active", active},
      {"transform", {{"position", {at.x, at.y, at.z}}}},
      {"components",
       {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1.5, 1.5, 1.5}}},
        {{"type", "Chest"}, {"coin", coin}, {"money", moneyPath}, {"unlockIndex", unlockIndex}}}},
      {"children", {{{"name", "Money"}, {"children", money}}}}};
}

class ChestTest : public pctest::AreaWorldTest {
 protected:
  // A character with a coin point, and one chest beside it.
  Chest& Run(int coin, int coins, int unlockIndex = 2, pctest::CharacterOptions options = {}) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowCoin);
    spy_->Listen(MsgRegisterName::UnlockArea);
    MakeCharacter(options);
    AddCoinPoint();
    chest_ = Build("ChestFixture", ChestJson("ChestA", coin, coins, unlockIndex));
    chest_->SetName("ChestA");
    Frames(1);
    spy_->deliveries.clear();
    return *chest_->GetComponent<Chest>();
  }
  void AddCoinPoint() {
    pc::SceneObject& point = world_->CreateObject("CoinPoint", &character_->Object());
    point.GetTransform().SetLocalPosition({0, 2.2f, 0});
    character_->coinPoint = &point.GetTransform();
  }
  int Coins() const { return character_->characterData->Coin(); }
  void SetCoins(int n) { character_->characterData->SetCoin(n); }
  // Seconds after `start` of every delivery of `name` over the next `seconds`.
  std::vector<double> TimesOf(std::string_view name, double start, double seconds) {
    std::vector<double> times;
    int seen = spy_->Count(name);
    const double until = world_->Time() + seconds;
    while (world_->Time() + 1e-9 < until) {
      world_->Frame(kFrame);
      for (int now = spy_->Count(name); seen < now; ++seen) times.push_back(world_->Time() - start);
    }
    return times;
  }

  void EndRunWithoutQuit() {
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  pc::SceneObject* chest_ = nullptr;
};

// --- payout

TEST_F(ChestTest, EachCoinPaysItsShareOfTheChestAndTheRemainderIsDropped) {
  const struct {
    int coin;
    int coins;
    int share;
  } cases[] = {{100, 3, 33}, {10, 12, 0}, {100, 5, 20}, {7, 1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coin << " coins in " << c.coins);
    Chest& chest = Run(c.coin, c.coins, 4);
    SetCoins(5);
    chest.UnlockArea(character_);
    RunSeconds(c.coins * 0.2 + 0.8);
    std::vector<int> totals;
    for (int i = 1; i <= c.coins; ++i) totals.push_back(5 + i * c.share);
    EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), totals);
    EXPECT_EQ(Coins(), 5 + c.coins * c.share);
    EXPECT_EQ(spy_->Ints(MsgRegisterName::UnlockArea), std::vector<int>{4});
    EXPECT_EQ(chest.CoinsOwed(), 0);
    EXPECT_EQ(chest.money->ChildCount(), 0);
    for (int i = 0; i < c.coins; ++i) EXPECT_EQ(RootsNamed("Coin" + std::to_string(i)), 0);
    EXPECT_EQ(chest_->GetTransform().LocalScale(), pc::Vec3(0.0f));
    EXPECT_TRUE(chest_->ActiveSelf());  // the chest stays, shrunk to nothing
    EndRunWithoutQuit();
  }
}

TEST_F(ChestTest, ChestWithoutCoinsPaysNothingAndRevealsTheNextFrame) {
  Chest& chest = Run(50, 0, 3);
  SetCoins(8);
  chest.UnlockArea(character_);
  EXPECT_EQ(spy_->Count(MsgRegisterName::UnlockArea), 0);  // never within the call
  Frames(1);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::UnlockArea), std::vector<int>{3});
  RunSeconds(1.0);
  EXPECT_EQ(spy_->Count(MsgRegisterName::ShowCoin), 0);
  EXPECT_EQ(Coins(), 8);
  EXPECT_FALSE(chest.GetComponent<pc::BoxCollider>()->Enabled());
}

// Five coins: they leave at 0.2 .. 0.6 s and land half a second later; at 1.0 s the chest
// starts shrinking and reveals the next goal while the last coin is still in the air.
TEST_F(ChestTest, TimelineOfFiveCoins) {
  Chest& chest = Run(100, 5);
  const double start = world_->Time();
  chest.UnlockArea(character_);
  EXPECT_FALSE(chest.GetComponent<pc::BoxCollider>()->Enabled());  // at once
  std::vector<double> landings = TimesOf(MsgRegisterName::ShowCoin, start, 0.97);
  EXPECT_EQ(spy_->Count(MsgRegisterName::UnlockArea), 0);
  EXPECT_EQ(chest_->GetTransform().LocalScale(), pc::Vec3(1.0f));
  const std::vector<double> reveal = TimesOf(MsgRegisterName::UnlockArea, start, 0.06);
  ASSERT_EQ(reveal.size(), 1u);
  EXPECT_NEAR(reveal[0], 1.0, 2 * kFrame);
  EXPECT_EQ(chest.CoinsOwed(), 1);
  for (double t : TimesOf(MsgRegisterName::ShowCoin, start, 0.5)) landings.push_back(t);
  ASSERT_EQ(landings.size(), 5u);
  for (size_t i = 0; i < landings.size(); ++i) {
    EXPECT_NEAR(landings[i], 0.7 + 0.1 * static_cast<double>(i), 2 * kFrame) << "coin " << i;
  }
  EXPECT_EQ(chest_->GetTransform().LocalScale(), pc::Vec3(0.0f));  // shrunk by 1.5 s
}

// Each coin heads for where the coin point is when that coin sets off.
TEST_F(ChestTest, CoinsFlyToTheCoinPointOfTheMomentTheyLeave) {
  Chest& chest = Run(20, 2);
  pc::Ref<pc::SceneObject> first = &chest.money->GetChild(0)->Object();
  pc::Ref<pc::SceneObject> second = &chest.money->GetChild(1)->Object();
  chest.UnlockArea(character_);
  const pc::Vec3 before = character_->coinPoint->Position();
  RunSeconds(0.25);  // the first coin is off, the second not yet
  character_->GetTransform().SetPosition(character_->GetTransform().Position() + pc::Vec3(8, 0, 0));
  const pc::Vec3 after = character_->coinPoint->Position();
  pc::Vec3 firstLast{0.0f};
  pc::Vec3 secondLast{0.0f};
  for (int i = 0; i < 60; ++i) {
    if (first) firstLast = first->GetTransform().Position();
    if (second) secondLast = second->GetTransform().Position();
    Frames(1);
  }
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  // The last look is a frame before landing; the two points are 8 units apart.
  EXPECT_NEAR(glm::distance(firstLast, before), 0.0f, 0.05f);
  EXPECT_NEAR(glm::distance(secondLast, after), 0.0f, 0.05f);
  EXPECT_EQ(Coins(), 20);
}

// Through the physics: walking into the chest opens it; walking out and back does nothing.
TEST_F(ChestTest, TouchingOpensTheChestOnceOnly) {
  Chest& chest = Run(30, 3, 2, {.physics = true});
  EXPECT_FALSE(chest.IsOpened());
  character_->GetTransform().SetPosition({0, 0, -20});
  RunSeconds(0.1);
  EXPECT_TRUE(chest.IsOpened());
  RunSeconds(1.5);
  EXPECT_EQ(Coins(), 30);

  character_->GetTransform().SetPosition({0, 0, -30});
  RunSeconds(0.2);
  character_->GetTransform().SetPosition({0, 0, -20});
  RunSeconds(1.5);
  chest.UnlockArea(character_);  // even asked straight out
  RunSeconds(1.5);
  EXPECT_EQ(Coins(), 30);
  EXPECT_EQ(spy_->Count(MsgRegisterName::ShowCoin), 3);
  EXPECT_EQ(spy_->Count(MsgRegisterName::UnlockArea), 1);
}

TEST_F(ChestTest, ChestWithoutItsCoinHolderWarnsAndPaysNothing) {
  MakeWorld();
  spy_->Listen(MsgRegisterName::UnlockArea);
  MakeCharacter();
  nlohmann::json json = ChestJson("ChestB", 40, 2, 5);
  json["components"][1].erase("money");
  pc::LogCapture log;
  pc::SceneObject* object = Build("ChestFixture", json);
  object->SetName("ChestB");
  Frames(1);
  EXPECT_TRUE(
      log.Contains("Chest ChestB: no \"money\" holder of coins is set; the chest pays nothing"));
  object->GetComponent<Chest>()->UnlockArea(character_);
  RunSeconds(0.5);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::UnlockArea), std::vector<int>{5});
}

// --- quit

// Coins still owed at quit (waiting or in the air) are in the saved purse, whichever of the
// chest and the character writes first; the goal the chest reveals is on its way too.
class ChestQuitTest : public ChestTest, public testing::WithParamInterface<bool> {};

TEST_P(ChestQuitTest, CoinsOwedAtQuitAreCreditedBeforeThePurseIsSaved) {
  const bool chestFirst = GetParam();
  MakeWorld();
  spy_->Listen(MsgRegisterName::UnlockArea);
  if (chestFirst) chest_ = Build("ChestFixture", ChestJson("ChestA", 90, 3, 2));
  MakeCharacter();
  AddCoinPoint();
  if (!chestFirst) chest_ = Build("ChestFixture", ChestJson("ChestA", 90, 3, 2));
  chest_->SetName("ChestA");
  Frames(1);
  SetCoins(4);
  Chest& chest = *chest_->GetComponent<Chest>();
  chest.UnlockArea(character_);
  RunSeconds(0.75);  // one coin has landed, one flies, one waits
  ASSERT_EQ(Coins(), 34);
  ASSERT_EQ(chest.CoinsOwed(), 2);
  world_->RunQuitPass();
  EXPECT_EQ(save_->GetInt("Coin"), 94);
  EXPECT_EQ(save_->GetBool("ChestAIsOpened"), true);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::UnlockArea), std::vector<int>{2});
  EXPECT_EQ(chest.CoinsOwed(), 0);
  // The delayed calls that were still to come change nothing more.
  RunSeconds(1.5);
  EXPECT_EQ(Coins(), 94);
  EXPECT_EQ(spy_->Count(MsgRegisterName::UnlockArea), 1);
}

INSTANTIATE_TEST_SUITE_P(QuitOrder, ChestQuitTest, testing::Bool(), [](const auto& instance) {
  return instance.param ? "ChestFirst" : "PlayerFirst";
});

TEST_F(ChestTest, QuitSavesWhetherEachShownChestWasOpened) {
  Chest& chest = Run(10, 1);
  pc::SceneObject* other = Build("OtherFixture", ChestJson("ChestC", 10, 1, 3));
  other->SetName("ChestC");
  pc::SceneObject* hidden = Build("HiddenFixture", ChestJson("ChestD", 10, 1, 4, false));
  hidden->SetName("ChestD");
  // Opened in an earlier run and shown again in the last frame, before its start.
  save_->SetBool("ChestEIsOpened", true);
  pc::SceneObject* late = Build("LateFixture", ChestJson("ChestE", 10, 1, 5, false));
  late->SetName("ChestE");
  Frames(1);
  chest.UnlockArea(character_);
  RunSeconds(1.0);
  late->SetActive(true);
  world_->RunQuitPass();
  EXPECT_EQ(save_->GetBool("ChestAIsOpened"), true);
  EXPECT_EQ(save_->GetBool("ChestCIsOpened"), false);
  EXPECT_FALSE(save_->HasKey("ChestDIsOpened"));  // never shown: nothing to say
  EXPECT_EQ(save_->GetBool("ChestEIsOpened"), true);
}

// The island goes (the trip to the next one) while coins are owed: they are paid all the same.
TEST_F(ChestTest, CoinsOwedWhenTheChestIsDestroyedArePaid) {
  Chest& chest = Run(60, 3);
  chest.UnlockArea(character_);
  RunSeconds(0.45);
  ASSERT_EQ(chest.CoinsOwed(), 3);
  world_->Destroy(*chest_);
  Frames(1);
  EXPECT_EQ(Coins(), 60);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RootsNamed("Coin" + std::to_string(i)), 0);
  RunSeconds(1.0);
  EXPECT_EQ(Coins(), 60);
}

// Shown and touched within one step, before its own start: the coins are counted still.
TEST_F(ChestTest, ChestTouchedBeforeItStartedPaysInFull) {
  MakeWorld();
  MakeCharacter();
  AddCoinPoint();
  pc::SceneObject* object = Build("ChestFixture", ChestJson("ChestA", 40, 4, 2));
  object->GetComponent<Chest>()->UnlockArea(character_);
  RunSeconds(1.5);
  EXPECT_EQ(Coins(), 40);
}

// A chest the save says was opened stays shut to the character, even if shown.
TEST_F(ChestTest, ChestOpenedInAnEarlierRunNeverPaysAgain) {
  OpenSave()->SetBool("ChestAIsOpened", true);
  Chest& chest = Run(60, 3);
  EXPECT_TRUE(chest.IsOpened());
  EXPECT_FALSE(chest.GetComponent<pc::BoxCollider>()->Enabled());
  EXPECT_EQ(chest_->GetTransform().LocalScale(), pc::Vec3(0.0f));
  chest.UnlockArea(character_);
  RunSeconds(1.5);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(spy_->Count(MsgRegisterName::UnlockArea), 0);
}

// --- a tiny first island, quit and started again

enum class QuitWhen { ShopOpen, CoinsInFlight, ChestOpened };

struct RestartCase {
  QuitWhen when;
  const char* name;
  bool chestBack;
  int coinsSaved;
  // The island stands before the player, as in the game scene, and the arrow sits on the
  // fish shop at quit: the arrow, then the chest, write before the character does.
  bool islandFirst = false;
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class ChestRestartTest : public ChestTest, public testing::WithParamInterface<RestartCase> {
 protected:
  // Goal 0, the fish shop (price 2, its chest worth 30 reveals goal 2) and a hidden goal 2.
  static nlohmann::json IslandJson() {
    auto goal = [](const std::string& name, pc::Vec3 at, bool active, nlohmann::json extra) {
      nlohmann::json children = {
          {{"name", "ArrowPos"}, {"transform", {{"position", {0, 3, 0}}}}},
          {{"name", "MoveCameraPos"}, {"transform", {{"position", {0, 14, -9}}}}}};
      for (auto& child : extra) children.push_back(child);
      return nlohmann::json{{"name", name},
                            {"active", active},
                            {"transform", {{"position", {at.x, at.y, at.z}}}},
                            {"children", children}};
    };
    nlohmann::json shop = {
        {{"name", "SellFishCollider"},
         {"components",
          {{{"type", "SellFishArea"}, {"unLockFishAmount", 2}, {"chest", "FishShop/ChestA"}}}}},
        ChestJson("ChestA", 30, 3, 2, false, {4, 1, 0}, "FishShop/ChestA/Money"),
    };
    return {{"name", "Level0"},
            {"components",
             {{{"type", "LevelBase"},
               {"arrowArea", {"Goal0", "FishShop", "NetStand"}},
               {"areaBases", {"FishShop/SellFishCollider"}}}}},
            {"children",
             {goal("Goal0", {0, 0, 20}, true, nlohmann::json::array()),
              goal("FishShop", {20, 0, -20}, true, shop),
              goal("NetStand", {40, 0, 20}, false, nlohmann::json::array())}}};
  }

  void StartIsland(bool islandFirst = false) {
    OpenSave()->SetBool("IsFirstEnterGame", true);
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowCoin);
    if (islandFirst) level_ = Build("IslandFixture", IslandJson());
    MakeCharacter({.arrows = true});
    AddCoinPoint();
    pc::SceneObject& parent = character_->GetTransform().Find("ArrowParent")->Object();
    parent.SetActive(false);
    auto& turn = parent.AddComponent<pc::TurnTowardsPoint>();
    arrow_ = &parent.AddComponent<Arrow>();
    arrow_->toPosition = &turn;
    arrow_->characterCtr = character_;
    if (!islandFirst) level_ = Build("IslandFixture", IslandJson());
    level_->SetName("Level0");
    level_->GetComponent<LevelBase>()->OnStartLevel();
    Frames(1);
  }
  void QuitAndEnd() {
    world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  pc::SceneObject& Find(const char* path) const {
    return level_->GetTransform().Find(path)->Object();
  }
  Chest& TheChest() const { return *Find("FishShop/ChestA").GetComponent<Chest>(); }
  void OpenTheShop() {
    SetPocketMode();
    character_->fishPocket->pocketData->SetAmount(2);
    auto* shop = Find("FishShop/SellFishCollider").GetComponent<SellFishArea>();
    pctest::AreaDriver& driver = Drive(*shop);
    driver.Enter();
    RunSeconds(0.3);
    driver.Exit();
    ASSERT_EQ(shop->areaLockState, AreaLockState::UnLock);
    ASSERT_TRUE(Find("FishShop/ChestA").ActiveSelf());
  }

  Arrow* arrow_ = nullptr;
  pc::SceneObject* level_ = nullptr;
};

// Quit after the shop opened, while the chest's coins fly, or after the chest was opened.
TEST_P(ChestRestartTest, NextRunShowsAnUnopenedChestAndPaysEachChestOnce) {
  const RestartCase& c = GetParam();
  StartIsland(c.islandFirst);
  OpenTheShop();
  if (c.when != QuitWhen::ShopOpen) {
    TheChest().UnlockArea(character_);
    RunSeconds(c.when == QuitWhen::CoinsInFlight ? 0.45 : 1.5);
  }
  if (c.islandFirst) {
    character_->GetTransform().SetPosition({20, 0, -15});  // 5 units from the shop
    Frames(1);
    ASSERT_EQ(arrow_->GetTransform().Parent(), level_->GetTransform().Find("FishShop/ArrowPos"));
  }
  QuitAndEnd();
  EXPECT_EQ(OpenSave()->GetInt("Coin").value_or(0), c.coinsSaved);

  StartIsland();
  EXPECT_EQ(Coins(), c.coinsSaved);
  EXPECT_EQ(Find("FishShop/ChestA").ActiveSelf(), c.chestBack);
  EXPECT_EQ(Find("NetStand").ActiveSelf(), !c.chestBack);
  // Opened or not, the chest pays once in all.
  Find("FishShop/ChestA").SetActive(true);
  Frames(1);
  TheChest().UnlockArea(character_);
  RunSeconds(1.5);
  EXPECT_EQ(Coins(), 30);
  EXPECT_TRUE(Find("NetStand").ActiveSelf());
  EXPECT_EQ(arrow_->CurrentGoal(), &Find("NetStand").GetTransform());
}

INSTANTIATE_TEST_SUITE_P(
    QuitMidway, ChestRestartTest,
    testing::Values(RestartCase{QuitWhen::ShopOpen, "ChestUntouched", true, 0},
                    RestartCase{QuitWhen::CoinsInFlight, "CoinsInFlight", false, 30},
                    RestartCase{QuitWhen::ChestOpened, "ChestOpened", false, 30},
                    RestartCase{QuitWhen::CoinsInFlight, "CoinsInFlightArrowOnAGoal", false, 30,
                                true}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
