// The status panel in the real game: the island caption, the free-passage check, coin
// flights, the counters, coins still flying at quit, a restart's restored counters, and the
// state dump that reports them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/ui/Icon.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameFixture.h"
#include "support/MsgSpy.h"
#include "support/PanelWorld.h"

namespace {

using Msg::MsgDispatcher;
using Msg::MsgRegisterName;
using Pebblecove::GameLogic::BoatArea;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::UI::CharacterDataPanel;
using Pebblecove::GameLogic::UI::FormatAmount;

// Whether a text is a decimal whole number, as the free-passage check parses the coin counter.
bool ParseWholeNumber(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-')) {
      return false;
    }
  }
  return text != "-";
}

// Holds plain pointers into the running session. Boot fills them, and they may be used only until
// the game is quit.
class CharacterDataPanelTest : public pctest::GameFixture {
 protected:
  // Everything is looked up after StartGame because the objects do not exist earlier. The spy also
  // starts listening only now, so offers made during the start are not counted. A failed ASSERT
  // leaves Boot alone, not the test that called it.
  void Boot() {
    StartGame();
    character_ = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
    panel_ = dynamic_cast<CharacterDataPanel*>(
        Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
    coinSound_ = World().FindByPath("Audio/CoinSound")->GetComponent<pc::AudioSource>();
    spy_ = &World().CreateObject("Spy").AddComponent<pctest::MsgSpy>();
    spy_->Listen(MsgRegisterName::GoNextIslandFree);
    ASSERT_TRUE(character_ && panel_ && coinSound_);
  }
  void Frame() { session_->Frame(kFrame); }
  // Steps whole frames until the world's clock has moved on by the given time. The small slack
  // keeps a rounding error in the sum of frame times from adding an extra frame.
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) Frame();
  }
  // Lets the coin sound of the start finish, so the next one is heard.
  void QuietCoinSound() {
    while (coinSound_->IsPlaying()) Frame();
  }
  // The first island's own boat waits hidden for the guide, registered all the same; these
  // checks look at a boat of their own, or at none.
  void ForgetTheIslandsBoat() { Mgr::AreaMgr::Instance().Clear(); }
  // The price is set before the frame in which the boat starts, so the boat is registered with its
  // price already in place.
  BoatArea& PlaceBoat(int32_t unlockCoin) {
    auto& boat = World().CreateObject("Boat").AddComponent<BoatArea>();
    boat.unlockCoin = unlockCoin;
    Frame();  // registers with the area registry when it starts
    return boat;
  }
  // Acts as a sale: the arguments are the shop, the coin's template, the character and the price,
  // in that order. It fails the test if the first island has no such shop or the template cannot
  // be loaded.
  void SendAddCoin(int price) {
    pc::SceneObject* shop = World().FindByPath("Levels/Level0/Areas/FishShop1");
    auto money = Mgr::ResourceMgr::Instance().Load<pc::Template>("Prefabs/Prop/Money", false);
    ASSERT_TRUE(shop && money);
    MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::AddCoin,
                                Msg::MsgArgs::Of(shop, pc::TemplateRef("Prefabs/Prop/Money", money),
                                                 static_cast<pc::Component*>(character_), price));
  }
  // Counts coin objects at the top level of the world by their exact name. CoinsInFlight is the
  // panel's own tally of the same thing.
  int FlyingCoins() const {
    int n = 0;
    for (const auto& root : World().Roots()) n += root->Name() == "Money(Clone)" ? 1 : 0;
    return n;
  }
  // The bounce scales the parent of the text, so this is the transform to watch.
  pc::Transform& CoinBox() const { return *panel_->txtCoin->GetTransform().Parent(); }
  int Coins() const { return character_->characterData->Coin(); }
  pc::World& World() const { return session_->GetWorld(); }

  CharacterCtr* character_ = nullptr;
  CharacterDataPanel* panel_ = nullptr;
  pc::AudioSource* coinSound_ = nullptr;
  pctest::MsgSpy* spy_ = nullptr;
};

TEST_F(CharacterDataPanelTest, CaptionCountsIslandsFromOne) {
  Boot();
  EXPECT_EQ(&panel_->Object(), World().FindByPath("UIRoot/CharacterDataPanel(Clone)"));
  EXPECT_EQ(panel_->levelName->Text(), "ISLAND 1");
  // Set directly, without building another island: the caption is the index plus one, so 4 reads
  // as ISLAND 5.
  Mgr::LevelsMgr::Instance()->currentLevelIndex = 4;
  panel_->ChangedLevel();
  EXPECT_EQ(panel_->levelName->Text(), "ISLAND 5");
}

// Round the islands in one run: the caption keeps its words, and the line under it reads the
// name of the island arrived at.
TEST_F(CharacterDataPanelTest, EachArrivalShowsTheCaptionAndTheIslandsNameUnderIt) {
  Boot();
  ASSERT_TRUE(panel_->levelTitle);
  struct Stop {
    const char* caption;
    const char* name;
  };
  const Stop stops[] = {{"ISLAND 1", "Pebble Cove"},      {"ISLAND 2", "Reed Marsh"},
                        {"ISLAND 3", "Butterfly Meadow"}, {"ISLAND 4", "Cliff Terraces"},
                        {"ISLAND 5", "Lighthouse Point"}, {"ISLAND 2", "Reed Marsh"}};
  for (size_t i = 0; i < std::size(stops); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::GoNextIsland);
      Frame();
    }
    EXPECT_EQ(panel_->levelName->Text(), stops[i].caption);
    EXPECT_EQ(panel_->levelTitle->Text(), stops[i].name);
    EXPECT_TRUE(panel_->levelTitle->Object().ActiveInHierarchy());
  }
}

// The round button beside Swap does what key A does, and names the way the catch is carried.
TEST_F(CharacterDataPanelTest, TheCarryButtonSwitchesTheModeAsKeyADoesAndNamesIt) {
  Boot();
  ASSERT_TRUE(panel_->carryLabel);
  EXPECT_EQ(character_->carryType, CarryType::NonCreel);
  EXPECT_EQ(panel_->carryLabel->Text(), "Jars");
  pc::SceneObject* button = World().FindByPath("UIRoot/CharacterDataPanel(Clone)/CarryMode");
  ASSERT_NE(button, nullptr);
  pc::InputState& input = pc::InputState::Of(World());
  struct Step {
    bool tap;  // else key A
    CarryType mode;
    const char* label;
  };
  for (const Step& step :
       {Step{true, CarryType::Creel, "Bag"}, Step{false, CarryType::NonCreel, "Jars"},
        Step{false, CarryType::Creel, "Bag"}, Step{true, CarryType::NonCreel, "Jars"}}) {
    SCOPED_TRACE(step.label);
    if (step.tap) {
      const pc::Vec2 at = button->GetComponent<pc::UIRect>()->ScreenRectangle().Center();
      input.Push(pc::InputEvent::PointerDown(at));
      input.Push(pc::InputEvent::PointerUp(at));
    } else {
      input.Push(pc::InputEvent::KeyDown("A"));
      input.Push(pc::InputEvent::KeyUp("A"));
    }
    Frame();
    EXPECT_EQ(character_->carryType, step.mode);
    EXPECT_EQ(panel_->carryLabel->Text(), step.label);
    const float pocket = step.mode == CarryType::Creel ? 1.0f : 0.0f;
    EXPECT_EQ(character_->fishPocket->GetTransform().LocalScale(), pc::Vec3(pocket));
    EXPECT_EQ(character_->backPack->GetTransform().LocalScale(), pc::Vec3(1.0f - pocket));
  }
}

// One state of the counters and whether the free passage must be offered. Insects and coins are
// texts because the check reads them from the labels, which lets a case hold something that is no
// number.
struct FreeCase {
  const char* name;
  float fish;
  const char* insects;
  const char* coins;
  bool boat;
  bool offered;
};

void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class FreePassageTest : public CharacterDataPanelTest,
                        public testing::WithParamInterface<FreeCase> {};

TEST_P(FreePassageTest, StuckPlayerIsOfferedTheBoatOnlyWhenEveryConditionHolds) {
  const FreeCase& c = GetParam();
  Boot();
  // Has to come before PlaceBoat, since clearing the registry would remove that boat as well;
  // without it the case with no boat would still find the island's own.
  ForgetTheIslandsBoat();
  if (c.boat) PlaceBoat(200);
  panel_->txtInsectCount->SetText(c.insects);
  panel_->txtCoin->SetText(c.coins);
  spy_->deliveries.clear();
  // The two labels above are filled without a message. Only this one runs the check, so at most
  // one offer is expected from it.
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowFishAmount, Msg::MsgArgs::Of(c.fish));
  EXPECT_EQ(spy_->Count(MsgRegisterName::GoNextIslandFree), c.offered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Counters, FreePassageTest,
                         testing::Values(FreeCase{"BelowThePrice", 0.0f, "0", "199", true, true},
                                         FreeCase{"AtThePrice", 0.0f, "0", "200", true, false},
                                         FreeCase{"InDebt", 0.0f, "0", "-5", true, true},
                                         FreeCase{"FractionalFish", 0.5f, "0", "0", true, false},
                                         FreeCase{"InsectsLeft", 0.0f, "3", "0", true, false},
                                         FreeCase{"NoBoat", 0.0f, "0", "0", false, false},
                                         FreeCase{"CoinTextNotANumber", 0.0f, "0", "12abc", true,
                                                  false},
                                         FreeCase{"CoinTextEmpty", 0.0f, "0", "", true, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(CharacterDataPanelTest, EveryCounterChangeRunsTheCheckAndTheBoatsRemainingPriceCounts) {
  Boot();
  ForgetTheIslandsBoat();
  BoatArea& boat = PlaceBoat(200);
  spy_->deliveries.clear();  // the start's own check, once the counters were restored
  panel_->txtFishCount->SetText("0");
  panel_->txtInsectCount->SetText("0");
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowCoin, Msg::MsgArgs::Of(150));
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::AddInsect, Msg::MsgArgs::Of(0.0f));
  EXPECT_EQ(spy_->Count(MsgRegisterName::GoNextIslandFree), 2);
  boat.unlockCoin = 150;  // partly paid: the remaining price is what counts
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowFishAmount, Msg::MsgArgs::Of(0.0f));
  EXPECT_EQ(spy_->Count(MsgRegisterName::GoNextIslandFree), 2);
}

// The panel opens before the character and its carriers have reported what the save holds. Its
// first check waits for them: a save with the island fished out and a jar still on the back is
// not stuck (that fish sells), and one with nothing left is offered the boat at once.
TEST_F(CharacterDataPanelTest, TheStartsCheckJudgesTheRestoredCounters) {
  for (const int jars : {1, 0}) {
    SCOPED_TRACE(std::to_string(jars) + " fish on the back");
    {
      auto save = OpenSave();
      save->SetBool("IsFirstEnterGame", true);
      save->SetInt("CurrentLevelIndex", 1);
      save->SetBool("FishShop2", true);
      save->SetBool("InsectShop2", true);
      save->SetBool("IsHasInsectNet", true);
      for (const char* stock : {"FishPond3", "FishPond4", "FishPond5", "Grassland3"}) {
        save->SetInt(stock, 0);
      }
      save->SetInt("BackPackFishAmount", jars);
      save->SetInt("Coin", 0);
    }
    Boot();
    RunFor(0.5);
    const auto* boat = Mgr::AreaMgr::Instance().GetArea<BoatArea>();
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(panel_->txtFishCount->Text(), std::to_string(jars));
    EXPECT_EQ(boat->IsFree(), jars == 0);
    EXPECT_EQ(boat->textUnLock->Text(), jars == 0 ? "Free" : std::to_string(boat->unlockCoin));
    QuitGame();
  }
}

TEST_F(CharacterDataPanelTest, TwoSalesInOneFrameFlyTwoCoinsThatCreditOnLanding) {
  Boot();
  RunFor(0.5);  // the start's bounce and coin sound are over
  QuietCoinSound();
  const int before = Coins();
  const int chimes = coinSound_->playCount;
  SendAddCoin(15);
  SendAddCoin(15);
  Frame();
  EXPECT_EQ(FlyingCoins(), 2);
  EXPECT_EQ(panel_->CoinsInFlight(), 2);

  // Just short of the flight's length: the purse, the label, the sound and the scale must all be
  // unchanged while the coins are in the air.
  RunFor(2.75);
  EXPECT_EQ(Coins(), before);
  EXPECT_EQ(coinSound_->playCount, chimes);
  EXPECT_EQ(CoinBox().LocalScale(), pc::Vec3(1.0f));
  EXPECT_EQ(panel_->txtCoin->Text(), std::to_string(before));

  // Carries both coins over their landing, where 15 + 15 reach the purse and the label together.
  RunFor(0.1);
  EXPECT_EQ(Coins(), before + 30);
  EXPECT_EQ(panel_->txtCoin->Text(), std::to_string(before + 30));
  EXPECT_GT(coinSound_->playCount, chimes);
  EXPECT_GT(CoinBox().LocalScale().x, 1.0f);
  EXPECT_EQ(panel_->CoinsInFlight(), 0);
  Frame();
  EXPECT_EQ(FlyingCoins(), 0);
  RunFor(0.5);
  EXPECT_NEAR(CoinBox().LocalScale().x, 1.0f, 1e-5f);
}

TEST_F(CharacterDataPanelTest, StaggeredSalesEachCreditTheirOwnPriceInLandingOrder) {
  Boot();
  const int before = Coins();
  SendAddCoin(15);
  RunFor(0.5);
  SendAddCoin(10);
  // The first coin is now 0.5 + 2.35 = 2.85 s old and has landed; the second is 2.35 s old. Only
  // the first price of 15 may be credited, and the next half second brings the other 10.
  RunFor(2.35);  // the first has landed, the second is still 0.45 s out
  EXPECT_EQ(Coins(), before + 15);
  EXPECT_EQ(panel_->txtCoin->Text(), std::to_string(before + 15));
  EXPECT_EQ(panel_->CoinsInFlight(), 1);
  RunFor(0.5);
  EXPECT_EQ(Coins(), before + 25);
  EXPECT_EQ(panel_->txtCoin->Text(), std::to_string(before + 25));
}

TEST_F(CharacterDataPanelTest, NewCoinTotalShowsBouncesAndChimes) {
  Boot();
  RunFor(0.5);
  QuietCoinSound();
  // A value that differs from the one sent, so the "0" below can only come from the message. It
  // also shows that a total of zero is displayed.
  panel_->txtCoin->SetText("55");
  const int chimes = coinSound_->playCount;
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowCoin, Msg::MsgArgs::Of(0));
  EXPECT_EQ(panel_->txtCoin->Text(), "0");
  EXPECT_EQ(coinSound_->playCount, chimes + 1);
  // Looks in the middle of the bounce, when the box is clearly enlarged; 0.4 s later it has to be
  // back at its normal size.
  RunFor(0.15);
  EXPECT_GT(CoinBox().LocalScale().x, 1.05f);
  RunFor(0.4);
  EXPECT_NEAR(CoinBox().LocalScale().x, 1.0f, 1e-5f);
}

TEST_F(CharacterDataPanelTest, AmountCountersShowTheShortestFormAndBounceSilently) {
  Boot();
  RunFor(0.5);
  QuietCoinSound();
  const int chimes = coinSound_->playCount;
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowFishAmount, Msg::MsgArgs::Of(2.5f));
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::AddInsect, Msg::MsgArgs::Of(7.0f));
  EXPECT_EQ(panel_->txtFishCount->Text(), "2.5");
  EXPECT_EQ(panel_->txtInsectCount->Text(), "7");
  RunFor(0.15);
  EXPECT_GT(panel_->txtFishCount->GetTransform().Parent()->LocalScale().x, 1.05f);
  EXPECT_GT(panel_->txtInsectCount->GetTransform().Parent()->LocalScale().x, 1.05f);
  // Both amounts bounced, but the coin sound belongs to the coin total alone.
  EXPECT_EQ(coinSound_->playCount, chimes);
}

TEST(FormatAmount, WholeAmountsHaveNoPointAndFractionsTheirShortestDigits) {
  // 0.1f must not show the extra digits of its binary value, and 1000000 must not turn into
  // exponent form.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},      {7.0f, "7"},   {2.5f, "2.5"},         {20.0f, "20"},
      {-1.0f, "-1"},    {0.1f, "0.1"}, {100000.0f, "100000"}, {1000000.0f, "1000000"},
      {12.75f, "12.75"}};
  for (const auto& [amount, text] : cases) EXPECT_EQ(FormatAmount(amount), text) << amount;
}

TEST_F(CharacterDataPanelTest, ClosedPanelStopsCountingAmountsButKeepsTheCoinTotal) {
  Boot();
  Mgr::UIMgr::Instance().Close(PanelType::CharacterDataPanel);
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowFishAmount, Msg::MsgArgs::Of(3.0f));
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowCoin, Msg::MsgArgs::Of(77));
  // Closing removes the handler for the fish amount, so 3 never reaches the label, while the coin
  // total below still follows its message.
  EXPECT_NE(panel_->txtFishCount->Text(), "3");
  EXPECT_EQ(panel_->txtCoin->Text(), "77");
  EXPECT_EQ(MsgDispatcher::HandlerCount(MsgRegisterName::AddCoin), 0u);

  // Opening again registers the amounts once more; the coin handler stays single.
  Mgr::UIMgr::Instance().OpenPanel(PanelType::CharacterDataPanel);
  // The coin handler survived the closing, so opening again must not add a second one.
  EXPECT_EQ(MsgDispatcher::HandlerCount(MsgRegisterName::ShowCoin), 1u);
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::ShowFishAmount, Msg::MsgArgs::Of(3.0f));
  EXPECT_EQ(panel_->txtFishCount->Text(), "3");
}

TEST_F(CharacterDataPanelTest, CoinsStillFlyingAtQuitAreCreditedBeforeThePurseIsSaved) {
  Boot();
  const int before = Coins();
  SendAddCoin(15);
  SendAddCoin(10);
  // Well short of the landing, so both coins are still unpaid when the game quits.
  RunFor(1.5);
  ASSERT_EQ(panel_->CoinsInFlight(), 2);
  const nlohmann::json state = session_->DumpState();
  EXPECT_EQ(state["statusPanel"]["coinsInFlight"], 2);
  // The dump reports the two coins as in flight and leaves their 15 + 10 out of the purse;
  // quitting then adds the 25 before saving.
  EXPECT_EQ(state["player"]["coin"], before);
  QuitGame();
  EXPECT_EQ(OpenSave()->GetInt("Coin"), before + 25);
}

TEST_F(CharacterDataPanelTest, RestartShowsTheRestoredCoinsAndCarriedAmounts) {
  // The values are written before Boot, since the labels are checked right after the start, with
  // no message sent by the test.
  OpenSave()->SetInt("Coin", 120);
  OpenSave()->SetInt("BackPackFishAmount", 4);
  OpenSave()->SetInt("BackPackInsectAmount", 3);
  Boot();
  EXPECT_EQ(panel_->txtCoin->Text(), "120");
  EXPECT_EQ(panel_->txtFishCount->Text(), "4");
  EXPECT_EQ(panel_->txtInsectCount->Text(), "3");

  const nlohmann::json state = session_->DumpState();
  // The status panel's entries are the label texts, hence the quotes; the player's entries are
  // numbers.
  EXPECT_EQ(state["statusPanel"]["coins"], "120");
  EXPECT_EQ(state["statusPanel"]["fish"], "4");
  EXPECT_EQ(state["statusPanel"]["island"], "ISLAND 1");
  EXPECT_EQ(state["player"]["coin"], 120);
  EXPECT_EQ(state["player"]["carryType"], "NonCreel");
  EXPECT_EQ(state["player"]["backPack"]["fishAmount"], 4.0f);
  EXPECT_EQ(state["player"]["backPack"]["fishJars"], 4);
  EXPECT_EQ(state["level"]["index"], 0);
  EXPECT_EQ(state["level"]["root"], "Level0");
  ASSERT_TRUE(state["level"]["areas"].is_array());
  // Without this flag the loop would pass without a single check if no area had the path it looks
  // for.
  bool sawPond = false;
  for (const auto& area : state["level"]["areas"]) {
    if (area["path"] == "Levels/Level0/Areas/FishPond1") {
      sawPond = true;
      EXPECT_EQ(area["class"], "FishPondArea");
      EXPECT_EQ(area["remaining"], 80);
    }
  }
  EXPECT_TRUE(sawPond);
}

// --- the look of the HUD

// "+N" over the coin counter: the coins that land together are summed in one, which pops up
// and is gone within a second; the counter itself keeps showing the bare total.
TEST_F(CharacterDataPanelTest, CoinsLandingTogetherShowOnePlusTheirSumThatGoesAway) {
  Boot();
  RunFor(0.5);
  const int before = Coins();
  EXPECT_EQ(panel_->CoinGain(), nullptr);
  SendAddCoin(15);
  SendAddCoin(15);
  RunFor(0.05);
  SendAddCoin(10);
  // The first two land in one frame, the third 0.05 s later: all within the window.
  RunFor(2.85);
  ASSERT_NE(panel_->CoinGain(), nullptr);
  EXPECT_EQ(panel_->CoinGain()->Text(), "+40");
  EXPECT_EQ(panel_->txtCoin->Text(), std::to_string(before + 40));
  const pc::SceneObject* gain = &panel_->CoinGain()->Object();
  EXPECT_EQ(gain->Name(), CharacterDataPanel::kGainName);
  EXPECT_GT(panel_->CoinGain()->Alpha(), 0.5f);
  RunFor(CharacterDataPanel::kGainTime + 0.1);
  EXPECT_EQ(panel_->CoinGain(), nullptr);
  EXPECT_EQ(World().FindByPath("UIRoot/CharacterDataPanel(Clone)/CoinGain"), nullptr);

  // A coin landing well after the last starts a "+N" of its own.
  SendAddCoin(15);
  RunFor(2.85);
  ASSERT_NE(panel_->CoinGain(), nullptr);
  EXPECT_EQ(panel_->CoinGain()->Text(), "+15");
}

// Each counter shows its drawn icon beside its number: an image object of its own, so the
// counter's text stays a bare number.
TEST_F(CharacterDataPanelTest, EachCounterHasItsIconBesideItsBareNumber) {
  Boot();
  const struct {
    pc::UIText* text;
    pc::Icon icon;
  } counters[] = {{panel_->txtFishCount.Get(), pc::Icon::Fish},
                  {panel_->txtInsectCount.Get(), pc::Icon::Insect},
                  {panel_->txtCoin.Get(), pc::Icon::Coin}};
  for (const auto& c : counters) {
    ASSERT_NE(c.text, nullptr);
    SCOPED_TRACE(pc::IconName(c.icon));
    pc::Transform* box = c.text->GetTransform().Parent();
    pc::Transform* icon = box->Find("Icon");
    ASSERT_NE(icon, nullptr);
    const auto* image = icon->Object().GetComponent<pc::UIImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pc::IconOfSprite(image->sprite), c.icon);
    EXPECT_EQ(icon->Object().GetComponent<pc::UIText>(), nullptr);
    EXPECT_TRUE(ParseWholeNumber(c.text->Text())) << c.text->Text();
  }
}

// A price label carries the icon of what it takes, as the islands' content sets it.
TEST_F(CharacterDataPanelTest, PriceLabelsCarryTheIconOfWhatTheyTake) {
  Boot();
  const struct {
    const char* path;
    pc::Icon icon;
  } labels[] = {{"Levels/Level0/Areas/FishShop1/Label", pc::Icon::Fish},
                {"Levels/Level0/Areas/InsectShop1/Label", pc::Icon::Insect},
                {"Levels/Level0/Areas/InsectNet1/Label", pc::Icon::Coin},
                {"Levels/Level0/Areas/Ladder1/LockCir/Label", pc::Icon::Coin},
                {"Levels/Level0/Areas/Boat1/LockCir/Label", pc::Icon::Coin},
                {"Levels/Level0/Areas/FishPond1/Label", pc::Icon::Fish},
                {"Levels/Level0/Areas/Boat1/UnlockCir/Label", pc::Icon::None}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.path);
    pc::SceneObject* object = World().FindByPath(l.path);
    ASSERT_NE(object, nullptr);
    const auto* label = object->GetComponent<pc::TextLabel3D>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->icon, l.icon);
    // The text stays what the game and the built-in player read: a number, or "SAIL".
    EXPECT_TRUE(ParseWholeNumber(label->Text()) || label->Text() == "SAIL") << label->Text();
  }
}

// The counters fit a phone's screen: inside it with margins, apart from each other and from
// the buttons, whatever its size and shape.
TEST_F(CharacterDataPanelTest, TheCountersFitNarrowPhonesAndTallOnesWithMargins) {
  Boot();
  const char* counters[] = {"FishBox", "InsectBox", "CoinBox"};
  const char* others[] = {"ChangeModel", "CarryMode", "LevelName", "LevelTitle"};
  const auto rectOf = [&](const char* name) {
    pc::SceneObject* object =
        World().FindByPath(std::string("UIRoot/CharacterDataPanel(Clone)/") + name);
    EXPECT_NE(object, nullptr) << name;
    return object->GetComponent<pc::UIRect>()->ScreenRectangle();
  };
  const auto apart = [](const pc::ScreenRect& a, const pc::ScreenRect& b) {
    return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
  };
  for (const pc::Vec2 size : {pc::Vec2(360, 640), pc::Vec2(390, 844), pc::Vec2(540, 960),
                              pc::Vec2(1080, 1920), pc::Vec2(320, 720)}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                 std::to_string(static_cast<int>(size.y)));
    pc::Screen::Of(World()).SetSize(size);
    const float margin = size.x * 0.02f;
    for (const char* name : counters) {
      SCOPED_TRACE(name);
      const pc::ScreenRect r = rectOf(name);
      EXPECT_GE(r.min.x, margin);
      EXPECT_LE(r.max.x, size.x - margin);
      EXPECT_LE(r.max.y, size.y - margin);
      // Wide enough for the icon and a four-digit total.
      EXPECT_GT(r.Size().x, size.x * 0.25f);
      for (const char* other : counters) {
        if (other != name) {
          EXPECT_TRUE(apart(r, rectOf(other))) << other;
        }
      }
      for (const char* other : others) EXPECT_TRUE(apart(r, rectOf(other))) << other;
    }
    // The caption's pills never run under the buttons either.
    for (const char* caption : {"LevelName", "LevelTitle"}) {
      for (const char* button : {"ChangeModel", "CarryMode"}) {
        EXPECT_TRUE(apart(rectOf(caption), rectOf(button))) << caption << " " << button;
      }
    }
  }
}

// WCAG 2 contrast of two colours: (lighter + 0.05) / (darker + 0.05) of their relative
// luminances.
double Channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(pc::Color c) {
  return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}
double Contrast(pc::Color a, pc::Color b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
pc::Color Over(pc::Color top, pc::Color below) {
  const auto mix = [&](float t, float b) { return t * top.a + b * (1.0f - top.a); };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1.0f};
}

// The caption and the island's name read on their pills over anything the island shows:
// the pills are see-through, so the worst case is the brightest ground under them.
TEST_F(CharacterDataPanelTest, TheCaptionKeepsAContrastOfAtLeastFourAndAHalfToOne) {
  Boot();
  const pc::Color backgrounds[] = {{1.0f, 1.0f, 1.0f, 1.0f},     // nothing is brighter
                                   {0.96f, 0.88f, 0.66f, 1.0f},  // sunlit sand
                                   {0.13f, 0.58f, 0.78f, 1.0f},  // the sea
                                   {0.45f, 0.78f, 0.3f, 1.0f}};  // grass
  for (pc::UIText* line : {panel_->levelName.Get(), panel_->levelTitle.Get()}) {
    ASSERT_NE(line, nullptr);
    SCOPED_TRACE(line->Object().Parent()->Name());
    const auto* pill = line->Object().Parent()->GetComponent<pc::UIImage>();
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(line->outline);
    for (const pc::Color& ground : backgrounds) {
      EXPECT_GE(Contrast(line->color, Over(pill->color, ground)), 4.5);
    }
  }
}

// An island whose content gives it no name shows the caption alone.
class IslandNameTest : public pctest::PanelWorldTest {};

TEST_F(IslandNameTest, AnIslandWithoutANameShowsNoSecondLine) {
  MakeWorld();
  MakeCanvases();
  Mgr::LevelsMgr& levels = MakeIslands({IslandJson(), IslandJson(), IslandJson()});
  Frames(1);
  levels.StartLevel();
  auto* panel = Open<CharacterDataPanel>(PanelType::CharacterDataPanel);
  ASSERT_TRUE(panel && panel->levelTitle);
  EXPECT_EQ(panel->levelName->Text(), "ISLAND 1");
  EXPECT_EQ(panel->levelTitle->Text(), "");
  EXPECT_FALSE(panel->levelTitle->Object().ActiveInHierarchy());
  // Named, then nameless again: the line comes and goes with the island.
  levels.StartNextLevel();
  levels.GetLevel()->islandName = "Test Rock";
  panel->ChangedLevel();
  EXPECT_EQ(panel->levelName->Text(), "ISLAND 2");
  EXPECT_EQ(panel->levelTitle->Text(), "Test Rock");
  EXPECT_TRUE(panel->levelTitle->Object().ActiveInHierarchy());
  levels.StartNextLevel();
  panel->ChangedLevel();
  EXPECT_EQ(panel->levelName->Text(), "ISLAND 3");
  EXPECT_FALSE(panel->levelTitle->Object().ActiveInHierarchy());
}

}  // namespace
