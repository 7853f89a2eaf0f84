// Checkpoints: the game writes what its quit would write, while it plays on unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/UIMgr.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::SellFishArea;

namespace fs = std::filesystem;

using Pebblecove::GameLogic::AreaBase;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::UI::CharacterDataPanel;

constexpr const char* kShop = "Levels/Level1/Areas/FishShop2/SellFishCollider";

class CheckpointTest : public pctest::GameFixture {
 protected:
  // The second island with its fish shop open and fish on the back, the player in the shop.
  void SetUpSale(int fish, bool shopOpen = true) {
    AsReturningPlayer();
    auto save = OpenSave();
    save->SetInt("CurrentLevelIndex", 1);
    save->SetBool("FishShop2", shopOpen);
    save->SetInt("BackPackFishAmount", fish);
    save->SetInt("Coin", 40);
  }
  void StandIn(const char* path) {
    Character().GetTransform().SetPosition(World().FindByPath(path)->GetTransform().Position());
  }
  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }
  CharacterDataPanel& Panel() {
    return *dynamic_cast<CharacterDataPanel*>(
        Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
  }
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) session_->Frame(kFrame);
  }
  static std::map<std::string, std::string> Keys(pc::SaveStore& save) {
    std::map<std::string, std::string> keys;
    for (const pc::SaveEntry& e : save.Entries()) {
      keys[e.key] = std::visit(
          [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
              return v;
            } else {
              return std::to_string(v);
            }
          },
          e.value);
    }
    return keys;
  }
};

// Coins still in the air are in the saved purse; they keep flying and land as usual, and the
// purse they land in is the one the checkpoint saved.
TEST_F(CheckpointTest, CoinsInTheAirAreSavedAndStillLand) {
  SetUpSale(4);
  StartGame();
  StandIn(kShop);
  RunFor(1.0);  // a few sales: their coins wait at the shop, then fly
  const int32_t purse = Character().characterData->Coin();
  const int64_t flying = Panel().ValueInFlight();
  ASSERT_GT(flying, 0);
  ASSERT_TRUE(session_->Checkpoint());
  EXPECT_EQ(OpenSave()->GetInt("Coin"), purse + flying);
  EXPECT_EQ(Character().characterData->Coin(), purse) << "nothing landed early";
  EXPECT_EQ(Panel().ValueInFlight(), flying) << "nothing stopped flying";
  EXPECT_EQ(OpenSave()->GetInt("BackPackFishAmount"),
            static_cast<int>(Character().backPack->backPackData->FishAmount()));
  RunFor(4.0);
  EXPECT_EQ(Panel().CoinsInFlight(), 0);
  const auto* shop = World()
                         .FindByPath("Levels/Level1/Areas/FishShop2/SellFishCollider")
                         ->GetComponent<SellFishArea>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Character().characterData->Coin(), 40 + 4 * shop->fishPrice);
}

// A checkpoint and a quit taken at the same moment of the same play leave the same save.
TEST_F(CheckpointTest, ACheckpointSavesWhatAQuitAtThatMomentWould) {
  SetUpSale(6);
  const fs::path quitDir = saveDir_.Path() / "quit";
  fs::create_directories(quitDir);
  fs::copy_file(saveDir_.Path() / "Pebblecove.db", quitDir / "Pebblecove.db");

  StartGame();
  StandIn(kShop);
  RunFor(1.3);
  ASSERT_GT(Panel().CoinsInFlight(), 0);
  ASSERT_TRUE(session_->Checkpoint());
  const auto checkpoint = Keys(*OpenSave());
  session_.reset();

  pc::Options options = MakeOptions();
  options.saveDir = quitDir;
  std::string error;
  session_ = pc::GameSession::Create(options, Pebblecove::MakeGameHooks(), error);
  ASSERT_TRUE(session_) << error;
  ASSERT_TRUE(session_->Boot());
  session_->Frame(kFrame);
  session_->Frame(kFrame);
  StandIn(kShop);
  RunFor(1.3);
  ASSERT_TRUE(session_->Quit());
  session_.reset();
  std::string quitError;
  auto quitSave = pc::SaveStore::Open(quitDir, &quitError);
  ASSERT_TRUE(quitSave) << quitError;
  EXPECT_EQ(checkpoint, Keys(*quitSave));
}

// Opening a place is saved at once, without waiting for a quit or the timer.
TEST_F(CheckpointTest, AnUnlockIsSavedInTheFrameItHappens) {
  SetUpSale(20, /*shopOpen=*/false);
  StartGame();
  StandIn(kShop);
  auto* shop = World().FindByPath(kShop)->GetComponent<AreaBase>();
  const int before = session_->CheckpointCount();
  const double limit = World().Time() + 5.0;
  while (shop->areaLockState == AreaLockState::Locked && World().Time() < limit) {
    session_->Frame(kFrame);
  }
  ASSERT_EQ(shop->areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(session_->CheckpointCount(), before + 1);
  ASSERT_TRUE(session_->Save()->Flush()) << "its commit, off the frame, landed";
  auto save = OpenSave();
  EXPECT_EQ(save->GetBool("FishShop2"), true);
  EXPECT_EQ(save->GetInt("BackPackFishAmount"),
            static_cast<int>(Character().backPack->backPackData->FishAmount()));
}

// Nothing happening, a checkpoint still comes every 30 s of game time.
TEST_F(CheckpointTest, ACheckpointComesEveryThirtySeconds) {
  AsReturningPlayer();
  StartGame();
  RunFor(29.0);
  EXPECT_EQ(session_->CheckpointCount(), 0);
  EXPECT_FALSE(OpenSave()->HasKey("Coin"));
  RunFor(1.5);
  EXPECT_EQ(session_->CheckpointCount(), 1);
  ASSERT_TRUE(session_->Save()->Flush());
  EXPECT_EQ(OpenSave()->GetInt("Coin"), 0);
  RunFor(30.0);
  EXPECT_EQ(session_->CheckpointCount(), 2);
}

}  // namespace
