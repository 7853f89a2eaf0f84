// The upgrade area: it shows itself at island start whenever its key exists, pops its boat up,
// counts as open whenever it stands on the island, opens the upgrade panel with the character
// on every contact begin and closes it on leaving.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "game/gameplay/areas/UpgradeArea.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/UIMgr.h"
#include "support/AreaWorld.h"

namespace {

using Mgr::UIMgr;
using Pebblecove::GameLogic::UpgradeArea;
using Pebblecove::GameLogic::UI::PanelBase;

constexpr const char* kKey = "UpgradeStall";
constexpr float kBoatScale = 1.4f;

// Stands in for the upgrade panel: notes the character each opening brings.
class UpgradeProbe : public PanelBase {
 public:
  std::vector<pc::Component*> openedWith;
  int ends = 0;

  void OnStartPanel(const Msg::MsgArgs& args) override {
    PanelBase::OnStartPanel(args);
    openedWith.push_back(args.Size() > 0 ? args.ComponentAt(0) : nullptr);
  }
  void OnEndPanel() override { ++ends; }
};

class UpgradeAreaTest : public pctest::AreaWorldTest {
 protected:
  UpgradeAreaTest() {
    registry_.Register<UpgradeProbe>("UpgradeProbe");
    content_.AddTemplateJson(
        "Prefabs/UI/UpgradePanel",
        {{"name", "UpgradePanel"}, {"components", {{{"type", "UpgradeProbe"}}}}});
  }

  // A run on the save so far: the canvas root, the character, and the stall "UpgradeStall"
  // (hidden by the island at first, unless `shownByIsland`) with its trigger child and a boat
  // at scale 0, restored as the island does it.
  UpgradeArea& Run(bool shownByIsland = false) {
    MakeWorld();
    Build("UIRootFixture",
          {{"name", "UIRoot"}, {"tag", "UIRoot"}, {"components", {{{"type", "Canvas"}}}}})
        ->SetName("UIRoot");
    MakeCharacter();
    root_ = MakeArea(
        kKey, {{"name", kKey},
               {"active", shownByIsland},
               {"children",
                {{{"name", "UpgradeCollider"},
                  {"tag", "Area"},
                  {"components",
                   {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
                    {{"type", "UpgradeArea"},
                     {"boat", "Boat"},
                     {"boatScale", kBoatScale},
                     {"boatCurve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}}}}},
                 {{"name", "Boat"}, {"active", false}, {"transform", {{"scale", {0, 0, 0}}}}}}}});
    boat_ = &root_->GetTransform().Find("Boat")->Object();
    UpgradeArea& area = *root_->GetComponentInChildren<UpgradeArea>(true);
    area.ShowUnLockProcess();
    Frames(1);
    return area;
  }
  void EndRun() {
    world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }
  UpgradeProbe* Panel() const {
    return dynamic_cast<UpgradeProbe*>(UIMgr::Instance().Panel(PanelType::UpgradePanel));
  }

  pc::SceneObject* root_ = nullptr;
  pc::SceneObject* boat_ = nullptr;
};

// What the key holds does not matter: only whether there is one.
struct RestoreCase {
  const char* name;
  std::optional<bool> saved;
  bool shown;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class UpgradeRestoreTest : public UpgradeAreaTest,
                           public testing::WithParamInterface<RestoreCase> {};

TEST_P(UpgradeRestoreTest, ShowsItselfAndPopsTheBoatWhenTheKeyExists) {
  const RestoreCase& c = GetParam();
  if (c.saved) OpenSave()->SetBool(kKey, *c.saved);
  UpgradeArea& area = Run();
  EXPECT_EQ(root_->ActiveSelf(), c.shown);
  EXPECT_EQ(boat_->ActiveSelf(), c.shown);
  EXPECT_EQ(area.areaLockState, c.shown ? AreaLockState::UnLock : AreaLockState::Locked);
  if (c.shown) {
    EXPECT_LT(boat_->GetTransform().LocalScale().x, kBoatScale);
  }
  RunSeconds(0.6);
  EXPECT_NEAR(boat_->GetTransform().LocalScale().x, c.shown ? kBoatScale : 0.0f, 1e-4f);
  EndRun();
  // Saved true once shown; a stall the island keeps hidden is not there to save anything.
  EXPECT_EQ(OpenSave()->GetBool(kKey), c.shown ? std::optional<bool>(true) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Keys, UpgradeRestoreTest,
                         testing::Values(RestoreCase{"NoKey", std::nullopt, false},
                                         RestoreCase{"HoldsFalse", false, true},
                                         RestoreCase{"HoldsTrue", true, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A stall the island shows from the start is open as soon as it stands, and saved so: the
// next run finds it as it was, open.
TEST_F(UpgradeAreaTest, AStallTheIslandShowsIsOpenAndSavedOpen) {
  UpgradeArea& area = Run(true);
  EXPECT_EQ(area.areaLockState, AreaLockState::UnLock);
  EXPECT_FALSE(boat_->ActiveSelf()) << "no restore: the boat stays as the island has it";
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool(kKey), std::optional<bool>(true));
  UpgradeArea& again = Run(true);
  EXPECT_EQ(again.areaLockState, AreaLockState::UnLock);
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool(kKey), std::optional<bool>(true));
}

TEST_F(UpgradeAreaTest, EveryContactOpensThePanelWithTheCharacterAndLeavingClosesIt) {
  OpenSave()->SetBool(kKey, true);
  UpgradeArea& area = Run();
  pctest::AreaDriver& driver = Drive(area);
  EXPECT_EQ(Panel(), nullptr);
  driver.Enter();
  UpgradeProbe* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Object().ActiveSelf());
  EXPECT_EQ(panel->openedWith, (std::vector<pc::Component*>{character_}));

  // The panel's own close while the character stays: standing does not open it again.
  UIMgr::Instance().Close(PanelType::UpgradePanel);
  RunSeconds(0.2);
  EXPECT_FALSE(panel->Object().ActiveSelf());
  EXPECT_EQ(panel->openedWith.size(), 1u);

  driver.Exit();
  EXPECT_FALSE(panel->Object().ActiveSelf());
  EXPECT_EQ(panel->ends, 2);
  driver.Enter();
  EXPECT_TRUE(panel->Object().ActiveSelf());
  EXPECT_EQ(panel->openedWith.size(), 2u);
  driver.Exit();
  EXPECT_FALSE(panel->Object().ActiveSelf());
  EXPECT_EQ(Panel(), panel);  // one panel, reused
}

}  // namespace
