#pragma once

// A disk that fails on cue: a file layer under SQLite, registered as the default while a test
// holds it, that passes every call to the system's own layer until it is armed. Armed, it fails
// the Nth read, write, sync or lock from then on; or the power goes at the Nth write or sync:
// that call and every later one fail, and ApplyPowerCut puts each file back as its last sync
// left it, the way a disk comes back after the cut.

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace pctest {

enum class Fault { Read, Write, Sync, Lock, PowerCut };

class FaultVfs {
 public:
  FaultVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(sizeof(File));
    vfs_.zName = "pebblecove-faults";
    vfs_.pAppData = nullptr;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
      return self_->real_->xFullPathname(self_->real_, name, size, out);
    };
    self_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultVfs() {
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
    self_ = nullptr;
  }
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Counting from now, the nth call of that kind fails (for a power cut: the nth write or sync).
  void Arm(Fault kind, int n) {
    kind_ = kind;
    failAt_ = n;
    calls_ = 0;
    failed_ = false;
    powerOff_ = false;
  }
  void Disarm() {
    failAt_ = 0;
    powerOff_ = false;
  }
  // The system's own layer, for reading past this one.
  const char* RealName() const { return real_->zName; }
  // True once the armed call came.
  bool Failed() const { return failed_; }

  // Every file as its last sync left it: what was written since is gone, a file made since is
  // gone, a file deleted stays deleted.
  void ApplyPowerCut() {
    for (const auto& [path, content] : synced_) {
      std::error_code ignored;
      if (!content) {
        std::filesystem::remove(path, ignored);
      } else {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << *content;
      }
    }
  }

 private:
  struct File {
    sqlite3_file base;  // first: SQLite sees this
    sqlite3_file* real;
    const char* name;  // valid until the file is closed
  };

  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static const char* Name(sqlite3_file* f) { return reinterpret_cast<File*>(f)->name; }

  static std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // True when this call fails.
  static bool FailNow(Fault kind) {
    FaultVfs& s = *self_;
    if (s.powerOff_) return true;
    if (s.failAt_ == 0) return false;
    const bool counts = s.kind_ == Fault::PowerCut ? (kind == Fault::Write || kind == Fault::Sync)
                                                   : kind == s.kind_;
    if (!counts || ++s.calls_ != s.failAt_) return false;
    s.failed_ = true;
    if (s.kind_ == Fault::PowerCut) s.powerOff_ = true;
    return true;
  }
  static bool PowerOff() { return self_->powerOff_; }

  static int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    const int rc = real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
  }
  static int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    if (FailNow(Fault::Read)) return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), out, n, at);
  }
  static int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    if (FailNow(Fault::Write)) return SQLITE_IOERR_WRITE;
    return Real(f)->pMethods->xWrite(Real(f), in, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (PowerOff()) return SQLITE_IOERR_TRUNCATE;
    return Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (FailNow(Fault::Sync)) return SQLITE_IOERR_FSYNC;
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    if (rc == SQLITE_OK && Name(f) != nullptr) self_->synced_[Name(f)] = ReadWhole(Name(f));
    return rc;
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    if (PowerOff()) return SQLITE_IOERR_FSTAT;
    return Real(f)->pMethods->xFileSize(Real(f), size);
  }
  static int Lock(sqlite3_file* f, int level) {
    if (FailNow(Fault::Lock)) return SQLITE_IOERR_LOCK;
    return Real(f)->pMethods->xLock(Real(f), level);
  }
  static int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
  }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    if (PowerOff()) return SQLITE_IOERR_CHECKRESERVEDLOCK;
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
  }

  static constexpr sqlite3_io_methods kMethods = {1,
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

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    FaultVfs& s = *self_;
    auto* wrapper = reinterpret_cast<File*>(file);
    wrapper->base.pMethods = nullptr;
    wrapper->name = name;
    if (s.powerOff_) return SQLITE_IOERR;
    // What is on the disk when a file is first seen counts as synced.
    if (name != nullptr && s.synced_.find(name) == s.synced_.end()) {
      s.synced_[name] = ReadWhole(name);
    }
    wrapper->real = static_cast<sqlite3_file*>(sqlite3_malloc(s.real_->szOsFile));
    if (wrapper->real == nullptr) return SQLITE_NOMEM;
    std::memset(wrapper->real, 0, static_cast<size_t>(s.real_->szOsFile));
    const int rc = s.real_->xOpen(s.real_, name, wrapper->real, flags, outFlags);
    if (rc != SQLITE_OK) {
      sqlite3_free(wrapper->real);
      return rc;
    }
    wrapper->base.pMethods = &kMethods;
    return SQLITE_OK;
  }
  static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (PowerOff()) return SQLITE_IOERR_DELETE;
    const int rc = self_->real_->xDelete(self_->real_, name, syncDir);
    if (rc == SQLITE_OK) self_->synced_[name] = std::nullopt;
    return rc;
  }
  static int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (PowerOff()) return SQLITE_IOERR_ACCESS;
    return self_->real_->xAccess(self_->real_, name, flags, out);
  }

  static inline FaultVfs* self_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  Fault kind_ = Fault::Write;
  int failAt_ = 0;
  int calls_ = 0;
  bool failed_ = false;
  bool powerOff_ = false;
  // Each file's content as of its last sync (none: the file is not there).
  std::map<std::string, std::optional<std::string>> synced_;
};

}  // namespace pctest
