#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pc {

namespace save_internal {
// Out of line so that only SaveStore.cpp needs the SQLite header.
struct CloseDb {
  void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const;
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
}  // namespace save_internal

enum class SaveType { Int, Bool, Float, String };

// The names written in the type column of the save file.
std::string_view SaveTypeName(SaveType type);

struct SaveEntry {
  std::string key;
  SaveType type = SaveType::Int;
  std::variant<int32_t, bool, float, std::string> value;
};

// The game's key-value save, one SQLite file in the save folder. Nothing here throws: failures
// are logged as warnings and the game keeps running on what could be read.
class SaveStore {
 public:
  // How long a write waits for another process's hold on the file, and how many times a
  // batch's commit is tried.
  static constexpr int kDefaultLockWaitMs = 1000;
  static constexpr int kCommitAttempts = 3;

  // Returns null only when not even a fresh save file can be made; *error (if given) then holds
  // one line saying why. A file that is not a readable save is kept aside, never overwritten.
  static std::unique_ptr<SaveStore> Open(const std::filesystem::path& folder, std::string* error);
  ~SaveStore();

  // For tests that stop the move-aside of an unreadable save after any one of its filesystem
  // steps, as a kill would: the hook hears each step's number from 1 and returns false to stop
  // there (Open then fails). Empty, the default, runs every step.
  static void SetMoveAsideStepHook(std::function<bool(int)> hook);
  // For the same tests: move aside by renaming, as on a disk without hard links (the web
  // page's), instead of linking first.
  static void SetMoveAsideByRenaming(bool renaming);

  const std::filesystem::path& Path() const;
  // A file the game may not write: opened and read, every write skipped (told once, at open).
  bool ReadOnly() const { return readOnly_; }
  // Why the last write or batch that failed did, or empty.
  const std::string& LastFailure() const { return failure_; }
  void SetLockWait(int milliseconds);

  // True for any row under the key, even one that no getter can read.
  bool HasKey(std::string_view key);

  // Absent (with a warning) when the key holds another type than asked for.
  std::optional<int32_t> GetInt(std::string_view key);
  std::optional<bool> GetBool(std::string_view key);
  std::optional<float> GetFloat(std::string_view key);
  std::optional<std::string> GetString(std::string_view key);

  // A write replaces whatever the key held, whatever its type.
  void SetInt(std::string_view key, int32_t value);
  void SetBool(std::string_view key, bool value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);

  // Writes between the outermost Begin and its Commit land together or not at all, so a quit
  // pass cut short leaves the previous save whole. Nested calls are counted; rolling back at
  // any depth abandons the whole batch, and its later writes are dropped with a warning.
  void BeginBatch();
  // False when the batch did not land (the previous save is kept) or the file is read-only.
  bool CommitBatch();
  // The same, with the commit (and its wait for the disk) on a thread of its own, so that a
  // frame does not wait for it; whatever uses the store next waits for it first.
  void CommitBatchInBackground();
  // Waits for a commit in the background; true when the last batch landed.
  bool Flush();
  // True while a commit in the background is still running; never waits.
  bool CommitRunning() const;
  // From here on a write outside a batch opens one instead of landing alone; the owner lands
  // it with the next checkpoint (TakeHeldWrites), so that what a frame writes and the state
  // it leads to land together.
  void HoldWritesForCheckpoint() { holdWrites_ = true; }
  // True when writes are held in an open batch, which the caller now owns and commits.
  bool TakeHeldWrites() { return std::exchange(heldBatch_, false); }
  bool HoldsWrites() const { return heldBatch_; }
  void RollbackBatch();
  bool InBatch() const;

  // The whole save as one line of text, as SQLite quotes it ("Coin=int=35;..."), including
  // what the open batch has written so far; for the crash harness.
  std::string Digest();

  // Every readable row, sorted by key; unreadable rows are left out with a warning.
  std::vector<SaveEntry> Entries();

 private:
  using Value = decltype(SaveEntry::value);

  SaveStore(std::filesystem::path path, save_internal::Db db);
  bool PrepareStatements(std::string* error);
  std::optional<Value> Read(std::string_view key, SaveType wanted);
  void Write(std::string_view key, const Value& value);
  bool DropIfBatchLost(std::string_view key);
  void WarnFailedWrite(std::string_view action, std::string_view key);
  void LoseBatch(std::string reason);
  // Empty when rolled back (or nothing was open); otherwise why not.
  std::string RollbackTransaction();
  void NoteBatchFailure(std::string_view key, std::string reason);
  struct CommitResult {
    bool ok = true;
    std::string failure;
    std::string warning;
  };
  // Closes the outermost batch's books: a value when it is done without a commit.
  std::optional<bool> EndBatch();
  CommitResult RunCommit();
  bool Settle(const CommitResult& result);
  void WaitForCommit();

  std::filesystem::path path_;
  save_internal::Db db_ = nullptr;
  save_internal::Statement select_ = nullptr;
  save_internal::Statement upsert_ = nullptr;
  save_internal::Statement delete_ = nullptr;
  save_internal::Statement entries_ = nullptr;
  int batchDepth_ = 0;
  // Set while the open batch can no longer land whole; says why.
  std::optional<std::string> lostBatchReason_;
  bool readOnly_ = false;
  std::string failure_;
  // The failure last told, until a write succeeds; the same one again is only counted.
  std::string toldFailure_;
  // The first key of the open batch that failed, why, and how many failed after it.
  struct BatchNote {
    std::string key;
    std::string reason;
    int more = 0;
  };
  std::optional<BatchNote> batchNote_;
  std::future<CommitResult> pendingCommit_;
  bool lastCommitLanded_ = true;
  bool holdWrites_ = false;
  bool heldBatch_ = false;
  void HoldIfAlone();
};

}  // namespace pc
