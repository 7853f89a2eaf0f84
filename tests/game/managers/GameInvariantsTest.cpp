// The game's rules, checked after every frame (--check-invariants): each is broken on purpose
// on the real game and seen to stop the run with a line naming it; the islands played as they
// should be break none.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIText.h"
#include "game/common/PanelType.h"
#include "game/common/BackPackData.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/CharacterData.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/CoinLedger.h"
#include "game/managers/GameInvariants.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgDispatcher.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameFixture.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using Pebblecove::GameLogic::AreaBase;
using Pebblecove::GameLogic::BoatArea;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::GrasslandArea;
using Pebblecove::GameLogic::SellFishArea;

// Writes a purse at every checkpoint that is not the one the character holds: a save writer
// gone wrong.
class WrongPurseWriter : public pc::Component {
 protected:
  void OnApplicationQuit() override {
    if (auto* save = GetWorld().Save()) save->SetInt("Coin", 424242);
  }
};

class GameInvariantsTest : public pctest::GameFixture {
 protected:
  // Plays island `index` (0 is the guided first one) as a returning player, rules on.
  void Start(int index = 0) {
    AsReturningPlayer();
    if (index > 0) {
      // Every later island is reached with the net the first one sells.
      const auto save = OpenSave();
      save->SetInt("CurrentLevelIndex", index);
      save->SetBool("IsHasInsectNet", true);
    }
    checkInvariants_ = true;
    StartGame();
    RunFor(1.0);
    ASSERT_EQ(session_->BrokenInvariant(), "");
    character_ = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
    ASSERT_NE(character_, nullptr);
  }

 public:
  // What the table's faults reach for.
  pc::World& W() { return World(); }
  template <class A>
  A* Area(const std::string& path) {
    pc::SceneObject* object = World().FindByPath(path);
    return object != nullptr ? object->GetComponent<A>() : nullptr;
  }
  // Empties every pond and grassland of the island, labels and all, as catching them would.
  void EmptyStocks(bool grasslandsToo = true) {
    for (FishPondArea* pond : World().FindComponents<FishPondArea>(true)) {
      pond->fishCount = pond->resAmount = 0;
      if (pond->textMesh) pond->textMesh->SetText("0");
    }
    if (!grasslandsToo) return;
    for (GrasslandArea* grass : World().FindComponents<GrasslandArea>(true)) {
      grass->insectCount = grass->resAmount = 0;
      if (grass->textMesh) grass->textMesh->SetText("0");
    }
  }

 protected:
  std::string RunUntilBroken(double seconds) {
    RunUntil([&] { return !session_->BrokenInvariant().empty(); }, seconds);
    return session_->BrokenInvariant();
  }

  CharacterCtr* character_ = nullptr;
  int index_ = 0;
};

struct Fault {
  const char* name;
  std::function<void(GameInvariantsTest&, CharacterCtr&)> make;
  const char* rule;   // the line starts with it, after the frame
  const char* names;  // and names this object or value
  int island = 0;     // the first island unless the fault needs a later one
};

class BrokenRuleTest : public GameInvariantsTest, public testing::WithParamInterface<Fault> {};

TEST_P(BrokenRuleTest, StopsTheRunWithALineNamingTheFrameTheRuleAndTheObject) {
  Start(GetParam().island);
  const int64_t frame = World().FrameCount();
  GetParam().make(*this, *character_);
  const std::string broken = RunUntilBroken(6.0);
  ASSERT_NE(broken, "") << GetParam().name;
  EXPECT_EQ(broken.rfind("invariant broken at frame ", 0), 0u) << broken;
  EXPECT_NE(broken.find(std::string("): ") + GetParam().rule), std::string::npos) << broken;
  EXPECT_NE(broken.find(GetParam().names), std::string::npos) << broken;
  // The run stands still where it broke: no frame runs on.
  const int64_t stopped = World().FrameCount();
  EXPECT_GT(stopped, frame);
  Frame();
  EXPECT_EQ(World().FrameCount(), stopped);
}

INSTANTIATE_TEST_SUITE_P(
    EachRule, BrokenRuleTest,
    testing::Values(
        Fault{"CoinFromNothing", [](auto&, CharacterCtr& c) { c.characterData->AddCoin(7); },
              "coins:", "purse 7"},
        Fault{"SaleCoinThatNeverFlies",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                Mgr::CoinLedger::Of(fixture.W()).Sold(15);
              },
              "coins:", "sales 15"},
        Fault{"JarsThatDoNotMatchTheBackpack",
              [](auto&, CharacterCtr& c) { c.backPack->backPackData->SetFishAmount(3.0f); },
              "jars:", "carries 3 GlassFish"},
        Fault{"JarsThatNeverLand", [](auto&, CharacterCtr& c) { c.backPack->AddFishCount(2); },
              "jars:", "still waits for 2 GlassFish"},
        Fault{"PocketLevelBelowOne",
              [](auto&, CharacterCtr& c) { c.fishPocket->pocketData->SetLevel(0); },
              "bounds:", "fish pocket level is 0"},
        Fault{"PondHoldingMoreThanTheIslandGaveIt",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                auto* pond = fixture.Area<FishPondArea>("Levels/Level0/Areas/FishPond1");
                pond->fishCount += 1;
              },
              "bounds:", "Levels/Level0/Areas/FishPond1 remaining"},
        Fault{"ShopPriceBelowZero",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                fixture.Area<SellFishArea>("Levels/Level0/Areas/FishShop1/SellFishCollider")
                    ->unLockFishAmount = -1;
              },
              "bounds:", "SellFishCollider remaining is -1"},
        Fault{"CharacterBelowTheGround",
              [](auto&, CharacterCtr& c) {
                c.GetTransform().SetPosition({0.0f, -3.0f, 0.0f});
              },
              "position:", "below the ground"},
        Fault{"CharacterOffTheIsland",
              [](auto&, CharacterCtr& c) {
                c.GetTransform().SetPosition({300.0f, 0.5f, 0.0f});
              },
              "position:", "is off Levels/Level0"},
        Fault{"LockedShopWithoutItsLock",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                fixture.Area<SellFishArea>("Levels/Level0/Areas/FishShop1/SellFishCollider")
                    ->lockCir->SetActive(false);
              },
              "lock state:", "is locked but its lock circle is hidden"},
        Fault{"CounterThatShowsAnotherCarrier",
              [](auto&, CharacterCtr&) {
                // What a carry switch that does not tell the counters leaves: the backpack's
                // catch still showing while the pocket is carried.
                auto* panel = dynamic_cast<Pebblecove::GameLogic::UI::CharacterDataPanel*>(
                    Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
                ASSERT_NE(panel, nullptr);
                panel->txtFishCount->SetText("24");
              },
              "counters:", "shows 24 fish and 0 insects, but"},
        Fault{"PriceLabelThatSaysAnotherPrice",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                fixture.Area<SellFishArea>("Levels/Level0/Areas/FishShop1/SellFishCollider")
                    ->textUnLock->SetText("3");
              },
              "lock state:", "but its label reads \"3\""},
        Fault{"ObjectsThatLeak",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                for (int i = 0; i <= Mgr::GameInvariants::kMaxObjects; ++i) {
                  fixture.W().CreateObject("Leak");
                }
              },
              "live counts:", "scene objects, above the cap"},
        Fault{"CheckpointThatSavesAnotherPurse",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                fixture.W().CreateObject("Writer").AddComponent<WrongPurseWriter>();
                fixture.W().RequestCheckpoint();
              },
              "checkpoint:", "\"Coin\" holds 424242, the game holds 0"},
        Fault{"FreePassageNeverGranted",
              [](GameInvariantsTest& fixture, CharacterCtr&) {
                // Nothing to catch, sell or pay with, and no counter change to tell the boat
                // (the second island's, in sight from the start).
                fixture.EmptyStocks();
              },
              "free passage:", "Boat2/BoatCollider is not free", 1}),
    [](const testing::TestParamInfo<Fault>& instance) { return std::string(instance.param.name); });

TEST_F(GameInvariantsTest, TheBoatFreedWhenNothingIsLeftKeepsEveryRule) {
  index_ = 1;
  Start(index_);
  EmptyStocks();
  // A counter change is when the status panel looks at the player's lot.
  Msg::MsgDispatcher::SendLogicMsg(nullptr, Msg::MsgRegisterName::ShowCoin,
                                   Msg::MsgArgs::Of(character_->characterData->Coin()));
  RunFor(2.0);
  EXPECT_EQ(session_->BrokenInvariant(), "");
  EXPECT_TRUE(Mgr::AreaMgr::Instance().GetArea<BoatArea>()->IsFree());
}

TEST_F(GameInvariantsTest, InsectsLeftWithoutANetOrTheCoinsForOneLeaveTheBoatFree) {
  // The first island's ponds emptied and the coins spent before the net: the meadows' insects
  // cannot be caught, and the boat sees that as it sees a plateau no ladder climbs to.
  Start(0);
  ASSERT_FALSE(character_->isHasInsectNet);
  ASSERT_EQ(character_->characterData->Coin(), 0);
  EmptyStocks(/*grasslandsToo=*/false);
  for (GrasslandArea* grass : World().FindComponents<GrasslandArea>(true)) {
    ASSERT_GT(grass->resAmount, 0);
    Mgr::AreaMgr::Instance().SetArea(grass);
  }
  // The boat in sight, as the island shows it once its goals are met.
  BoatArea* boat = Mgr::AreaMgr::Instance().GetArea<BoatArea>();
  ASSERT_NE(boat, nullptr);
  boat->Object().Parent()->SetActive(true);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, Msg::MsgRegisterName::ShowCoin,
                                   Msg::MsgArgs::Of(character_->characterData->Coin()));
  RunFor(2.0);
  EXPECT_EQ(session_->BrokenInvariant(), "");
  EXPECT_TRUE(boat->IsFree());
}

TEST_F(GameInvariantsTest, PlateausUpLaddersThePurseCannotPayLeaveTheBoatFreeNotAStuckPlayer) {
  // The cliff island's two plateaus, each up a ladder: the ground emptied and its coins spent
  // (on upgrades, say) before either ladder.
  index_ = 3;
  Start(index_);
  for (FishPondArea* pond : World().FindComponents<FishPondArea>(true)) {
    bool up = false;
    for (auto* ladder : World().FindComponents<Pebblecove::GameLogic::LadderArea>(true)) {
      up = up || ladder->LeadsTo(*pond);
    }
    ASSERT_TRUE(up) << pond->Object().Path() << " should be up a ladder";
  }
  for (GrasslandArea* grass : World().FindComponents<GrasslandArea>(true)) {
    bool up = false;
    for (auto* ladder : World().FindComponents<Pebblecove::GameLogic::LadderArea>(true)) {
      up = up || ladder->LeadsTo(*grass);
    }
    if (!up) {
      grass->insectCount = grass->resAmount = 0;
      if (grass->textMesh) grass->textMesh->SetText("0");
    }
  }
  Mgr::GameInvariants rules;
  const Mgr::Holdings h = rules.ReadHoldings(World());
  EXPECT_TRUE(Mgr::FreePassageDue(h)) << Mgr::Describe(h);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, Msg::MsgRegisterName::ShowCoin,
                                   Msg::MsgArgs::Of(character_->characterData->Coin()));
  RunFor(2.0);
  EXPECT_EQ(session_->BrokenInvariant(), "");
  EXPECT_TRUE(Mgr::AreaMgr::Instance().GetArea<BoatArea>()->IsFree());
}

TEST_F(GameInvariantsTest, ABrokenRuleLandsNothingMoreInTheSave) {
  Start();
  session_->Checkpoint();
  ASSERT_TRUE(session_->Save()->Flush());
  character_->characterData->AddCoin(5);  // breaks the coins' rule
  Frame();
  ASSERT_NE(session_->BrokenInvariant(), "");
  EXPECT_FALSE(session_->Quit());
  session_.reset();
  const auto save = OpenSave();
  EXPECT_EQ(save->GetInt("Coin"), 0);
}

// The first island's fish shop stands locked without its lock circle: content the start-up
// check lets through, a rule the first frames break.
void HideTheFishShopsLock(const std::filesystem::path& content) {
  const std::filesystem::path level = content / "Resources/Levels/Level0.json";
  nlohmann::json island = pctest::ReadJson(level);
  std::function<bool(nlohmann::json&)> hide = [&](nlohmann::json& object) {
    if (object.value("name", "") == "LockCir") {
      object["active"] = false;
      return true;
    }
    if (!object.contains("children")) return false;
    for (auto& child : object["children"]) {
      if (hide(child)) return true;
    }
    return false;
  };
  std::function<bool(nlohmann::json&)> find = [&](nlohmann::json& object) {
    if (object.value("name", "") == "FishShop1") return hide(object);
    if (!object.contains("children")) return false;
    for (auto& child : object["children"]) {
      if (find(child)) return true;
    }
    return false;
  };
  ASSERT_TRUE(find(island));
  std::ofstream(level) << island.dump(1);
}

TEST(GameInvariantsProcessTest, ABrokenRuleExitsWithStatusThreeInOneLineAndNoQuitSave) {
  pctest::TempDir dir;
  const std::filesystem::path content = dir.Path() / "content";
  std::filesystem::copy(PEBBLECOVE_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  HideTheFishShopsLock(content);
  const std::string flags = "--headless --autoplay --seconds 30 --content " + content.string() +
                            " --save-dir " + (dir.Path() / "save").string();
  const pctest::RunResult broken = pctest::RunGame(flags + " --check-invariants");
  EXPECT_EQ(broken.status, 3) << broken.output;
  EXPECT_NE(broken.output.find("pebblecove: invariant broken at frame "), std::string::npos)
      << broken.output;
  EXPECT_NE(broken.output.find("lock state: Levels/Level0/Areas/FishShop1/SellFishCollider is "
                               "locked but its lock circle is hidden"),
            std::string::npos)
      << broken.output;
  // Stopped before any checkpoint: the quit pass wrote nothing either.
  {
    std::string error;
    const auto save = pc::SaveStore::Open(dir.Path() / "save", &error);
    ASSERT_TRUE(save) << error;
    EXPECT_FALSE(save->HasKey("Coin"));
  }
  // Without the flag the same run plays its 30 s and quits orderly.
  const pctest::RunResult unchecked = pctest::RunGame(flags);
  EXPECT_EQ(unchecked.status, 0) << unchecked.output;
  const pctest::RunResult help = pctest::RunGame("--help");
  EXPECT_NE(help.output.find("--check-invariants"), std::string::npos);
}

TEST_F(GameInvariantsTest, TheWholeFirstIslandPlaysWithEveryRuleKept) {
  autoplay_ = true;
  checkInvariants_ = true;
  StartGame();
  const bool sailed = RunUntil(
      [&] { return session_->BrokenInvariant() != "" || World().FindByPath("Levels/Level1"); },
      900.0);
  EXPECT_EQ(session_->BrokenInvariant(), "");
  EXPECT_TRUE(sailed);
}

}  // namespace
