// Checkpoints: the game writes what its quit would write, while it plays on unchanged.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/SaveMgr.h"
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

// Another program on the save file, as a player's sqlite3 or a backup tool would be.
class OtherProgram {
 public:
  explicit OtherProgram(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~OtherProgram() { sqlite3_close(db_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  bool Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The committed value as this program sees it; nullopt when absent.
  std::optional<int64_t> IntValue(const char* key) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?1", -1, &query, nullptr);
    sqlite3_bind_text(query, 1, key, -1, nullptr);
    std::optional<int64_t> value;
    if (sqlite3_step(query) == SQLITE_ROW) value = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

struct HoldCase {
  const char* name;
  const char* hold;  // what the other program does and keeps open
  const char* letGo;
};

class HeldSaveTest : public CheckpointTest, public testing::WithParamInterface<HoldCase> {
 protected:
  fs::path File() const { return saveDir_.Path() / "Pebblecove.db"; }
};

// The file held while the player sells: no frame waits for it (a wait on the game's thread
// would be counted however short), the checkpoint a frame's write asks for is put off and
// tried again less and less often, and once the hold ends the next try lands all of it.
TEST_P(HeldSaveTest, NoFrameWaitsAndTheFirstFreeCheckpointLandsEverything) {
  SetUpSale(4);
  StartGame();
  pc::SaveStore& save = *session_->Save();
  ASSERT_TRUE(save.Flush());
  ASSERT_FALSE(save.HoldsWrites());
  OtherProgram other(File());
  ASSERT_TRUE(other.Exec(GetParam().hold));
  ASSERT_TRUE(other.Exec("SELECT count(*) FROM kv"));

  Mgr::SaveMgr::Instance()->SaveData("Probe", 7);  // as the net stand's purchase is written
  StandIn(kShop);
  constexpr int kFrames = 180;
  for (int i = 0; i < kFrames; ++i) session_->Frame(kFrame);
  EXPECT_EQ(save.LockWaitsOnOpeningThread(), 0);
  EXPECT_EQ(save.LockWaitsOnOtherThreads(), 0);
  // A commit that met an open read may still be on its way back, however many frames ran
  // meanwhile (frames here take no wall time); the frame after it has come back puts it off.
  save.Flush();
  session_->Frame(kFrame);
  save.Flush();  // and a try that frame started has come back too, held again
  EXPECT_EQ(save.LockWaitsOnOpeningThread(), 0);
  EXPECT_TRUE(save.HoldsWrites());
  EXPECT_EQ(Mgr::SaveMgr::Instance()->LoadDataOr<int>("Probe", 0), 7) << "read back as written";
  const int tries = session_->PutOffCount();
  EXPECT_GT(tries, 0);
  // Doubling from one frame to the longest gap: 1, 2, 4, ..., 32, 32, ...
  EXPECT_LE(tries, 6 + kFrames / pc::GameSession::kLongestCheckpointRetryFrames) << "backs off";
  EXPECT_EQ(Character().backPack->backPackData->FishAmount(), 0) << "the sales went on";
  EXPECT_EQ(other.IntValue("Probe"), std::nullopt);
  EXPECT_EQ(other.IntValue("Coin"), 40);

  ASSERT_TRUE(other.Exec(GetParam().letGo));
  ASSERT_TRUE(RunUntil([&] { return !save.HoldsWrites(); }, 2.0));
  ASSERT_TRUE(save.Flush());
  const auto* shop = World().FindByPath(kShop)->GetComponent<SellFishArea>();
  EXPECT_EQ(other.IntValue("Probe"), 7);
  EXPECT_EQ(other.IntValue("Coin"), 40 + 4 * shop->fishPrice) << "coins in the air included";
  EXPECT_EQ(other.IntValue("BackPackFishAmount"), 0);
  EXPECT_EQ(save.LockWaitsOnOpeningThread(), 0);
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldSaveTest,
                         testing::Values(HoldCase{"WriteLock", "BEGIN IMMEDIATE", "ROLLBACK"},
                                         HoldCase{"ExclusiveLock", "BEGIN EXCLUSIVE", "ROLLBACK"},
                                         HoldCase{"OpenRead", "BEGIN", "COMMIT"}),
                         [](const testing::TestParamInfo<HoldCase>& instance) {
                           return std::string(instance.param.name);
                         });

// The quit is the last word: what the hold put off lands with it once the hold is gone, and
// while the hold lasts the quit waits for it, bounded, and says it could not save.
TEST_F(CheckpointTest, AQuitLandsWhatTheHoldPutOffOrSaysItCouldNot) {
  for (const bool letGoFirst : {true, false}) {
    SCOPED_TRACE(letGoFirst ? "the hold is gone by the quit" : "the hold lasts");
    SetUpSale(4);
    StartGame();
    session_->Save()->SetLockWait(50);
    auto other = std::make_unique<OtherProgram>(saveDir_.Path() / "Pebblecove.db");
    ASSERT_TRUE(other->Exec("BEGIN EXCLUSIVE"));
    Mgr::SaveMgr::Instance()->SaveData("Probe", 7);
    RunFor(1.0);
    ASSERT_TRUE(session_->Save()->BatchPutOff());
    EXPECT_EQ(session_->Save()->LockWaitsOnOpeningThread(), 0);
    if (letGoFirst) other.reset();
    EXPECT_EQ(session_->Quit(), letGoFirst);
    EXPECT_EQ(session_->Save()->LockWaitsOnOpeningThread() > 0, !letGoFirst) << "waited at quit";
    session_.reset();
    other.reset();
    auto save = OpenSave();
    EXPECT_EQ(save->HasKey("Probe"), letGoFirst);
    EXPECT_EQ(save->HasKey("FishPocketLevel"), letGoFirst) << "the quit's own keys";
    EXPECT_EQ(save->GetInt("Coin"), 40);
    save.reset();
    fs::remove(saveDir_.Path() / "Pebblecove.db");
  }
}

}  // namespace
