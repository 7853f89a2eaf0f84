// The unlock area panel from its real template: the row of the area's exact class with its
// price, pressable only when the character has that much; the other rows hidden; the close
// button; and areas of other classes showing nothing.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/ui/UnlockAreaPanel.h"
#include "game/managers/UIMgr.h"
#include "support/AreaWorld.h"

namespace {

using Mgr::UIMgr;
using Pebblecove::GameLogic::AreaBase;
using Pebblecove::GameLogic::BoatArea;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::InsectNetCollider;
using Pebblecove::GameLogic::LadderArea;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::SellInsectArea;
using Pebblecove::GameLogic::UI::UnlockAreaPanel;

// A fish shop by another name: derived classes get no row.
class FancyFishArea : public SellFishArea {};

// Gives each test a canvas and a character, and helpers that place an area, open the panel on it
// and read back which rows are visible. The areas live in the world, and the panel is reached
// through the UI manager.
class UnlockAreaPanelTest : public pctest::AreaWorldTest {
 public:
  void SetUp() override {
    MakeWorld();
    Build("UIRootFixture",
          {{"name", "UIRoot"}, {"tag", "UIRoot"}, {"components", {{{"type", "Canvas"}}}}})
        ->SetName("UIRoot");
    // With the net inactive its data is not there yet, which the insect shop cases depend on.
    MakeCharacter({.netActive = false});
    Frames(1);
  }
  // The settings go in right after the component is added and before any panel opens on the area.
  // An empty function is skipped, leaving the area's defaults.
  template <class A>
  A& Place(std::function<void(A&)> setUp = {}) {
    A& area = world_->CreateObject("Area").AddComponent<A>();
    if (setUp) setUp(area);
    return area;
  }
  // The order of the arguments matters: the area first, then the character who would pay. Both go
  // in as plain components.
  UnlockAreaPanel& Open(AreaBase& area) {
    UIMgr::Instance().OpenPanel(PanelType::UnlockAreaPanel,
                                Msg::MsgArgs::Of(static_cast<pc::Component*>(&area),
                                                 static_cast<pc::Component*>(character_)));
    auto* panel =
        dynamic_cast<UnlockAreaPanel*>(UIMgr::Instance().Panel(PanelType::UnlockAreaPanel));
    EXPECT_NE(panel, nullptr);
    return *panel;
  }
  // Reads each row's own flag, not its visibility through its parents. A closed panel therefore
  // still tells whether its rows were hidden one by one.
  static std::vector<bool> RowsShown(const UnlockAreaPanel& panel) {
    std::vector<bool> shown;
    for (const auto& button : panel.buttons) shown.push_back(button->Object().ActiveSelf());
    return shown;
  }
  static std::string Amount(const pc::UIButton& button) {
    return button.GetTransform().Find("Text")->Object().GetComponent<pc::UIText>()->Text();
  }
  // The expected picture for a single visible row; row must be below kRows.
  static std::vector<bool> OnlyRow(size_t row) {
    std::vector<bool> rows(UnlockAreaPanel::kRows, false);
    rows[row] = true;
    return rows;
  }
};

// One line of the table. The area is described by a function because the table is built before any
// world exists; the test calls it once the world is there.
struct RowCase {
  const char* name;
  std::function<AreaBase&(UnlockAreaPanelTest&)> place;
  std::function<void(CharacterCtr&)> holdings;
  size_t row;
  const char* tips;
  const char* amount;
  bool enabled;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class UnlockAreaRowTest : public UnlockAreaPanelTest, public testing::WithParamInterface<RowCase> {
 public:
  // For the table: places an area of class A with `set` applied.
  template <class A>
  static std::function<AreaBase&(UnlockAreaPanelTest&)> AreaOf(std::function<void(A&)> set) {
    // Keeps its own copy of set, which has to outlive this call. The downcast holds because the
    // row test is what passes itself in.
    return [set](UnlockAreaPanelTest& test) -> AreaBase& {
      return static_cast<UnlockAreaRowTest&>(test).Place<A>(set);
    };
  }
};

// Fills the character's holdings first and then opens the panel, so that the button's state can be
// judged against them on opening.
TEST_P(UnlockAreaRowTest, ShowsTheRowOfTheAreaWithItsPrice) {
  const RowCase& c = GetParam();
  // Guards the two insect shop cases: without the net's data the character counts as holding no
  // insects, so a price of 4 is out of reach and a price of 0 is met.
  ASSERT_FALSE(character_->insectNet->insectNetData);  // the net has never been shown
  c.holdings(*character_);
  UnlockAreaPanel& panel = Open(c.place(*this));
  // Checked with an assert because a button is picked by index below.
  ASSERT_EQ(panel.buttons.size(), static_cast<size_t>(UnlockAreaPanel::kRows));
  EXPECT_EQ(RowsShown(panel), OnlyRow(c.row));
  EXPECT_EQ(panel.txtTitle->Text(), "Unlock");
  EXPECT_EQ(panel.txtTips->Text(), c.tips);
  const pc::UIButton& button = *panel.buttons[c.row];
  EXPECT_EQ(Amount(button), c.amount);
  EXPECT_EQ(button.Enabled(), c.enabled);
}

// Gives the character n coins; n is captured by value, since the function runs long after the
// table is built.
auto Coins(int n) {
  return [n](CharacterCtr& ch) { ch.characterData->SetCoin(n); };
}
// Takes a fraction, because fish are counted in parts: 9.5 must fall short of 10.
auto PocketFish(float n) {
  return [n](CharacterCtr& ch) { ch.fishPocket->pocketData->SetAmount(n); };
}

// The cases sit on both sides of the limit. Holding exactly the price is enough (10 of 10 fish, 50
// of 50 coins), while 9.5 of 10 fish or 7 of 8 coins is not. The row numbers follow the order of
// the panel's buttons: fish shop, insect shop, net, ladder.
INSTANTIATE_TEST_SUITE_P(
    Areas, UnlockAreaRowTest,
    testing::Values(
        RowCase{"FishShopShortByHalf",
                UnlockAreaRowTest::AreaOf<SellFishArea>([](auto& a) { a.unLockFishAmount = 10; }),
                PocketFish(9.5f), 0, "Unlock fish shop!", "10", false},
        RowCase{"FishShopJustEnough",
                UnlockAreaRowTest::AreaOf<SellFishArea>([](auto& a) { a.unLockFishAmount = 10; }),
                PocketFish(10.0f), 0, "Unlock fish shop!", "10", true},
        // The pocket counts whatever the carry mode; the backpack's fish do not.
        RowCase{"FishShopIgnoresTheBackpack",
                UnlockAreaRowTest::AreaOf<SellFishArea>([](auto& a) { a.unLockFishAmount = 3; }),
                [](CharacterCtr& ch) {
                  // Fifty fish in the backpack would easily cover the price of 3, so a disabled
                  // button shows that they were not counted.
                  ch.backPack->backPackData->SetFishAmount(50.0f);
                  ch.fishPocket->pocketData->SetAmount(0.0f);
                },
                0, "Unlock fish shop!", "3", false},
        RowCase{"InsectShopBeforeTheNet", UnlockAreaRowTest::AreaOf<SellInsectArea>([](auto& a) {
                  a.unLockInsectAmount = 4;
                }),
                Coins(100), 1, "Unlock insect shop!", "4", false},
        RowCase{
            "InsectShopPaidOffBeforeTheNet",
            UnlockAreaRowTest::AreaOf<SellInsectArea>([](auto& a) { a.unLockInsectAmount = 0; }),
            Coins(0), 1, "Unlock insect shop!", "0", true},
        RowCase{"NetStandShortByOne",
                UnlockAreaRowTest::AreaOf<InsectNetCollider>([](auto& a) { a.unlockCoin = 8; }),
                Coins(7), 2, "Unlock insect net!", "8", false},
        RowCase{"StairJustEnough",
                UnlockAreaRowTest::AreaOf<LadderArea>([](auto& a) { a.unlockCoin = 50; }),
                Coins(50), 3, "Unlock Stair!", "50", true}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(UnlockAreaPanelTest, PressingTheUnlockButtonChangesNothing) {
  // Exactly the price, so the button is enabled and the click is not ignored for lack of money.
  character_->characterData->SetCoin(50);
  LadderArea& ladder = Place<LadderArea>([](auto& a) { a.unlockCoin = 50; });
  UnlockAreaPanel& panel = Open(ladder);
  panel.buttons[UnlockAreaPanel::kLadder]->Click();
  // Two frames give any delayed effect of the click time to appear.
  Frames(2);
  EXPECT_EQ(character_->characterData->Coin(), 50);
  EXPECT_EQ(ladder.unlockCoin, 50);
  EXPECT_EQ(ladder.areaLockState, AreaLockState::Locked);
  EXPECT_TRUE(panel.Object().ActiveSelf());
}

TEST_F(UnlockAreaPanelTest, OtherClassesShowNoRowAndKeepTheTexts) {
  // Opened on a net stand first, to leave a known text behind for the later openings to keep.
  UnlockAreaPanel& panel = Open(Place<InsectNetCollider>([](auto& a) { a.unlockCoin = 5; }));
  UIMgr::Instance().Close(PanelType::UnlockAreaPanel);
  // FancyFishArea derives from the fish shop, so a match by base class would wrongly show the fish
  // row. Both areas are created before the first pass, and the second opening happens with the
  // panel still open.
  for (AreaBase* other : {static_cast<AreaBase*>(&Place<BoatArea>()),
                          static_cast<AreaBase*>(&Place<FancyFishArea>())}) {
    Open(*other);
    EXPECT_EQ(RowsShown(panel), std::vector<bool>(UnlockAreaPanel::kRows, false));
    EXPECT_EQ(panel.txtTips->Text(), "Unlock insect net!");
    EXPECT_EQ(panel.txtTitle->Text(), "Unlock");
  }
  // Nothing at all in the arguments: nothing shown either.
  UIMgr::Instance().OpenPanel(PanelType::UnlockAreaPanel);
  // The row check must also hold when there is no area to look at.
  EXPECT_EQ(RowsShown(panel), std::vector<bool>(UnlockAreaPanel::kRows, false));
}

TEST_F(UnlockAreaPanelTest, ReopeningShowsOnlyTheCurrentRowAndTheCloseButtonCloses) {
  UnlockAreaPanel& panel = Open(Place<SellFishArea>([](auto& a) { a.unLockFishAmount = 2; }));
  EXPECT_EQ(RowsShown(panel), OnlyRow(UnlockAreaPanel::kFishShop));
  pc::UIButton* close =
      panel.GetTransform().Find("Card/CloseButton")->Object().GetComponent<pc::UIButton>();
  ASSERT_NE(close, nullptr);
  close->Click();
  EXPECT_FALSE(panel.Object().ActiveSelf());
  // Closing hides the rows themselves, not just the panel around them, so the next opening starts
  // with none showing.
  EXPECT_EQ(RowsShown(panel), std::vector<bool>(UnlockAreaPanel::kRows, false));

  // The same panel is reused for an area of another class: the fish shop's row must not reappear
  // beside the ladder's, and the price and the tip must be the new ones.
  EXPECT_EQ(&Open(Place<LadderArea>([](auto& a) { a.unlockCoin = 9; })), &panel);
  EXPECT_TRUE(panel.Object().ActiveSelf());
  EXPECT_EQ(RowsShown(panel), OnlyRow(UnlockAreaPanel::kLadder));
  EXPECT_EQ(Amount(*panel.buttons[UnlockAreaPanel::kLadder]), "9");
  EXPECT_EQ(panel.txtTips->Text(), "Unlock Stair!");
}

}  // namespace
