// The running game on a disk that fails: a checkpoint or the quit meets a failed read, write,
// sync or lock, or the power goes, at every call in turn. Each case leaves the save of the
// moment before or the one being written, never a mix; a failure is told in one warning and
// the game plays on; and the next start works.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "game/gameplay/CharacterCtr.h"
#include "support/FaultVfs.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

using pctest::Fault;
using Pebblecove::GameLogic::CharacterCtr;

enum class Moment { Checkpoint, Quit };

struct FaultCase {
  const char* name;
  Fault kind;
  Moment moment;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SaveFaultTest : public pctest::GameFixture, public testing::WithParamInterface<FaultCase> {
 protected:
  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }

  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) session_->Frame(kFrame);
  }

  // A first island played a little, its state checkpointed; then the purse changes, so that
  // the next save differs from the one on the disk. Returns the save on the disk.
  std::string PlayUpToTheSave() {
    std::error_code ignored;
    fs::remove_all(saveDir_.Path(), ignored);
    fs::create_directories(saveDir_.Path());
    AsReturningPlayer();
    OpenSave()->SetInt("Coin", 40);
    StartGame();
    RunFor(1.0);
    EXPECT_TRUE(session_->Checkpoint());
    Character().characterData->AddCoin(77);
    return OnDisk();
  }

  // The save as the next start finds it, read past the failing layer.
  std::string OnDisk() const {
    sqlite3* db = nullptr;
    const std::string file = (saveDir_.Path() / "Pebblecove.db").string();
    std::string digest = "unreadable";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, disk_->RealName()) == SQLITE_OK) {
      sqlite3_stmt* query = nullptr;
      sqlite3_prepare_v2(db,
                         "SELECT group_concat(key || '=' || quote(value), ';') FROM "
                         "(SELECT key, value FROM kv ORDER BY key)",
                         -1, &query, nullptr);
      if (query != nullptr && sqlite3_step(query) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(query, 0);
        digest = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      }
      sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return digest;
  }

  // Takes the save of the moment; true when the game says it landed.
  bool Save(Moment moment) {
    if (moment == Moment::Checkpoint) return session_->Checkpoint(/*inBackground=*/false);
    const bool saved = session_->Quit();
    session_.reset();
    return saved;
  }

  std::unique_ptr<pctest::FaultVfs> disk_ = std::make_unique<pctest::FaultVfs>();
};

TEST_P(SaveFaultTest, EveryFailedCallLeavesTheSaveBeforeOrTheNewOneAndPlayGoesOn) {
  const FaultCase& c = GetParam();
  // What the save holds when nothing fails.
  const std::string before = PlayUpToTheSave();
  ASSERT_TRUE(Save(c.moment));
  const std::string after = OnDisk();
  ASSERT_NE(before, after);

  int failedCases = 0;
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    session_.reset();
    ASSERT_EQ(PlayUpToTheSave(), before);
    bool saved = false;
    int warnings = 0;
    {
      pc::LogCapture log;
      disk_->Arm(c.kind, n);
      saved = Save(c.moment);
      for (const pc::LogLine& line : log.Lines()) {
        warnings += line.level == pc::LogLevel::Warning ? 1 : 0;
      }
    }
    const bool failed = disk_->Failed();
    failedCases += failed ? 1 : 0;
    if (c.kind == Fault::PowerCut) {
      // The game goes with the power: nothing it does after the cut reaches the disk.
      session_.reset();
      disk_->ApplyPowerCut();
    } else {
      EXPECT_EQ(warnings, saved ? 0 : 1) << "a failed save is told once";
    }
    disk_->Disarm();
    const std::string held = OnDisk();
    EXPECT_TRUE(held == before || held == after) << held;
    if (saved) {
      EXPECT_EQ(held, after) << "told saved, yet the save is not there";
    }

    if (session_) {
      // The game plays on, and its next checkpoint lands.
      const double time = World().Time();
      RunFor(1.0);
      EXPECT_GT(World().Time(), time);
      EXPECT_TRUE(session_->Checkpoint(/*inBackground=*/false));
      EXPECT_NE(OnDisk(), before);
    }
    // The next start works and can save.
    StartGame();
    ASSERT_NE(World().FindWithTag("Player"), nullptr);
    EXPECT_TRUE(session_->Quit());
    if (!failed) break;  // past the last call of that kind: the rest would pass alike
  }
  EXPECT_GT(failedCases, 0) << "the sweep made no call fail";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SaveFaultTest,
    testing::Values(FaultCase{"CheckpointRead", Fault::Read, Moment::Checkpoint},
                    FaultCase{"CheckpointWrite", Fault::Write, Moment::Checkpoint},
                    FaultCase{"CheckpointSync", Fault::Sync, Moment::Checkpoint},
                    FaultCase{"CheckpointLock", Fault::Lock, Moment::Checkpoint},
                    FaultCase{"CheckpointPowerCut", Fault::PowerCut, Moment::Checkpoint},
                    FaultCase{"QuitRead", Fault::Read, Moment::Quit},
                    FaultCase{"QuitWrite", Fault::Write, Moment::Quit},
                    FaultCase{"QuitSync", Fault::Sync, Moment::Quit},
                    FaultCase{"QuitLock", Fault::Lock, Moment::Quit},
                    FaultCase{"QuitPowerCut", Fault::PowerCut, Moment::Quit}),
    [](const testing::TestParamInfo<FaultCase>& instance) {
      return std::string(instance.param.name);
    });

}  // namespace
