#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/input/InputState.h"
#include "game/common/AutoPlayer.h"
#include "game/common/PlayStyle.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::AutoPlayer;
using Pebblecove::GameLogic::AreaBase;
using Pebblecove::GameLogic::CharacterCtr;

class AutoPlayerTest : public pctest::GameFixture {
 protected:
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) session_->Frame(kFrame);
  }
  int LevelIndex() const { return Mgr::LevelsMgr::Instance()->currentLevelIndex; }
  AreaBase& Area(const std::string& path) {
    pc::SceneObject* object = World().FindByPath("Levels/Level0/Areas/" + path);
    EXPECT_NE(object, nullptr) << path;
    return *object->GetComponent<AreaBase>();
  }
};

// The built-in player from a fresh save, through the same joystick, contacts, clips and
// panel presses as a person: the first island's goals come in their order, every price on
// the way is paid, both chests open, and the boat's offer takes it to the second island.
TEST_F(AutoPlayerTest, PlaysTheFirstIslandToTheBoatAndSails) {
  autoplay_ = true;
  StartGame();
  const std::array<const char*, 7> goals = {"FishPond1",   "FishShop1", "InsectNet1", "Grassland1",
                                            "InsectShop1", "Ladder1",   "Boat1"};
  std::array<double, 7> shownAt{};
  shownAt.fill(-1.0);
  bool chestAOpened = false;
  bool chestBOpened = false;
  bool offerSeen = false;
  constexpr double kLimit = 8 * 60.0;
  while (LevelIndex() == 0 && World().Time() < kLimit) {
    session_->Frame(kFrame);
    if (LevelIndex() != 0) break;
    for (size_t i = 0; i < goals.size(); ++i) {
      pc::SceneObject* goal = World().FindByPath(std::string("Levels/Level0/Areas/") + goals[i]);
      if (shownAt[i] < 0.0 && goal != nullptr && goal->ActiveInHierarchy()) {
        shownAt[i] = World().Time();
      }
    }
    chestAOpened = chestAOpened || World().FindByPath("Levels/Level0/Areas/FishShop1/ChestA1/Money")
                                           ->GetTransform()
                                           .ChildCount() == 0;
    chestBOpened =
        chestBOpened || World().FindByPath("Levels/Level0/Areas/InsectShop1/ChestB1/Money")
                                ->GetTransform()
                                .ChildCount() == 0;
    auto* offer = Mgr::UIMgr::Instance().Panel(PanelType::GoNextLevelPanel);
    offerSeen = offerSeen || (offer != nullptr && offer->Object().ActiveInHierarchy());
  }
  ASSERT_EQ(LevelIndex(), 1) << "still on the first island after " << World().Time() << " s";
  for (size_t i = 0; i < goals.size(); ++i) {
    RecordProperty(std::string("shown_") + goals[i], std::to_string(shownAt[i]));
    EXPECT_GE(shownAt[i], 0.0) << goals[i] << " never shown";
    if (i > 0) {
      EXPECT_GE(shownAt[i], shownAt[i - 1]) << goals[i] << " before the goal ahead of it";
    }
  }
  RecordProperty("sailed_at", std::to_string(World().Time()));
  EXPECT_TRUE(chestAOpened);
  EXPECT_TRUE(chestBOpened);
  EXPECT_TRUE(offerSeen);

  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  EXPECT_TRUE(character->isHasInsectNet);
  // The backpack's five a catch beat any pocket level within reach: no upgrade pays off.
  EXPECT_EQ(character->carryType, CarryType::NonCreel);
  EXPECT_EQ(character->fishPocket->pocketData->Level(), 1);
  // The black panel sends the trip at full black; the second island is built at once.
  RunFor(2.5);
  EXPECT_NE(World().FindByPath("Levels/Level1"), nullptr);
  EXPECT_EQ(World().FindByPath("Levels/Level0"), nullptr);
}

// On the second island it goes on by itself: fishing, opening the shop and selling there.
TEST_F(AutoPlayerTest, GoesOnPlayingOnTheSecondIsland) {
  autoplay_ = true;
  OpenSave()->SetInt("CurrentLevelIndex", 1);
  AsReturningPlayer();
  StartGame();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  RunFor(90.0);
  auto* shop = World()
                   .FindByPath("Levels/Level1/Areas/FishShop2/SellFishCollider")
                   ->GetComponent<AreaBase>();
  EXPECT_EQ(shop->areaLockState, AreaLockState::UnLock);
  EXPECT_GT(character->characterData->Coin(), 0);
}

// Where the backpack brings no more than the pocket does, the pocket's levels pay: the player
// buys one at the upgrade area as soon as coins are spare, then carries in the pocket (key A,
// pressed with empty hands) and goes on fishing, selling and paying in that mode.
TEST_F(AutoPlayerTest, SwitchesToThePocketAndUpgradesItWhenThatCatchesMore) {
  autoplay_ = true;
  AsReturningPlayer();
  {
    auto save = OpenSave();
    save->SetInt("Coin", 5000);  // the ladder is paid first, then an upgrade is spare
    save->SetBool("FishShop1", true);
  }
  StartGame();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  character->backPack->fishCount = 1;
  character->backPack->insectCount = 1;
  const auto pocketLevel = [&] { return character->fishPocket->pocketData->Level(); };
  const double limit = World().Time() + 120.0;
  while (World().Time() < limit &&
         !(pocketLevel() >= 2 && character->carryType == CarryType::Creel &&
           character->fishPocket->pocketData->Amount() > 0.0f)) {
    session_->Frame(kFrame);
  }
  EXPECT_GE(pocketLevel(), 2) << "no upgrade bought in " << World().Time() << " s";
  EXPECT_EQ(character->carryType, CarryType::Creel);
  EXPECT_GT(character->fishPocket->pocketData->Amount(), 0.0f) << "fish caught into the pocket";
  EXPECT_LE(character->characterData->Coin(), 5000 - AutoPlayer::kUpgradePrice);
}

// The upgrade sheet opens on stepping into the stall. A player standing in it with the sheet
// shut (closed a moment before the coins for a level had all landed) steps out and back in to
// buy the level, rather than wait in the stall for a sheet that never opens again.
TEST_F(AutoPlayerTest, StepsOutOfTheStallAndBackInWhenItsSheetWasShut) {
  autoplay_ = true;
  AsReturningPlayer();
  {
    // The first island open and its chests taken: a level is all the purse has left to buy.
    auto save = OpenSave();
    save->SetInt("Coin", 5000);
    for (const char* key : {"FishShop1", "InsectNet1", "IsHasInsectNet", "InsectShop1", "Ladder1",
                            "ChestA1IsOpened", "ChestB1IsOpened"}) {
      save->SetBool(key, true);
    }
  }
  StartGame();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  character->backPack->fishCount = 1;  // the pocket's next level out-catches the back
  character->backPack->insectCount = 1;
  const pc::SceneObject* stall = World().FindByPath("Levels/Level0/Areas/Upgrade1/UpgradeCollider");
  ASSERT_NE(stall, nullptr);
  character->GetTransform().SetPosition(stall->GetTransform().Position());
  auto sheetShown = [] {
    auto* sheet = Mgr::UIMgr::Instance().Panel(PanelType::UpgradePanel);
    return sheet != nullptr && sheet->Object().ActiveInHierarchy();
  };
  // In the stall its sheet opens; it is shut again before the player has looked at it.
  const double limit = World().Time() + 2.0;
  while (!sheetShown() && World().Time() < limit) session_->Frame(kFrame);
  ASSERT_TRUE(sheetShown()) << "standing in the stall opened no sheet";
  Mgr::UIMgr::Instance().Close(PanelType::UpgradePanel);
  ASSERT_FALSE(sheetShown());

  const auto pocketLevel = [&] { return character->fishPocket->pocketData->Level(); };
  bool leftTheStall = false;
  const double until = World().Time() + 30.0;
  while (pocketLevel() < 2 && World().Time() < until) {
    session_->Frame(kFrame);
    const pc::Vec3 at = character->GetTransform().Position();
    const pc::Vec3 middle = stall->GetTransform().Position();
    leftTheStall = leftTheStall || glm::distance(pc::Vec2(at.x, at.z), pc::Vec2(middle.x, middle.z)) > 3.5f;
  }
  EXPECT_TRUE(leftTheStall) << "it never stepped out of the stall";
  EXPECT_EQ(pocketLevel(), 2) << "no level bought in 30 s";
  EXPECT_EQ(character->characterData->Coin(), 5000 - AutoPlayer::kUpgradePrice);
}

// The same island, purse and backpack of one a catch as above, played without upgrades: no
// level is bought, A is never pressed, and the catch goes onto the back as jars.
TEST_F(AutoPlayerTest, WithoutUpgradesKeepsTheBackpackAndBuysNoLevel) {
  autoplay_ = true;
  autoplayUpgrades_ = pc::AutoplayUpgrades::Never;
  AsReturningPlayer();
  {
    auto save = OpenSave();
    save->SetInt("Coin", 5000);
    save->SetBool("FishShop1", true);
  }
  StartGame();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  character->backPack->fishCount = 1;
  character->backPack->insectCount = 1;
  bool caughtOnTheBack = false;
  const double limit = World().Time() + 60.0;
  while (World().Time() < limit) {
    session_->Frame(kFrame);
    ASSERT_EQ(character->carryType, CarryType::NonCreel) << "at " << World().Time() << " s";
    ASSERT_EQ(character->fishPocket->pocketData->Level(), 1) << "at " << World().Time() << " s";
    const auto& jars = *character->backPack->backPackData;
    caughtOnTheBack = caughtOnTheBack || jars.FishAmount() > 0.0f || jars.InsectAmount() > 0.0f;
  }
  EXPECT_EQ(character->insectNet->insectNetData->Level(), 1);
  EXPECT_EQ(character->fishPocket->pocketData->Amount(), 0.0f);
  EXPECT_EQ(character->insectNet->insectNetData->Amount(), 0.0f);
  EXPECT_TRUE(caughtOnTheBack) << "it went on catching, into the backpack";
}

// Which level the player buys with the coins it has spare beyond the island's prices.
TEST(AutoPlayerUpgradeChoice, BuysTheLevelThatOutCatchesTheBackpack) {
  using Upgrade = AutoPlayer::Upgrade;
  constexpr auto kPays = pc::AutoplayUpgrades::WhenItPays;
  struct Case {
    const char* what;
    pc::AutoplayUpgrades policy;
    AutoPlayer::Yields yields;  // backpack fish, insects; pocket level, net level
    bool hasNet;
    int32_t spare;
    Upgrade expected;
  };
  const Case cases[] = {
      {"the backpack's five beat any level near", kPays, {5, 5, 1, 1}, true, 5000, Upgrade::None},
      {"one a catch: the pocket's 1.05 beats it", kPays, {1, 5, 1, 1}, true, 200, Upgrade::Pocket},
      {"199 spare buys nothing", kPays, {1, 1, 1, 1}, true, 199, Upgrade::None},
      {"nothing spare once the prices are put by", kPays, {1, 1, 1, 1}, true, -50, Upgrade::None},
      {"the net's 1.05 beats one insect", kPays, {5, 1, 1, 1}, true, 200, Upgrade::Net},
      {"no net owned: its level waits", kPays, {5, 1, 1, 1}, false, 5000, Upgrade::None},
      {"both pay: the pocket on a tie", kPays, {1, 1, 3, 3}, true, 400, Upgrade::Pocket},
      {"both pay: the lower level first", kPays, {1, 1, 3, 2}, true, 400, Upgrade::Net},
      {"both pay: the lower pocket first", kPays, {1, 1, 2, 4}, true, 400, Upgrade::Pocket},
      // Level 21 brings 2 a catch: the next one (2.05) first beats a backpack of two.
      {"two a catch: level 20 is not enough", kPays, {2, 5, 20, 1}, true, 400, Upgrade::None},
      {"two a catch: level 21 raises past it", kPays, {2, 5, 21, 1}, true, 400, Upgrade::Pocket},
      {"never, with every reason to buy",
       pc::AutoplayUpgrades::Never,
       {1, 1, 1, 1},
       true,
       5000,
       Upgrade::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoPlayer::ChooseUpgrade(c.policy, c.yields, c.hasNet, c.spare), c.expected)
        << c.what;
  }
}

// A hand-edited save with a purse and a pond's count near the top of 32 bits. The count reads
// as the most a save keeps, and the player reads the purse and the labels as whole numbers (as
// floats they round up to 2^31, past what an int32 holds), so it plays on as on any save: it
// fishes that pond, and with the fish shop open it pays the net stand out of the full purse.
TEST_F(AutoPlayerTest, PlaysOnWithAPurseAndAPondNearTheTopOf32Bits) {
  struct Case {
    const char* what;
    int32_t coins;
    bool shopOpen;
    std::function<bool(const CharacterCtr&)> done;
  };
  const AreaBase* pond = nullptr;
  const Case cases[] = {
      {"fishes the pond", 2147483000, false,
       [&](const CharacterCtr&) { return pond->Remaining() < 10'000'000; }},
      {"buys the net", INT32_MAX, true, [](const CharacterCtr& c) { return c.isHasInsectNet; }},
  };
  autoplay_ = true;
  // A purse this full would otherwise buy level after level before anything else.
  autoplayUpgrades_ = pc::AutoplayUpgrades::Never;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuitGame();
    for (const auto& entry : std::filesystem::directory_iterator(saveDir_.Path())) {
      std::filesystem::remove_all(entry.path());
    }
    AsReturningPlayer();
    {
      auto save = OpenSave();
      save->SetInt("Coin", c.coins);
      save->SetInt("FishPond1", INT32_MAX - 47);
      if (c.shopOpen) save->SetBool("FishShop1", true);
    }
    StartGame();
    pond = &Area("FishPond1");
    auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
    EXPECT_TRUE(RunUntil([&] { return c.done(*character); }, 60.0))
        << "not done in " << World().Time() << " s";
  }
}

TEST_F(AutoPlayerTest, WithoutTheFlagNobodyMoves) {
  AsReturningPlayer();  // the opening camera flight holds the character still anyway
  StartGame();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  const pc::Vec3 start = character->GetTransform().Position();
  RunFor(3.0);
  EXPECT_LT(glm::distance(character->GetTransform().Position(), start), 0.01f);
}

}  // namespace

namespace {

// The second island with a purse that pays everything on it, played by a player who presses
// Stay on the boat's offer with the given chance: the offers it saw (up to three) and whether
// it sailed.
class StayOnOfferTest : public AutoPlayerTest {
 protected:
  std::pair<int, bool> Play(float staysOnOffer) {
    {
      auto save = OpenSave();
      save->SetBool("IsFirstEnterGame", true);
      save->SetInt("CurrentLevelIndex", 1);
      save->SetInt("Coin", 5000);
    }
    StartGame();
    Pebblecove::PlayStyle style;
    style.staysOnOffer = staysOnOffer;
    style.idlesPerMinute = 0.001f;  // a whim of no weight: only so the style is not the plain one
    EXPECT_FALSE(style.Efficient());
    pc::InputState::Of(World()).AddSource(
        std::make_unique<AutoPlayer>(pc::AutoplayUpgrades::WhenItPays, style, 3u));
    int offers = 0;
    bool shown = false;
    bool sailed = false;
    const double limit = World().Time() + 240.0;
    while (World().Time() < limit && offers < 3 && !sailed) {
      Frame();
      auto* offer = Mgr::UIMgr::Instance().Panel(PanelType::GoNextLevelPanel);
      const bool now = offer != nullptr && offer->Object().ActiveInHierarchy();
      offers += now && !shown ? 1 : 0;
      shown = now;
      auto* black = Mgr::UIMgr::Instance().Panel(PanelType::BlackPanel);
      sailed = LevelIndex() != 1 || (black != nullptr && black->Object().ActiveInHierarchy());
    }
    return {offers, sailed};
  }
};

// Pressing Stay every time keeps the player on the island, and the offer comes back each time
// it walks into the boat again.
TEST_F(StayOnOfferTest, StayingEveryTimeKeepsThePlayerAndTheOfferComesBack) {
  const auto [offers, sailed] = Play(1.0f);
  EXPECT_FALSE(sailed);
  EXPECT_EQ(offers, 3) << "the offer did not come back after Stay within " << World().Time()
                       << " s";
}

TEST_F(StayOnOfferTest, NeverStayingSailsAtTheFirstOffer) {
  const auto [offers, sailed] = Play(0.0f);
  EXPECT_TRUE(sailed);
  EXPECT_EQ(offers, 1);
}

}  // namespace
