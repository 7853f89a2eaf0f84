// The upgrade panel on its real template: 200 coins a level for the fish pocket or the
// insect net, the "Level:" lines, a net that has no level record yet, and a re-open that
// shows the levels of the moment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UIText.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/ui/UpgradePanel.h"
#include "support/PanelWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::UI::UpgradePanel;

// Ends in a slash because the tests append a button's name directly to get the path that Tap
// takes.
constexpr const char* kCard = "UIRootJoystick/UpgradePanel(Clone)/Card/";

// Each test calls Start first, since panel_ is null until then. The level and coin readers ask the
// character's own data while the line readers take the panel's text, so a test can check a
// purchase and its display separately.
class UpgradePanelTest : public pctest::PanelWorldTest {
 protected:
  // Returns void because ASSERT_NE can only be used in a void function.
  void Start(int coins, const pctest::CharacterOptions& options = {}) {
    MakeWorld();
    MakeCanvases();
    MakeCharacter(options);
    spy_->Listen(MsgRegisterName::MinusCoinAmount);
    spy_->Listen(MsgRegisterName::ShowCoin);
    Frames(1);  // the character and its carriers start: purse, levels from the (empty) save
    // Set only after the frame above, in which the character's start sets up the purse, so that
    // each test begins with exactly this amount.
    character_->characterData->SetCoin(coins);
    // Drops whatever was delivered during the setup, so the message checks see only what follows.
    spy_->deliveries.clear();
    panel_ = Open<UpgradePanel>(PanelType::UpgradePanel, Msg::MsgArgs::Of(Character()));
    ASSERT_NE(panel_, nullptr);
  }
  pc::Component* Character() const { return character_; }
  int Coins() const { return character_->characterData->Coin(); }
  int FishLevel() const { return character_->fishPocket->pocketData->Level(); }
  // Needs the net's level record; with netActive off there is none, and that test reads the
  // pointer itself instead.
  int NetLevel() const { return character_->insectNet->insectNetData->Level(); }
  std::string FishLine() const { return panel_->txtFishPocketLevel->Text(); }
  std::string NetLine() const { return panel_->txtInsectNetLevel->Text(); }

  UpgradePanel* panel_ = nullptr;
};

TEST_F(UpgradePanelTest, OpensUnderTheJoystickCanvasWithBothLevelLines) {
  Start(0);
  EXPECT_EQ(&panel_->Object(), world_->FindByPath("UIRootJoystick/UpgradePanel(Clone)"));
  EXPECT_EQ(FishLine(), "Level:1");
  EXPECT_EQ(NetLine(), "Level:1");
}

enum Press { Fish, Net };

// The levels are those after all presses, counted from a start at 1, so coinsLeft is coins minus
// 200 for each level above 1.
struct PurchaseCase {
  const char* name;
  int coins;
  std::vector<Press> presses;
  int fishLevel;
  int netLevel;
  int coinsLeft;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class UpgradePurchaseTest : public UpgradePanelTest,
                            public testing::WithParamInterface<PurchaseCase> {};

TEST_P(UpgradePurchaseTest, EachLevelCosts200AndAPressWithTooFewCoinsChangesNothing) {
  const PurchaseCase& c = GetParam();
  Start(c.coins);
  for (Press press : c.presses) {
    if (press == Fish) {
      panel_->OnClickUpgradeFishPocket();
    } else {
      panel_->OnClickUpgradeInsectNet();
    }
  }
  EXPECT_EQ(FishLevel(), c.fishLevel);
  EXPECT_EQ(NetLevel(), c.netLevel);
  EXPECT_EQ(FishLine(), "Level:" + std::to_string(c.fishLevel));
  EXPECT_EQ(NetLine(), "Level:" + std::to_string(c.netLevel));
  EXPECT_EQ(Coins(), c.coinsLeft);
  // One "MinusCoinAmount" of 200 per level bought; the character answers each with its total.
  const int bought = (c.fishLevel - 1) + (c.netLevel - 1);
  // The parentheses matter: they make `bought` elements of 200, where braces would make the two
  // elements `bought` and 200. With nothing bought the list is empty, so a refused press must send
  // no message.
  EXPECT_EQ(spy_->Ints(MsgRegisterName::MinusCoinAmount), std::vector<int>(bought, 200));
  std::vector<int> totals;
  // Both upgrades draw on one purse, so the totals fall by 200 whichever was bought: 450 coins and
  // two levels give 250, then 50.
  for (int i = 1; i <= bought; ++i) totals.push_back(c.coins - 200 * i);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), totals);
}

// The amounts sit around the price: 199 is one short, 200 pays exactly once, and 450 pays twice
// and leaves 50, which refuses each further press.
INSTANTIATE_TEST_SUITE_P(
    Coins, UpgradePurchaseTest,
    testing::Values(PurchaseCase{"Coins199BuyNothing", 199, {Fish, Net}, 1, 1, 199},
                    PurchaseCase{"Coins200BuyOneFishLevel", 200, {Fish, Fish}, 2, 1, 0},
                    PurchaseCase{"Coins200BuyOneNetLevel", 200, {Net, Fish, Net}, 1, 2, 0},
                    PurchaseCase{"Coins450BuyTwoFishLevels", 450, {Fish, Fish, Fish}, 3, 1, 50},
                    PurchaseCase{"Coins450BuyTwoNetLevels", 450, {Net, Net, Net}, 1, 3, 50},
                    PurchaseCase{"Coins450BuyOneOfEach", 450, {Fish, Net, Fish, Net}, 2, 2, 50}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Taps the template's buttons instead of calling the handlers, so this also covers the wiring
// between them.
TEST_F(UpgradePanelTest, TemplateButtonsBuyAndCloseThroughThePointer) {
  Start(450);
  Tap(std::string(kCard) + "FishButton");
  EXPECT_EQ(FishLine(), "Level:2");
  Tap(std::string(kCard) + "NetButton");
  EXPECT_EQ(NetLine(), "Level:2");
  EXPECT_EQ(Coins(), 50);
  Tap(std::string(kCard) + "CloseButton");
  EXPECT_FALSE(Shown(PanelType::UpgradePanel));
  EXPECT_EQ(FishLevel(), 2);  // closing takes nothing back
}

TEST_F(UpgradePanelTest, NetWithoutLevelRecordReadsLevel0AndItsButtonDoesNothing) {
  pctest::CharacterOptions options;
  options.netActive = false;  // never enabled: no level record yet
  Start(1000, options);
  // The rest of the test means something only if the record really is absent, so it stops here
  // otherwise.
  ASSERT_EQ(character_->insectNet->insectNetData, nullptr);
  EXPECT_EQ(NetLine(), "Level:0");
  panel_->OnClickUpgradeInsectNet();
  EXPECT_EQ(NetLine(), "Level:0");
  EXPECT_EQ(Coins(), 1000);
  // 1000 coins would cover the price, so it is the absent record that blocks the purchase, not the
  // purse.
  EXPECT_EQ(spy_->Count(MsgRegisterName::MinusCoinAmount), 0);
  panel_->OnClickUpgradeFishPocket();  // the pocket is still for sale
  EXPECT_EQ(FishLine(), "Level:2");
  EXPECT_EQ(Coins(), 800);
}

TEST_F(UpgradePanelTest, ReopeningShowsTheLevelsOfTheMoment) {
  Start(200);
  panel_->OnCloseClick();
  EXPECT_FALSE(Shown(PanelType::UpgradePanel));
  character_->fishPocket->pocketData->SetLevel(7);
  character_->insectNet->insectNetData->SetLevel(4);
  // A text that no level produces, so the line can only read right below if opening writes it
  // anew.
  panel_->txtFishPocketLevel->SetText("stale");
  // Opening again gives back the same panel object, so panel_ stays usable after a close.
  EXPECT_EQ(Open<UpgradePanel>(PanelType::UpgradePanel, Msg::MsgArgs::Of(Character())), panel_);
  EXPECT_TRUE(Shown(PanelType::UpgradePanel));
  EXPECT_EQ(FishLine(), "Level:7");
  EXPECT_EQ(NetLine(), "Level:4");
  // Spends the 200 coins from Start and goes from the level set while closed, 7 to 8.
  panel_->OnClickUpgradeFishPocket();
  EXPECT_EQ(FishLine(), "Level:8");
}

TEST_F(UpgradePanelTest, OpenedWithoutTheCharacterUpgradesThePlayer) {
  Start(200);
  Mgr::UIMgr::Instance().Close(PanelType::UpgradePanel);
  // No message arguments this time, unlike the open in Start; the 200 coins then pay for one net
  // level and leave 0.
  Open<UpgradePanel>(PanelType::UpgradePanel);
  panel_->OnClickUpgradeInsectNet();
  EXPECT_EQ(NetLevel(), 2);
  EXPECT_EQ(Coins(), 0);
}

}  // namespace
