// Quitting in the middle of the first island and starting again, on the real game and
// content, through real frames: the player is put in each place as a script's teleport puts
// it and stands there with the joystick released. The next run goes on from where the last
// one stopped, with the guide arrow at the goal it had reached and nothing paid twice.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/input/InputState.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIRect.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::Arrow;
using Pebblecove::GameLogic::BoatArea;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::Chest;
using Pebblecove::GameLogic::GrasslandArea;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::UI::CharacterDataPanel;

constexpr const char* kFishShop = "FishShop1/SellFishCollider";
constexpr const char* kChestA = "FishShop1/ChestA1";
constexpr const char* kNetStand = "InsectNet1/InsectNetCollider";
constexpr const char* kBoat = "Boat1/BoatCollider";
constexpr const char* kGoButton = "UIRootJoystick/GoNextLevelPanel(Clone)/Card/GoButton";
constexpr int kChestACoins = 40;

class FirstIslandRestartTest : public pctest::GameFixture {
 protected:
  // Starts a run and checks that the parts the tests drive are there.
  void Boot() {
    StartGame();
    ASSERT_NE(World().FindWithTag("Player"), nullptr);
    ASSERT_NE(Character().characterData, nullptr);
    ASSERT_NE(pc::Joystick::Find(World()), nullptr);
    // Standing still is what catches: nothing holds the stick in these runs.
    ASSERT_FALSE(Character().IsMove());
    ASSERT_NE(World().FindByPath("Levels/Level0"), nullptr);
  }

  pc::SceneObject& Object(const std::string& path) {
    pc::SceneObject* object = World().FindByPath("Levels/Level0/Areas/" + path);
    if (object == nullptr) throw std::runtime_error("no Levels/Level0/Areas/" + path);
    return *object;
  }
  bool Shown(const std::string& path) { return Object(path).ActiveInHierarchy(); }
  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }
  Arrow& TheArrow() {
    auto* arrow = dynamic_cast<Arrow*>(Mgr::GameMgr::Instance()->arrow.Get());
    if (arrow == nullptr) throw std::runtime_error("the first island has no guide arrow");
    return *arrow;
  }
  // The name of the goal the guide arrow points at now.
  std::string CurrentGoal() {
    const pc::Transform* goal = TheArrow().CurrentGoal();
    return goal != nullptr ? goal->Object().Name() : "none";
  }
  SellFishArea& FishShop() { return *Object(kFishShop).GetComponent<SellFishArea>(); }
  Chest& ChestA() { return *Object(kChestA).GetComponent<Chest>(); }
  CharacterDataPanel& StatusPanel() {
    return *dynamic_cast<CharacterDataPanel*>(
        Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
  }

  int Coins() { return Character().characterData->Coin(); }
  // The purse with the sale coins still in the air, which are the character's already.
  int CoinsOwned() { return Coins() + FishShop().fishPrice * StatusPanel().CoinsInFlight(); }
  float Fish() { return Character().backPack->backPackData->FishAmount(); }
  float Insects() { return Character().backPack->backPackData->InsectAmount(); }

  void TeleportTo(const std::string& path) {
    World().FindWithTag("Player")->GetTransform().SetPosition(
        Object(path).GetTransform().Position());
  }
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) session_->Frame(kFrame);
  }
  // Frames until `done` holds; false if it did not within `limit` seconds.
  bool RunUntil(const std::function<bool()>& done, double limit) {
    const double until = World().Time() + limit;
    while (!done()) {
      if (World().Time() > until) return false;
      session_->Frame(kFrame);
    }
    return true;
  }

  bool ArrowsShown() { return TheArrow().GetTransform().Find("Arrows")->Object().ActiveSelf(); }
  BoatArea& Boat() { return *Object(kBoat).GetComponent<BoatArea>(); }
  bool OfferShown() {
    pc::SceneObject* button = World().FindByPath(kGoButton);
    return button != nullptr && button->ActiveInHierarchy();
  }
  // A touch on that element of the screen, down and up.
  void Tap(const std::string& path) {
    pc::SceneObject* element = World().FindByPath(path);
    ASSERT_NE(element, nullptr) << path;
    const pc::Vec2 at = element->GetComponent<pc::UIRect>()->ScreenRectangle().Center();
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerDown(at));
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerUp(at));
    session_->Frame(kFrame);
  }
  const std::string& IslandName() { return Mgr::LevelsMgr::Instance()->currentLevelGo->Name(); }

  // --- the way through the island, as far as each case goes

  // Fishes in pond A until the backpack holds `fish`.
  void CatchFish(float fish) {
    TeleportTo("FishPond1");
    ASSERT_TRUE(RunUntil([&] { return Fish() >= fish; }, 60.0)) << "caught " << Fish();
  }
  // Stands in the fish shop until it is open and everything carried is sold.
  void OpenTheFishShop() {
    ASSERT_TRUE(RunUntil([&] { return Shown(kFishShop); }, 1.0)) << "the guide shows the shop";
    TeleportTo(kFishShop);
    ASSERT_TRUE(RunUntil(
        [&] { return FishShop().areaLockState == AreaLockState::UnLock && Fish() <= 0.0f; }, 30.0));
    ASSERT_TRUE(Shown(kChestA));
    ASSERT_FALSE(ChestA().IsOpened());
  }
  // Touches chest A and waits until it has paid and revealed the net stand.
  void OpenChestA() {
    TeleportTo(kChestA);
    ASSERT_TRUE(RunUntil([&] { return ChestA().IsOpened() && ChestA().CoinsOwed() == 0; }, 5.0));
    ASSERT_TRUE(RunUntil([&] { return Shown(kNetStand); }, 5.0));
  }
};

// Quit with the fish shop open and its chest untouched.
TEST_F(FirstIslandRestartTest, OpenFishShopComesBackWithItsChestToOpenAndTheArrowOnTheShop) {
  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_TRUE(Character().IsShowingCamera()) << "a fresh save opens with the camera flight";
  ASSERT_TRUE(RunUntil([&] { return !Character().IsShowingCamera(); }, 5.0));
  ASSERT_NO_FATAL_FAILURE(CatchFish(10.0f));
  ASSERT_NO_FATAL_FAILURE(OpenTheFishShop());
  ASSERT_EQ(CurrentGoal(), "FishShop1");
  const int owned = CoinsOwned();
  QuitGame();

  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_FALSE(Character().IsShowingCamera()) << "no opening flight on a later run";
  EXPECT_TRUE(Shown("FishShop1"));
  EXPECT_EQ(FishShop().areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(Coins(), owned);
  EXPECT_TRUE(Shown(kChestA));
  EXPECT_FALSE(ChestA().IsOpened());
  EXPECT_TRUE(ChestA().GetComponent<pc::BoxCollider>()->Enabled());
  EXPECT_FALSE(Shown("InsectNet1"));
  RunFor(0.5);
  EXPECT_FALSE(Character().IsShowingCamera());
  EXPECT_EQ(CurrentGoal(), "FishShop1") << "not back at the first pond";

  ASSERT_NO_FATAL_FAILURE(OpenChestA());
  EXPECT_EQ(Coins(), owned + kChestACoins);
  EXPECT_TRUE(Shown("InsectNet1"));
  EXPECT_EQ(CurrentGoal(), "InsectNet1");
  EXPECT_TRUE(Character().IsShowingCamera()) << "a goal revealed now is flown to";
}

// Quit the moment the net is bought, with sale coins still in the air.
TEST_F(FirstIslandRestartTest, BoughtNetStaysBoughtAndTheArrowWaitsAtGrasslandA) {
  AsReturningPlayer();
  ASSERT_NO_FATAL_FAILURE(Boot());
  ASSERT_NO_FATAL_FAILURE(CatchFish(20.0f));
  ASSERT_NO_FATAL_FAILURE(OpenTheFishShop());
  ASSERT_NO_FATAL_FAILURE(OpenChestA());
  TeleportTo(kNetStand);
  ASSERT_TRUE(RunUntil([&] { return Character().isHasInsectNet; }, 10.0));
  EXPECT_FALSE(Shown("InsectNet1"));
  ASSERT_EQ(CurrentGoal(), "Grassland1");
  EXPECT_GT(StatusPanel().CoinsInFlight(), 0) << "the quit comes while sale coins fly";
  const int owned = CoinsOwned();
  QuitGame();

  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_FALSE(Character().IsShowingCamera());
  EXPECT_TRUE(Character().isHasInsectNet);
  EXPECT_FALSE(Shown("InsectNet1")) << "the stand stays gone";
  EXPECT_FALSE(Shown(kChestA)) << "an opened chest is not offered again";
  EXPECT_EQ(Coins(), owned);
  EXPECT_TRUE(Shown("Grassland1"));
  EXPECT_EQ(CurrentGoal(), "Grassland1");

  auto& grassland = *Object("Grassland1").GetComponent<GrasslandArea>();
  const int before = grassland.insectCount;
  TeleportTo("Grassland1");
  ASSERT_TRUE(RunUntil([&] { return Insects() >= 5.0f; }, 20.0)) << "the grassland is catchable";
  EXPECT_LT(grassland.insectCount, before);
  EXPECT_EQ(Coins(), owned) << "nothing is paid again";
  EXPECT_FALSE(Character().IsShowingCamera());
}

// Quit while chest A's coins are in the air: the next run has the whole chest in the purse.
TEST_F(FirstIslandRestartTest, ChestCoinsInTheAirAtTheQuitAreAllInThePurseAfterwards) {
  AsReturningPlayer();
  ASSERT_NO_FATAL_FAILURE(Boot());
  ASSERT_NO_FATAL_FAILURE(CatchFish(10.0f));
  ASSERT_NO_FATAL_FAILURE(OpenTheFishShop());
  ASSERT_TRUE(RunUntil([&] { return StatusPanel().CoinsInFlight() == 0; }, 5.0));
  const int before = Coins();
  TeleportTo(kChestA);
  ASSERT_TRUE(RunUntil([&] { return ChestA().IsOpened(); }, 1.0));
  // The first coins leave after 0.2 s and take 0.5 s to land.
  RunFor(0.45);
  ASSERT_GT(ChestA().CoinsOwed(), 0);
  ASSERT_LT(Coins(), before + kChestACoins);
  QuitGame();

  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_EQ(Coins(), before + kChestACoins);
  EXPECT_FALSE(Shown(kChestA));
  EXPECT_TRUE(Shown("InsectNet1")) << "the chest's goal came with it";
  EXPECT_EQ(CurrentGoal(), "InsectNet1");
  // Where the chest stood it pays nothing more.
  TeleportTo(kChestA);
  RunFor(2.0);
  EXPECT_EQ(Coins(), before + kChestACoins);
}

// Quit while the screen goes black for the trip: the island is still the first one, and the
// guide, put away by the boat, comes back put away at the boat.
TEST_F(FirstIslandRestartTest, QuitDuringTheTripsFadeKeepsTheGuideAtTheBoat) {
  {
    // An earlier run stopped with the insect shop open and its chest untouched.
    auto save = OpenSave();
    save->SetInt("ArrowGoalIndex", 4);
    for (const char* done :
         {"FishShop1", "ChestA1IsOpened", "InsectNet1", "IsHasInsectNet", "InsectShop1"}) {
      save->SetBool(done, true);
    }
    save->SetInt("FishPond1", 0);
    save->SetInt("Grassland1", 0);
    save->SetInt("Coin", 200);  // the boat's price, with chest B to spare
  }
  AsReturningPlayer();
  ASSERT_NO_FATAL_FAILURE(Boot());
  ASSERT_EQ(CurrentGoal(), "InsectShop1");
  TeleportTo("InsectShop1/ChestB1");
  ASSERT_TRUE(RunUntil([&] { return Shown("Boat1"); }, 5.0)) << "chest B leads to the boat";
  ASSERT_FALSE(ArrowsShown());
  TeleportTo(kBoat);
  ASSERT_TRUE(RunUntil([&] { return Boat().areaLockState == AreaLockState::UnLock; }, 60.0));
  const int owned = CoinsOwned();
  TeleportTo("FishPond1");  // out of the boat, and in again
  RunFor(0.5);
  TeleportTo(kBoat);
  ASSERT_TRUE(RunUntil([&] { return OfferShown(); }, 1.0));
  ASSERT_NO_FATAL_FAILURE(Tap(kGoButton));
  const auto* cover = Mgr::UIMgr::Instance().Panel(PanelType::BlackPanel);
  ASSERT_TRUE(cover != nullptr && cover->Object().ActiveInHierarchy()) << "the trip is under way";
  RunFor(1.0);
  ASSERT_EQ(IslandName(), "Level0") << "still fading";
  QuitGame();

  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_EQ(IslandName(), "Level0");
  EXPECT_EQ(Coins(), owned);
  EXPECT_EQ(Boat().areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(CurrentGoal(), "Boat1");
  EXPECT_FALSE(ArrowsShown());
  EXPECT_FALSE(Character().IsShowingCamera());
  TeleportTo(kBoat);
  EXPECT_TRUE(RunUntil([&] { return OfferShown(); }, 1.0)) << "the passage is offered again";
}

}  // namespace
