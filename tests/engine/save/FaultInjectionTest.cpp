// The save under a disk that fails: a file layer under SQLite that fails the Nth read, write,
// sync or lock. Swept over N for a quit-like batch, every case leaves the old save or the new
// one, whole, with at most one warning, and the next start reads it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

enum class Fault { Read, Write, Sync, Lock };

// The file layer: the system's own, with one call of one kind made to fail.
struct FaultState {
  Fault kind = Fault::Write;
  int failAt = 0;  // 1-based call of that kind; 0 fails nothing
  int calls = 0;
  bool failed = false;
  sqlite3_vfs* real = nullptr;
};
FaultState g_fault;

struct FaultFile {
  sqlite3_file base;  // first: SQLite sees this
  sqlite3_file* real;
};

bool FailNow(Fault kind) {
  if (g_fault.kind != kind || g_fault.failAt == 0) return false;
  if (++g_fault.calls != g_fault.failAt) return false;
  g_fault.failed = true;
  return true;
}

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int Close(sqlite3_file* f) {
  sqlite3_file* real = Real(f);
  const int rc = real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
  sqlite3_free(real);
  return rc;
}
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  if (FailNow(Fault::Read)) return SQLITE_IOERR_READ;
  return Real(f)->pMethods->xRead(Real(f), out, n, at);
}
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  if (FailNow(Fault::Write)) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (FailNow(Fault::Sync)) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  if (FailNow(Fault::Lock)) return SQLITE_IOERR_LOCK;
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

const sqlite3_io_methods kMethods = {1,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  wrapper->base.pMethods = nullptr;
  wrapper->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_fault.real->szOsFile));
  if (wrapper->real == nullptr) return SQLITE_NOMEM;
  std::memset(wrapper->real, 0, static_cast<size_t>(g_fault.real->szOsFile));
  const int rc = g_fault.real->xOpen(g_fault.real, name, wrapper->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    sqlite3_free(wrapper->real);
    return rc;
  }
  (void)vfs;
  wrapper->base.pMethods = &kMethods;
  return SQLITE_OK;
}

// Everything else goes straight to the system's layer.
sqlite3_vfs MakeVfs() {
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  g_fault.real = real;
  sqlite3_vfs vfs = *real;
  vfs.szOsFile = static_cast<int>(sizeof(FaultFile));
  vfs.zName = "pebblecove-faults";
  vfs.pAppData = real;
  vfs.xOpen = Open;
  vfs.xDelete = [](sqlite3_vfs*, const char* n, int d) {
    return g_fault.real->xDelete(g_fault.real, n, d);
  };
  vfs.xAccess = [](sqlite3_vfs*, const char* n, int f, int* o) {
    return g_fault.real->xAccess(g_fault.real, n, f, o);
  };
  vfs.xFullPathname = [](sqlite3_vfs*, const char* n, int s, char* o) {
    return g_fault.real->xFullPathname(g_fault.real, n, s, o);
  };
  return vfs;
}

struct SweepCase {
  const char* name;
  Fault kind;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class FaultSweep : public testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    vfs_ = MakeVfs();
    real_ = g_fault.real;
  }
  void TearDown() override {
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
    g_fault = {};
  }

  // The old save: a few keys, written through the system's own layer.
  static void Seed(const fs::path& folder) {
    auto store = pc::SaveStore::Open(folder, nullptr);
    ASSERT_TRUE(store);
    store->BeginBatch();
    for (int i = 0; i < 20; ++i) store->SetInt("Key" + std::to_string(i), i);
    ASSERT_TRUE(store->CommitBatch());
  }

  // What the save holds, read back through the system's layer; empty when it cannot be read.
  static std::map<std::string, int> Held(const fs::path& folder) {
    std::map<std::string, int> held;
    auto store = pc::SaveStore::Open(folder, nullptr);
    if (!store) return held;
    for (const pc::SaveEntry& e : store->Entries()) held[e.key] = std::get<int32_t>(e.value);
    return held;
  }

  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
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
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    pctest::TempDir dir;
    Seed(dir.Path());
    g_fault = {.kind = c.kind, .failAt = n, .calls = 0, .failed = false, .real = real_};
    ASSERT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    {
      pc::LogCapture log;
      std::string error;
      auto store = pc::SaveStore::Open(dir.Path(), &error);
      if (store) {
        store->SetLockWait(0);
        store->BeginBatch();
        for (int i = 0; i < 20; ++i) store->SetInt("Key" + std::to_string(i), 100 + i);
        store->CommitBatch();
      }
      int warnings = 0;
      std::string told;
      for (const pc::LogLine& line : log.Lines()) {
        if (line.level != pc::LogLevel::Warning) continue;
        ++warnings;
        told += line.text + "\n";
      }
      // A failure at open is the one line of `error`; one after it is told in one warning,
      // however many keys it stopped.
      EXPECT_LE(warnings, 1) << "a failed save is told once:\n" << told;
    }
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
    failedCases += g_fault.failed ? 1 : 0;
    const std::map<std::string, int> held = Held(dir.Path());
    EXPECT_TRUE(held == before || held == after) << "a mix, or nothing readable";
    // The next start works on the system's own layer and can save again.
    auto next = pc::SaveStore::Open(dir.Path(), nullptr);
    ASSERT_TRUE(next);
    next->SetInt("Key0", 7);
    EXPECT_EQ(next->GetInt("Key0"), 7);
    if (!g_fault.failed) break;  // past the last call of that kind: the rest would pass alike
  }
  EXPECT_GT(failedCases, 0) << "the sweep made no call fail";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultSweep,
    testing::Values(SweepCase{"Read", Fault::Read}, SweepCase{"Write", Fault::Write},
                    SweepCase{"Sync", Fault::Sync}, SweepCase{"Lock", Fault::Lock}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

}  // namespace
