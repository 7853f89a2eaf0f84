// The boat to the next island: coins draining ever faster, opening, the offers on entry, the
// free passage for a stuck player, departure, the saved state, and trips between islands
// built by the level manager.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/managers/UIMgr.h"
#include "support/AreaWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::BoatArea;
using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::UI::CharacterDataPanel;
using Pebblecove::GameLogic::UI::PanelBase;

// Stands in for the travel panels: notes every opening's traveller and every closing.
class TravelPanelProbe : public PanelBase {
 public:
  std::vector<pc::Component*> travellers;  // args[0] of each opening, nullptr for none
  int ends = 0;

  void OnStartPanel(const Msg::MsgArgs& args) override {
    PanelBase::OnStartPanel(args);
    travellers.push_back(args.Empty() ? nullptr : args.ComponentAt(0));
  }
  void OnEndPanel() override {
    PanelBase::OnEndPanel();
    ++ends;
  }
};

// What the game manager knows as the guide arrow; the boat needs nothing of it but its object.
class ArrowStandIn : public pc::Component {};

struct BoatOptions {
  int price = 20;
  bool parentActive = true;
};

// A boat: the parent "Boat1" (the save key) holding the trigger, its label, both markers
// and the wharf. `at` is the boat's path inside a larger template.
nlohmann::json BoatJson(const BoatOptions& options, const std::string& at = "") {
  return {{"name", "Boat1"},
          {"active", options.parentActive},
          {"children",
           {{{"name", "BoatArea"},
             {"tag", "Area"},
             {"components",
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
               {{"type", "BoatArea"},
                {"unlockCoin", options.price},
                {"textUnLock", at + "Label"},
                {"unlockCir", at + "UnlockCir"},
                {"lockCir", at + "LockCir"},
                {"wharf", at + "Wharf"}}}}},
            pctest::LabelJson(),
            {{"name", "UnlockCir"}, {"active", false}},
            {{"name", "LockCir"}},
            {{"name", "Wharf"}, {"active", false}}}}};
}

class BoatAreaTest : public pctest::AreaWorldTest {
 protected:
  BoatAreaTest() {
    registry_.Register<TravelPanelProbe>("TravelPanelProbe")
        .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
    for (const char* name : {"GoNextLevelPanel", "FreePanel", "BlackPanel"}) {
      content_.AddTemplateJson(std::string("Prefabs/UI/") + name,
                               {{"name", name}, {"components", {{{"type", "TravelPanelProbe"}}}}});
    }
  }

  // A new world on the same save: the UI root, the character, and a boat restored as the
  // island does it (ShowUnLockProcess before anything starts), holding `coins`.
  BoatArea& Run(const BoatOptions& options = {}, int coins = 100) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowCoin);
    MakeUIRoot();
    MakeCharacter({.arrows = true});
    boatRoot_ = MakeArea("Boat1", BoatJson(options));
    BoatArea& boat = *boatRoot_->GetComponentInChildren<BoatArea>(true);
    boat.ShowUnLockProcess();
    Frames(1);
    character_->characterData->SetCoin(coins);
    spy_->deliveries.clear();
    driver_ = &Drive(boat);
    return boat;
  }
  void EndRun(bool quit = true) {
    if (quit) world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  void MakeUIRoot() {
    pc::SceneObject* root =
        Build("UIRootFixture",
              {{"name", "UIRoot"}, {"tag", "UIRoot"}, {"components", {{{"type", "Canvas"}}}}});
    root->SetName("UIRoot");
  }

  static TravelPanelProbe* Panel(PanelType kind) {
    return dynamic_cast<TravelPanelProbe*>(Mgr::UIMgr::Instance().Panel(kind));
  }
  static bool Open(PanelType kind) {
    TravelPanelProbe* panel = Panel(kind);
    return panel != nullptr && panel->Object().ActiveSelf();
  }
  bool Shown(const char* child) const {
    return boatRoot_->GetTransform().Find(child)->Object().ActiveSelf();
  }
  std::string Label() const {
    return boatRoot_->GetTransform()
        .Find("Label")
        ->Object()
        .GetComponent<pc::TextLabel3D>()
        ->Text();
  }
  int Coins() const { return character_->characterData->Coin(); }
  int Paid() const { return spy_->Count(MsgRegisterName::ShowCoin); }

  // Physics steps of the contact from now until the next payment (at most `limit`).
  int StepsToNextCoin(int limit = 20) {
    const int paid = Paid();
    const int from = driver_->stays;
    while (Paid() == paid && driver_->stays - from < limit) Frames(1);
    return driver_->stays - from;
  }

  pc::SceneObject* boatRoot_ = nullptr;
  pctest::AreaDriver* driver_ = nullptr;
};

// --- paying

TEST_F(BoatAreaTest, CoinsLeaveEverSoonerUntilOnePerStepAndTheTwentiethOpensTheBoat) {
  BoatArea& boat = Run({.price = 20}, 100);
  driver_->Enter();
  // Seconds each coin waits, and the whole physics steps that makes.
  struct Tick {
    float interval;
    int steps;
  };
  const std::vector<Tick> ticks = {{0.10f, 5}, {0.09f, 5}, {0.08f, 4}, {0.07f, 4}, {0.06f, 3},
                                   {0.05f, 3}, {0.04f, 2}, {0.03f, 2}, {0.02f, 1}, {0.01f, 1}};
  for (size_t i = 0; i < 20; ++i) {
    const Tick tick = i < ticks.size() ? ticks[i] : Tick{0.0f, 1};
    SCOPED_TRACE("coin " + std::to_string(i + 1) + " after " + std::to_string(tick.interval));
    EXPECT_EQ(StepsToNextCoin(), tick.steps);
    if (i == 18) {  // one coin short: still locked
      EXPECT_EQ(boat.areaLockState, AreaLockState::Locked);
      EXPECT_TRUE(Shown("LockCir"));
      EXPECT_FALSE(Shown("UnlockCir"));
      EXPECT_FALSE(Shown("Wharf"));
    }
  }
  std::vector<int> totals;
  for (int left = 99; left >= 80; --left) totals.push_back(left);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), totals);
  EXPECT_EQ(Coins(), 80);
  EXPECT_EQ(boat.unlockCoin, 0);
  EXPECT_EQ(Label(), "0");
  EXPECT_EQ(boat.areaLockState, AreaLockState::UnLock);
  EXPECT_FALSE(Shown("LockCir"));
  EXPECT_TRUE(Shown("UnlockCir"));
  EXPECT_TRUE(Shown("Wharf"));

  // The last coin offers the passage to the payer standing in the boat, at once.
  ASSERT_TRUE(Open(PanelType::GoNextLevelPanel));
  EXPECT_EQ(Panel(PanelType::GoNextLevelPanel)->travellers,
            (std::vector<pc::Component*>{character_}));
  EXPECT_EQ(Panel(PanelType::FreePanel), nullptr);

  // Standing on in the open boat pays nothing and offers nothing more.
  RunSeconds(0.5);
  EXPECT_EQ(Coins(), 80);
  EXPECT_EQ(Paid(), 20);
  EXPECT_EQ(Panel(PanelType::GoNextLevelPanel)->travellers.size(), 1u);

  // Leaving closes the offer; the next entry opens it again.
  driver_->Exit();
  EXPECT_FALSE(Open(PanelType::GoNextLevelPanel));
  driver_->Enter();
  ASSERT_TRUE(Open(PanelType::GoNextLevelPanel));
  EXPECT_EQ(Panel(PanelType::GoNextLevelPanel)->travellers,
            (std::vector<pc::Component*>{character_, character_}));
}

TEST_F(BoatAreaTest, TheShorterIntervalIsKeptBetweenVisitsAndAnOpenBoatShrinksItFurther) {
  BoatArea& boat = Run({.price = 5}, 100);
  driver_->Enter();
  EXPECT_EQ(StepsToNextCoin(), 5);
  EXPECT_EQ(StepsToNextCoin(), 5);
  EXPECT_EQ(StepsToNextCoin(), 4);
  driver_->Exit();
  RunSeconds(1.0);

  // Back after a while: the fourth coin waits 0.07 s, not 0.1 s again.
  driver_->Enter();
  EXPECT_EQ(StepsToNextCoin(), 4);
  EXPECT_EQ(StepsToNextCoin(), 3);
  ASSERT_EQ(boat.areaLockState, AreaLockState::UnLock);
  EXPECT_NEAR(boat.CurrentInterval(), 0.05f, 1e-5f);

  // Open, the boat takes no coin, but its ticks still run sooner each time.
  RunSeconds(0.2);
  EXPECT_EQ(Coins(), 95);
  EXPECT_LT(boat.CurrentInterval(), 0.05f - 1e-3f);
}

TEST_F(BoatAreaTest, WithoutCoinsNothingIsPaidAndTheTimerWaits) {
  BoatArea& boat = Run({.price = 20}, 0);
  driver_->Enter();
  RunSeconds(0.5);
  EXPECT_GT(driver_->stays, 20);
  EXPECT_EQ(Paid(), 0);
  EXPECT_EQ(boat.unlockCoin, 20);
  EXPECT_EQ(boat.timeSpan, BoatArea::kFirstInterval);
  EXPECT_EQ(Panel(PanelType::FreePanel), nullptr);
  EXPECT_EQ(Panel(PanelType::GoNextLevelPanel), nullptr);
}

// --- saved state

TEST_F(BoatAreaTest, PartPaidPriceSurvivesARestartOnAHiddenBoat) {
  BoatArea& first = Run({.price = 20}, 12);
  driver_->Enter();
  RunSeconds(1.5);
  EXPECT_EQ(Paid(), 12);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(first.unlockCoin, 8);
  EXPECT_EQ(Label(), "8");
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool("Boat1"), false);
  EXPECT_EQ(OpenSave()->GetInt("Boat1unlockCoin"), 8);

  // The island hides the boat until the save says it has been paid towards.
  BoatArea& boat = Run({.price = 20, .parentActive = false});
  EXPECT_TRUE(boatRoot_->ActiveSelf());
  EXPECT_EQ(boat.unlockCoin, 8);
  EXPECT_EQ(Label(), "8");
  EXPECT_EQ(boat.areaLockState, AreaLockState::Locked);
  EXPECT_TRUE(Shown("LockCir"));
  EXPECT_FALSE(Shown("Wharf"));
  EXPECT_EQ(Mgr::AreaMgr::Instance().GetArea<BoatArea>(), &boat);
}

TEST_F(BoatAreaTest, BoatRestoredOpenOwesNothingAndSavesItSo) {
  {
    auto save = OpenSave();
    save->SetBool("Boat1", true);
    save->SetInt("Boat1unlockCoin", 0);
  }
  BoatArea& boat = Run({.price = 20, .parentActive = false});
  EXPECT_EQ(boat.areaLockState, AreaLockState::UnLock);
  EXPECT_TRUE(boatRoot_->ActiveSelf());
  EXPECT_EQ(boat.unlockCoin, 0);
  EXPECT_EQ(Label(), "0");  // as a boat opened by paying shows
  EXPECT_FALSE(Shown("LockCir"));
  EXPECT_TRUE(Shown("UnlockCir"));
  EXPECT_TRUE(Shown("Wharf"));
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool("Boat1"), true);
  EXPECT_EQ(OpenSave()->GetInt("Boat1unlockCoin"), 0);
}

// A damaged or foreign save cannot make the boat cost less than nothing or more than the
// island asks.
TEST_F(BoatAreaTest, AbsurdSavedPriceReadsAsTheIslandsPriceWithAWarning) {
  struct Case {
    const char* what;
    std::function<void(pc::SaveStore&)> write;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"negative", [](pc::SaveStore& s) { s.SetInt("Boat1unlockCoin", -5); }, "-5"},
      {"far above", [](pc::SaveStore& s) { s.SetInt("Boat1unlockCoin", 5000); }, "5000"},
      {"one above", [](pc::SaveStore& s) { s.SetInt("Boat1unlockCoin", 21); }, "21"},
      {"not a number", [](pc::SaveStore& s) { s.SetBool("Boat1unlockCoin", true); },
       "not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto save = OpenSave();
      save->SetBool("Boat1", false);
      c.write(*save);
    }
    pc::LogCapture log;
    BoatArea& boat = Run({.price = 20});
    EXPECT_EQ(boat.unlockCoin, 20);
    EXPECT_EQ(Label(), "20");
    EXPECT_TRUE(
        log.Contains(std::string("Saved boat price \"Boat1unlockCoin\" is ") + c.shown +
                     ", outside 0 to 20; the boat at Boat1/BoatArea asks its full price 20"));
    EndRun(false);
  }
  // The whole range is taken as it is.
  for (const int saved : {0, 20}) {
    OpenSave()->SetInt("Boat1unlockCoin", saved);
    pc::LogCapture log;
    EXPECT_EQ(Run({.price = 20}).unlockCoin, saved);
    EXPECT_FALSE(log.Contains("Saved boat price"));
    EndRun(false);
  }
}

// --- free passage

struct FreeCase {
  const char* name;
  int fishLeft;
  bool open;
  bool granted;
};

class BoatFreePassageTest : public BoatAreaTest, public testing::WithParamInterface<FreeCase> {};

TEST_P(BoatFreePassageTest, GrantedOnlyToALockedBoatOnAnEmptyIsland) {
  const FreeCase& c = GetParam();
  if (c.open) OpenSave()->SetBool("Boat1", true);
  BoatArea& boat = Run({.price = 20}, 5);
  MakeArea("Pond1", pctest::PondJson("Pond1", c.fishLeft));
  MakeArea("Grassland1", pctest::GrasslandJson("Grassland1", 0));
  Frames(1);  // both register when they start
  const std::string before = Label();

  Send(MsgRegisterName::GoNextIslandFree);
  EXPECT_EQ(boat.IsFree(), c.granted);
  EXPECT_EQ(Label(), c.granted ? "Free" : before);
  EXPECT_EQ(Shown("Wharf"), c.granted || c.open);
  EXPECT_EQ(boat.areaLockState, c.open ? AreaLockState::UnLock : AreaLockState::Locked);
}

INSTANTIATE_TEST_SUITE_P(Islands, BoatFreePassageTest,
                         testing::Values(FreeCase{"PondStillHasFish", 3, false, false},
                                         FreeCase{"EverythingCaught", 0, false, true},
                                         FreeCase{"BoatAlreadyOpen", 0, true, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A plateau's stock counts as out of reach while the only way up is a ladder the player cannot
// climb: locked and too dear for the purse, or still hidden by the island.
struct PlateauCase {
  const char* name;
  bool ladderShown;
  bool ladderOpen;
  int ladderPrice;
  int purse;
  bool leadsUp;  // the ladder leads to the plateau's pond (otherwise the pond is on the ground)
  bool granted;
};

void PrintTo(const PlateauCase& c, std::ostream* os) { *os << c.name; }

class BoatPlateauTest : public BoatAreaTest, public testing::WithParamInterface<PlateauCase> {};

TEST_P(BoatPlateauTest, StockUpALadderThePlayerCannotClimbIsOutOfReach) {
  const PlateauCase& c = GetParam();
  BoatArea& boat = Run({.price = 200}, c.purse);
  const nlohmann::json ladder = {
      {"name", "Ladder1"},
      {"tag", "Area"},
      {"active", c.ladderShown},
      {"components",
       {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}},
        {{"type", "LadderArea"},
         {"unlockCoin", c.ladderPrice},
         {"leadsTo", c.leadsUp ? nlohmann::json::array({"Pond2"}) : nlohmann::json::array()}}}}};
  // References inside a template start at its root.
  nlohmann::json pond = pctest::PondJson("Pond2", 40);
  pond["components"][1]["textMesh"] = "Pond2/Label";
  pond["components"][1]["effect"] = "Pond2/Effect";
  MakeArea("Plateau", {{"name", "Plateau"}, {"children", {ladder, pond}}});
  if (c.ladderOpen) OpenSave()->SetBool("Ladder1", true);
  auto* ladderArea = world_->FindByPath("Plateau/Ladder1")->GetComponent<Pebblecove::GameLogic::AreaBase>();
  ladderArea->ShowUnLockProcess();
  Frames(1);  // the pond registers when it starts

  Send(MsgRegisterName::GoNextIslandFree);
  EXPECT_EQ(boat.IsFree(), c.granted);
  EXPECT_EQ(Label(), c.granted ? "Free" : "200");
}

INSTANTIATE_TEST_SUITE_P(
    Ladders, BoatPlateauTest,
    testing::Values(PlateauCase{"LockedAndTooDear", true, false, 100, 99, true, true},
                    PlateauCase{"LockedButPayable", true, false, 100, 100, true, false},
                    PlateauCase{"StillHidden", false, false, 100, 150, true, true},
                    PlateauCase{"Open", true, true, 100, 0, true, false},
                    PlateauCase{"PondOnTheGround", true, false, 100, 0, false, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The status panel's check can grant the passage while the island is being built, before the
// boat starts and puts its price on the label: the label still says what the boat offers.
TEST_F(BoatAreaTest, APassageGrantedBeforeTheBoatStartsStillReadsFree) {
  MakeWorld();
  MakeUIRoot();
  MakeCharacter();
  boatRoot_ = MakeArea("Boat1", BoatJson({.price = 20}));
  BoatArea& boat = *boatRoot_->GetComponentInChildren<BoatArea>(true);
  boat.ShowUnLockProcess();
  Send(MsgRegisterName::GoNextIslandFree);  // nothing left to catch anywhere
  ASSERT_TRUE(boat.IsFree());
  Frames(1);  // the boat's start
  ASSERT_TRUE(boat.HasStarted());
  EXPECT_EQ(Label(), "Free");
  EXPECT_TRUE(Shown("Wharf"));
}

TEST_F(BoatAreaTest, StuckPlayerGetsTheFreeOfferOnceTheLastPondIsFished) {
  BoatArea& boat = Run({.price = 20}, 5);
  FishPondArea& pond =
      *MakeArea("Pond1", pctest::PondJson("Pond1", 3))->GetComponent<FishPondArea>();
  MakeArea("Grassland1", pctest::GrasslandJson("Grassland1", 0));
  Frames(1);

  Send(MsgRegisterName::GoNextIslandFree);
  ASSERT_FALSE(boat.IsFree());
  EXPECT_EQ(Label(), "20");
  EXPECT_FALSE(Shown("Wharf"));

  // The last three fish are caught (the backpack takes five a catch).
  pond.OnEnterArea(character_);
  Send(MsgRegisterName::OnFishing);
  pond.OnExitArea();
  ASSERT_EQ(pond.resAmount, 0);
  Send(MsgRegisterName::GoNextIslandFree);
  ASSERT_TRUE(boat.IsFree());
  EXPECT_EQ(Label(), "Free");
  EXPECT_TRUE(Shown("Wharf"));
  EXPECT_TRUE(Shown("LockCir"));
  EXPECT_EQ(boat.areaLockState, AreaLockState::Locked);

  // A free boat takes no coins and offers the passage on entry.
  driver_->Enter();
  RunSeconds(0.5);
  EXPECT_EQ(Paid(), 0);
  EXPECT_EQ(Coins(), 5);
  EXPECT_EQ(boat.timeSpan, BoatArea::kFirstInterval);
  ASSERT_TRUE(Open(PanelType::FreePanel));
  EXPECT_EQ(Panel(PanelType::FreePanel)->travellers, (std::vector<pc::Component*>{character_}));
  EXPECT_EQ(Panel(PanelType::GoNextLevelPanel), nullptr);

  driver_->Exit();
  EXPECT_FALSE(Open(PanelType::FreePanel));
  EXPECT_EQ(Panel(PanelType::FreePanel)->ends, 1);
  EXPECT_EQ(Label(), "Free");
}

// --- the offer on entry and leaving

TEST_F(BoatAreaTest, LeavingClosesTheOfferAndDropsTheDepartureUntilTheNextEntry) {
  OpenSave()->SetBool("Boat1", true);
  BoatArea& boat = Run();
  auto* collider = boat.GetComponent<pc::BoxCollider>();
  driver_->Enter();
  TravelPanelProbe* offer = Panel(PanelType::GoNextLevelPanel);
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(Open(PanelType::GoNextLevelPanel));

  driver_->Exit();
  EXPECT_FALSE(Open(PanelType::GoNextLevelPanel));
  EXPECT_EQ(offer->ends, 1);
  // Nobody aboard: a go from anywhere does not sail.
  Send(MsgRegisterName::BoatGoNextIsland);
  EXPECT_TRUE(collider->Enabled());
  EXPECT_EQ(Panel(PanelType::BlackPanel), nullptr);

  driver_->Enter();
  EXPECT_TRUE(Open(PanelType::GoNextLevelPanel));
  EXPECT_EQ(offer->travellers, (std::vector<pc::Component*>{character_, character_}));
  Send(MsgRegisterName::BoatGoNextIsland);
  EXPECT_FALSE(collider->Enabled());
  EXPECT_TRUE(Open(PanelType::BlackPanel));
}

TEST_F(BoatAreaTest, EnteringALockedBoatOffersNothing) {
  Run({.price = 20}, 0);
  driver_->Enter();
  driver_->Exit();
  EXPECT_EQ(Panel(PanelType::GoNextLevelPanel), nullptr);
  EXPECT_EQ(Panel(PanelType::FreePanel), nullptr);
}

// --- departure

class BoatDepartureTest : public BoatAreaTest, public testing::WithParamInterface<bool> {};

TEST_P(BoatDepartureTest, SailingTurnsTheBoatOffHidesTheArrowFadesAndEmptiesTheRegistry) {
  const bool withArrow = GetParam();
  OpenSave()->SetBool("Boat1", true);
  BoatArea& boat = Run();
  pc::SceneObject& arrow = character_->GetTransform().Find("ArrowParent")->Object();
  if (withArrow) Mgr::GameMgr::Instance()->arrow = &arrow.AddComponent<ArrowStandIn>();
  MakeArea("Pond1", pctest::PondJson("Pond1", 0));
  Frames(1);
  ASSERT_EQ(Mgr::AreaMgr::Instance().areaBases.size(), 2u);

  driver_->Enter();
  Send(MsgRegisterName::BoatGoNextIsland);
  EXPECT_FALSE(boat.GetComponent<pc::BoxCollider>()->Enabled());
  EXPECT_EQ(arrow.ActiveSelf(), !withArrow);
  EXPECT_TRUE(Mgr::AreaMgr::Instance().areaBases.empty());
  ASSERT_TRUE(Open(PanelType::BlackPanel));
  EXPECT_EQ(Panel(PanelType::BlackPanel)->travellers, (std::vector<pc::Component*>{nullptr}));
  // The offer the player answered is the panel's to close; the boat leaves it be.
  EXPECT_TRUE(Open(PanelType::GoNextLevelPanel));
}

INSTANTIATE_TEST_SUITE_P(Arrow, BoatDepartureTest, testing::Bool(), [](const auto& instance) {
  return instance.param ? "WithArrow" : "NoArrow";
});

// --- trips between islands built by the level manager

class BoatTripTest : public BoatAreaTest {
 protected:
  // An island template: its boat (listed for restoring) and a pond.
  static nlohmann::json IslandJson(int fish) {
    nlohmann::json pond = pctest::PondJson("Pond1", fish);
    nlohmann::json& fields = pond["components"][1];
    fields["textMesh"] = "Pond1/Label";
    fields["effect"] = "Pond1/Effect";
    return {{"name", "Island"},
            {"components", {{{"type", "LevelBase"}, {"areaBases", {"Boat1/BoatArea"}}}}},
            {"children", {BoatJson({.price = 20}, "Boat1/"), pond}}};
  }

  // The UI root with the status panel, the character, the level manager with two islands,
  // and the saved island built.
  void StartIslands(int coins) {
    MakeWorld();
    MakeUIRoot();
    MakeCharacter();
    world_->CreateObject("Levels");
    auto& levels = world_->CreateObject("LevelsMgr").AddComponent<Mgr::LevelsMgr>();
    for (const char* name : {"Island0", "Island1"}) {
      content_.AddTemplateJson(name, IslandJson(0));
      levels.levelsGo.emplace_back(name, content_.LoadTemplate(name));
    }
    Frames(1);
    Mgr::UIMgr::Instance().OpenPanel(PanelType::CharacterDataPanel);
    levels.StartLevel();
    Frames(1);
    character_->characterData->SetCoin(coins);
  }
  static BoatArea* IslandBoat() {
    pc::SceneObject* level = Mgr::LevelsMgr::Instance()->currentLevelGo.Get();
    return level != nullptr ? level->GetComponentInChildren<BoatArea>(true) : nullptr;
  }
  void Aboard(BoatArea& boat) {
    driver_ = &Drive(boat);
    driver_->Enter();
  }
};

// The island left behind is destroyed at the end of the frame in which the next one was
// built; by then the next boat already listens for the free passage, and must go on doing so.
TEST_F(BoatTripTest, NextIslandsBoatStillTurnsFreeAfterTheOldBoatIsDestroyed) {
  StartIslands(5);
  pc::Ref<BoatArea> first = IslandBoat();
  ASSERT_TRUE(first);
  Aboard(*first);
  driver_->Exit();  // the old boat has held a departure handler too

  Mgr::LevelsMgr::Instance()->StartNextLevel();
  pc::Ref<BoatArea> second = IslandBoat();
  ASSERT_TRUE(second);
  ASSERT_NE(second.Get(), first.Get());
  Frames(1);
  ASSERT_FALSE(first);

  Send(MsgRegisterName::GoNextIslandFree);
  EXPECT_TRUE(second->IsFree());
  EXPECT_EQ(second->textUnLock->Text(), "Free");

  // And it still sails when the player takes the offer. The second island is the last here:
  // with the journey's end seen already, its boat sails at once.
  character_->isJourneyComplete = true;
  Aboard(*second);
  EXPECT_TRUE(Open(PanelType::FreePanel));
  Send(MsgRegisterName::BoatGoNextIsland);
  EXPECT_FALSE(second->GetComponent<pc::BoxCollider>()->Enabled());
  EXPECT_TRUE(Open(PanelType::BlackPanel));
}

// From the go on the offer to the next island, with the messages the panels send.
TEST_F(BoatTripTest, WholeTripClearsTheOldPondsBuildsTheNextIslandAndRenamesTheCaption) {
  {
    auto save = OpenSave();
    save->SetBool("Boat1", true);
    save->SetInt("Pond1", 0);
  }
  StartIslands(50);
  auto* caption = dynamic_cast<CharacterDataPanel*>(
      Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->levelName->Text(), "ISLAND 1");
  pc::Ref<BoatArea> boat = IslandBoat();
  ASSERT_TRUE(boat);
  ASSERT_EQ(boat->areaLockState, AreaLockState::UnLock);

  Aboard(*boat);
  ASSERT_TRUE(Open(PanelType::GoNextLevelPanel));
  Send(MsgRegisterName::BoatGoNextIsland);  // the offer's go
  ASSERT_TRUE(Open(PanelType::BlackPanel));
  EXPECT_TRUE(Mgr::AreaMgr::Instance().areaBases.empty());

  Send(MsgRegisterName::GoNextIsland);  // the black panel at full black
  EXPECT_FALSE(Mgr::SaveMgr::Instance()->HasKey("Pond1"));
  EXPECT_TRUE(Mgr::SaveMgr::Instance()->HasKey("Boat1"));
  Mgr::LevelsMgr& levels = *Mgr::LevelsMgr::Instance();
  EXPECT_EQ(levels.currentLevelIndex, 1);
  EXPECT_EQ(levels.currentLevelGo->Name(), "Level1");
  EXPECT_EQ(caption->levelName->Text(), "ISLAND 2");
  EXPECT_EQ(character_->GetTransform().Position(), character_->orgPos);

  Frames(1);
  EXPECT_FALSE(boat);
  BoatArea* next = IslandBoat();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Mgr::AreaMgr::Instance().GetArea<BoatArea>(), next);
  // The same save key on the next island: that boat was saved open, so it is open too.
  EXPECT_EQ(next->areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(next->textUnLock->Text(), "0");
}

}  // namespace
