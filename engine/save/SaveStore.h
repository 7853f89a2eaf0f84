#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
  // How long a call that may wait waits for another process's hold on the file (a read, the
  // quit's commit; never a checkpoint of the owner of held writes), and how many times such a
  // commit is tried.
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
  // How many times a call on the thread that opened the store, and one on any other thread,
  // waited for another process's hold on the file.
  int LockWaitsOnOpeningThread() const { return openerLockWaits_.load(); }
  int LockWaitsOnOtherThreads() const { return otherLockWaits_.load(); }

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
  // A commit that found the file held by another program counts: its batch stays open.
  bool HoldsWrites() const { return heldBatch_ || keptOpen_; }
  // For the owner of held writes: opens the held batch if none is open, and puts what it holds
  // into the file. True when its commit may follow. False when another program holds the file:
  // the batch is put off and stays held, its writes kept in memory (and read back from there)
  // until a later try takes the file. Waits for the file, bounded by the lock wait, only when
  // asked; otherwise it never waits for another program.
  bool StartHeldBatch(bool mayWait = false);
  // True while the open batch's writes wait in memory for the file.
  bool BatchPutOff() const { return putOff_.has_value(); }
  void RollbackBatch();
  bool InBatch() const;

  // The whole save as one line of text, as SQLite quotes it ("Coin=int=35;..."), including
  // what the open batch has written so far, once it is in the file (not put off); for the
  // crash harness.
  std::string Digest();

  // Every readable row, sorted by key; unreadable rows are left out with a warning.
  std::vector<SaveEntry> Entries();

 private:
  using Value = decltype(SaveEntry::value);

  SaveStore(std::filesystem::path path, save_internal::Db db);
  bool PrepareStatements(std::string* error);
  std::optional<Value> Read(std::string_view key, SaveType wanted);
  bool FileHasKey(std::string_view key);
  void Write(std::string_view key, const Value& value);
  bool DropIfBatchLost(std::string_view key);
  void WarnFailedWrite(std::string_view action, std::string_view key);
  void LoseBatch(std::string reason);
  // Empty when rolled back (or nothing was open); otherwise why not.
  std::string RollbackTransaction();
  void NoteBatchFailure(std::string_view key, std::string reason);
  struct CommitResult {
    bool ok = true;
    // Not landed, the batch still open: another program held the file.
    bool keptOpen = false;
    std::string failure;
    std::string warning;
  };
  enum class Begun { Yes, Held, Failed };
  // Takes the file's write lock for the open batch, or carries on with a transaction kept
  // open; Failed has lost the batch.
  Begun BeginTransaction(bool mayWait);
  // Moves a put-off batch's writes into the file; false while the file is still held.
  bool StartPutOff(bool mayWait);
  // The put-off write of the key: a value, or nothing for a deletion; null when there is none.
  const std::optional<Value>* PutOffWrite(std::string_view key) const;
  std::optional<Value> OfType(std::string_view key, const Value& value, SaveType wanted) const;
  void TellHeld(const std::string& reason);
  static int OnBusy(void* store, int tries);
  // Closes the outermost batch's books: a value when it is done without a commit.
  std::optional<bool> EndBatch();
  // An owner that retries later takes the file only if it is free at once, and keeps the
  // batch open when it is not.
  CommitResult RunCommit(bool retriedLater);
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
  // The open batch's writes while another program holds the file; a deleted key maps to
  // nothing.
  std::optional<std::map<std::string, std::optional<Value>, std::less<>>> putOff_;
  // The connection is inside the transaction of a commit that found the file held.
  bool keptOpen_ = false;
  // The hold on the file was told; told again after the next landing.
  bool toldHeld_ = false;
  std::atomic<int> lockWaitMs_{kDefaultLockWaitMs};
  // Set while a call may not wait for the file at all.
  std::atomic<bool> tryOnly_{false};
  const std::thread::id opener_ = std::this_thread::get_id();
  std::atomic<int> openerLockWaits_{0};
  std::atomic<int> otherLockWaits_{0};
};

}  // namespace pc
