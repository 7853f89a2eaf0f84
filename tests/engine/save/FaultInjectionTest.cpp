// The save under a disk that fails: the Nth read, write, sync or lock fails, or the power goes
// at the Nth write or sync. Swept over N for a quit-like batch, every case leaves the old save
// or the new one, whole, with at most one warning, and the next start reads it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using pctest::Fault;

struct SweepCase {
  const char* name;
  Fault kind;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class FaultSweep : public testing::TestWithParam<SweepCase> {
 protected:
  // The old save: a few keys, written through the system's own layer.
  static void Seed(const fs::path& folder) {
    auto store = pc::SaveStore::Open(folder, nullptr);
    ASSERT_TRUE(store);
    store->BeginBatch();
    for (int i = 0; i < 20; ++i) store->SetInt("Key" + std::to_string(i), i);
    ASSERT_TRUE(store->CommitBatch());
  }

  // What the save holds, read back; empty when it cannot be read.
  static std::map<std::string, int> Held(const fs::path& folder) {
    std::map<std::string, int> held;
    auto store = pc::SaveStore::Open(folder, nullptr);
    if (!store) return held;
    for (const pc::SaveEntry& e : store->Entries()) held[e.key] = std::get<int32_t>(e.value);
    return held;
  }
};

// A quit-like batch rewrites every key: each one failing call of the sweep leaves the old
// save whole or the new one whole, tells it in at most one warning, and the next start works.
TEST_P(FaultSweep, EveryFailedCallLeavesTheOldSaveOrTheNew) {
  const SweepCase& c = GetParam();
  std::map<std::string, int> before;
  std::map<std::string, int> after;
  for (int i = 0; i < 20; ++i) {
    before["Key" + std::to_string(i)] = i;
    after["Key" + std::to_string(i)] = 100 + i;
  }
  int failedCases = 0;
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    pctest::TempDir dir;
    Seed(dir.Path());
    bool committed = false;
    bool failed = false;
    {
      pctest::FaultVfs disk;
      pc::LogCapture log;
      disk.Arm(c.kind, n);
      std::string error;
      std::unique_ptr<pc::SaveStore> store = pc::SaveStore::Open(dir.Path(), &error);
      if (store) {
        store->SetLockWait(0);
        store->BeginBatch();
        for (int i = 0; i < 20; ++i) store->SetInt("Key" + std::to_string(i), 100 + i);
        committed = store->CommitBatch();
      }
      failed = disk.Failed();
      // A save that cannot be opened is one line of `error`, and the file stays as it was.
      if (!store) {
        EXPECT_FALSE(error.empty());
      }
      if (c.kind == Fault::PowerCut) {
        // The game is gone with the power: nothing it does from here reaches the disk.
        store.reset();
        disk.ApplyPowerCut();
      }
      int warnings = 0;
      std::string told;
      for (const pc::LogLine& line : log.Lines()) {
        if (line.level != pc::LogLevel::Warning) continue;
        ++warnings;
        told += line.text + "\n";
      }
      if (c.kind != Fault::PowerCut) {
        // However many keys it stopped, a failed save is told in one warning.
        EXPECT_LE(warnings, 1) << told;
        EXPECT_EQ(warnings, committed || !store ? 0 : 1) << told;
      }
    }
    failedCases += failed ? 1 : 0;
    const std::map<std::string, int> held = Held(dir.Path());
    EXPECT_TRUE(held == before || held == after) << "a mix, or nothing readable";
    if (committed) {
      EXPECT_EQ(held, after) << "told saved, yet the save is not there";
    }
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
          << "a sound save was moved aside";
    }
    // The next start works on the system's own layer and can save again.
    auto next = pc::SaveStore::Open(dir.Path(), nullptr);
    ASSERT_TRUE(next);
    next->SetInt("Key0", 7);
    EXPECT_EQ(next->GetInt("Key0"), 7);
    if (!failed) break;  // past the last call of that kind: the rest would pass alike
  }
  EXPECT_GT(failedCases, 0) << "the sweep made no call fail";
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultSweep,
                         testing::Values(SweepCase{"Read", Fault::Read},
                                         SweepCase{"Write", Fault::Write},
                                         SweepCase{"Sync", Fault::Sync},
                                         SweepCase{"Lock", Fault::Lock},
                                         SweepCase{"PowerCut", Fault::PowerCut}),
                         [](const testing::TestParamInfo<SweepCase>& instance) {
                           return std::string(instance.param.name);
                         });

}  // namespace
