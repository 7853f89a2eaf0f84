#include "engine/save/SaveStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace pc {

namespace save_internal {
void CloseDb::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void FinalizeStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
}  // namespace save_internal

namespace {

namespace fs = std::filesystem;
using save_internal::Db;
using save_internal::Statement;
using Value = decltype(SaveEntry::value);

constexpr const char* kFileName = "Pebblecove.db";
// How often a wait for another process's hold on the file looks again.
constexpr int kLockPollMs = 5;
constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
// The game's own kv, as it makes it; the schema check holds a file's kv to exactly this.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
    "value NOT NULL)";
constexpr std::array<SaveType, 4> kTypes = {SaveType::Int, SaveType::Bool, SaveType::Float,
                                            SaveType::String};

// Appended piece by piece: "\"" + std::string trips a false -Wrestrict in optimised g++ 12 builds.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// "an int", "a bool": the form warnings name a type in.
std::string WithArticle(SaveType type) {
  return (type == SaveType::Int ? "an " : "a ") + std::string(SaveTypeName(type));
}

// A statement left mid-result keeps a read lock that blocks every commit; text is bound
// without a copy, so its bindings must not outlive the call that made them.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // A null pointer would bind SQL NULL instead of an empty text.
  const char* data = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(statement, index, data, text.size(), nullptr, SQLITE_UTF8);
}

int BindValue(sqlite3_stmt* statement, int index, const Value& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) {
    return sqlite3_bind_int(statement, index, *number);
  }
  if (const auto* flag = std::get_if<bool>(&value)) {
    return sqlite3_bind_int(statement, index, *flag ? 1 : 0);
  }
  if (const auto* real = std::get_if<float>(&value)) {
    return sqlite3_bind_double(statement, index, *real);
  }
  return BindText(statement, index, *std::get_if<std::string>(&value));
}

// The alternatives of Value are listed in SaveType order.
SaveType TypeOf(const Value& value) { return kTypes[value.index()]; }

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

std::optional<SaveType> ParseType(std::string_view name) {
  for (SaveType type : kTypes) {
    if (SaveTypeName(type) == name) return type;
  }
  return std::nullopt;
}

std::optional<int64_t> ColumnInteger(sqlite3_stmt* statement, int column, int64_t low,
                                     int64_t high) {
  if (sqlite3_column_type(statement, column) != SQLITE_INTEGER) return std::nullopt;
  const int64_t number = sqlite3_column_int64(statement, column);
  if (number < low || number > high) return std::nullopt;
  return number;
}

std::optional<float> ColumnFloat(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) != SQLITE_FLOAT) return std::nullopt;
  const double real = sqlite3_column_double(statement, column);
  // Converting a finite double beyond the float range is undefined behaviour.
  if (std::isfinite(real) && std::abs(real) > std::numeric_limits<float>::max()) {
    return std::nullopt;
  }
  return static_cast<float>(real);
}

// Built in place: moving a finished variant into the optional trips a false uninitialised-use
// warning in optimised builds.
template <typename T>
std::optional<Value> Held(T value) {
  return std::optional<Value>(std::in_place, std::in_place_type<T>, std::move(value));
}

// Null when the stored value does not have the storage class its type column names.
std::optional<Value> DecodeValue(sqlite3_stmt* statement, int column, SaveType type) {
  constexpr auto kIntLow = std::numeric_limits<int32_t>::min();
  constexpr auto kIntHigh = std::numeric_limits<int32_t>::max();
  switch (type) {
    case SaveType::Int: {
      const auto number = ColumnInteger(statement, column, kIntLow, kIntHigh);
      return number ? Held(static_cast<int32_t>(*number)) : std::nullopt;
    }
    case SaveType::Bool: {
      const auto flag = ColumnInteger(statement, column, 0, 1);
      return flag ? Held(*flag == 1) : std::nullopt;
    }
    case SaveType::Float: {
      const auto real = ColumnFloat(statement, column);
      return real ? Held(*real) : std::nullopt;
    }
    case SaveType::String:
      if (sqlite3_column_type(statement, column) != SQLITE_TEXT) return std::nullopt;
      return Held(ColumnText(statement, column));
  }
  return std::nullopt;
}

// Reads the type column at typeColumn and the value right after it.
std::optional<SaveEntry> DecodeRow(sqlite3_stmt* statement, int typeColumn, std::string key) {
  const std::string typeName = ColumnText(statement, typeColumn);
  const std::optional<SaveType> type = ParseType(typeName);
  if (!type) {
    Log::Warning("Save key " + Quoted(key) + " has unknown type " + Quoted(typeName) +
                 "; reading it as absent");
    return std::nullopt;
  }
  std::optional<Value> value = DecodeValue(statement, typeColumn + 1, *type);
  if (!value) {
    Log::Warning("Save key " + Quoted(key) + " is marked " + typeName + " but holds no valid " +
                 typeName + "; reading it as absent");
    return std::nullopt;
  }
  return SaveEntry{std::move(key), *type, std::move(*value)};
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  SetError(error, sqlite3_errmsg(db));
  return false;
}

Db OpenConnection(const fs::path& file, int flags, std::string* error, int* code = nullptr) {
  sqlite3* raw = nullptr;
  const int result = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  if (code != nullptr) *code = result;
  // Owned even on failure: SQLite hands back a handle that only carries the error.
  Db db(raw);
  if (result == SQLITE_OK) {
    // Another reader of the file (a backup tool, a look with sqlite3) is waited for a while.
    sqlite3_busy_timeout(db.get(), SaveStore::kDefaultLockWaitMs);
    return db;
  }
  SetError(error, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(result));
  return nullptr;
}

// Runs one query and collects the first column of every row; returns the SQLite result code.
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
  sqlite3_stmt* raw = nullptr;
  int result = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  const Statement statement(raw);
  if (result != SQLITE_OK) return result;
  while ((result = sqlite3_step(raw)) == SQLITE_ROW) rows->push_back(ColumnText(raw, 0));
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

// Runs one query and collects every row as its columns from `first` on, joined by ':' with a
// NULL as '-'; returns the SQLite result code. (A pragma's rows read this way need no table-valued
// pragma function: the web page's SQLite is built without virtual tables.)
int QueryRows(sqlite3* db, const char* sql, int first, std::vector<std::string>* rows) {
  sqlite3_stmt* raw = nullptr;
  int result = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  const Statement statement(raw);
  if (result != SQLITE_OK) return result;
  while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
    std::string row;
    for (int column = first; column < sqlite3_column_count(raw); ++column) {
      if (column > first) row += ':';
      const bool null = sqlite3_column_type(raw, column) == SQLITE_NULL;
      row += null ? std::string("-") : ColumnText(raw, column);
    }
    rows->push_back(std::move(row));
  }
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

// DiskFailed: the disk would not give the file up (an I/O error), which says nothing about
// what the file holds.
enum class Health { Readable, NeedsRecovery, InUse, DiskFailed, Unreadable };

struct Verdict {
  Health health = Health::Readable;
  std::string reason;
};

Verdict FromFailure(sqlite3* db, int result) {
  switch (result & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {Health::InUse, sqlite3_errmsg(db)};
    case SQLITE_READONLY:
      // A hot journal left by a write cut short, which only a writable connection plays back.
      return {Health::NeedsRecovery, sqlite3_errmsg(db)};
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
      return {Health::DiskFailed, sqlite3_errmsg(db)};
    default:
      return {Health::Unreadable, sqlite3_errmsg(db)};
  }
}

Health OpenFailure(int result) {
  switch (result & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
      return Health::DiskFailed;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Health::InUse;
    default:
      return Health::Unreadable;
  }
}

// The full check, not the quick one: only it compares the key index with the table, and a save
// whose index misses rows reads those keys as absent and then writes a second row for each.
// A save is a few pages, so the difference in time is nothing.
Verdict ExamineIntegrity(sqlite3* db) {
  std::vector<std::string> report;
  const int result = QueryTexts(db, "PRAGMA integrity_check", &report);
  if (result != SQLITE_OK) return FromFailure(db, result);
  if (report == std::vector<std::string>{"ok"}) return {};
  // A page the disk would not give up is told in the report as "unable to get the page.
  // error code=N": that is the disk failing, not the file.
  for (const std::string& line : report) {
    const size_t at = line.find("error code=");
    if (at == std::string::npos) continue;
    const int code = std::atoi(line.c_str() + at + std::strlen("error code="));
    if (OpenFailure(code) == Health::DiskFailed) return {Health::DiskFailed, sqlite3_errstr(code)};
  }
  return {Health::Unreadable,
          "integrity check failed: " + (report.empty() ? std::string("no answer") : report[0])};
}

// A table's statement as SQLite keeps it, in one spelling: case, identifier quotes and spaces
// do not change what a table is.
std::string NormalisedSql(std::string_view sql) {
  std::string words;
  for (const char c : sql) {
    if (c == '"' || c == '`' || c == '[' || c == ']') continue;
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!words.empty() && words.back() != ' ') words.push_back(' ');
      continue;
    }
    words.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  const auto isMark = [](char c) { return c == '(' || c == ')' || c == ','; };
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    const bool last = i + 1 == words.size();
    if (words[i] == ' ' && (out.empty() || last || isMark(out.back()) || isMark(words[i + 1]))) {
      continue;
    }
    out.push_back(words[i]);
  }
  return out;
}

// For a warning: the statement on one line, cut short when long.
std::string OneLine(std::string_view sql) {
  constexpr size_t kShown = 160;
  std::string line;
  for (const char c : sql) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (space && (line.empty() || line.back() == ' ')) continue;
    line.push_back(space ? ' ' : c);
  }
  if (line.size() > kShown) line = line.substr(0, kShown) + "...";
  return line;
}

// A file with anything in it must hold kv exactly as the game makes it. Any other kv could take
// some of a batch's writes and refuse others (a CHECK, a trigger, an integer key, a unique
// index), or read back what was written as something else (another key type or collation).
// Names are matched as SQLite matches them, whatever their case.
Verdict ExamineSchema(sqlite3* db, bool empty) {
  if (empty) return {};
  std::vector<std::string> kind;
  int result = QueryTexts(db, "SELECT type FROM sqlite_master WHERE lower(name) = 'kv'", &kind);
  if (result != SQLITE_OK) return FromFailure(db, result);
  if (kind != std::vector<std::string>{"table"}) {
    return {Health::Unreadable, "it holds no kv table of key, type and value"};
  }
  std::vector<std::string> statement;
  result = QueryTexts(db, "SELECT sql FROM sqlite_master WHERE lower(name) = 'kv'", &statement);
  if (result != SQLITE_OK) return FromFailure(db, result);
  // SQLite keeps the statement without its IF NOT EXISTS.
  static const std::string kOwn = [] {
    std::string own = NormalisedSql(kCreateTable);
    own.erase(own.find(" if not exists"), std::strlen(" if not exists"));
    return own;
  }();
  if (statement.size() != 1 || NormalisedSql(statement[0]) != kOwn) {
    return {Health::Unreadable,
            "its kv table is not the game's own: " +
                (statement.empty() ? std::string("no statement") : OneLine(statement[0]))};
  }
  // The same statement could still name other columns, where a quoted name holds a space.
  std::vector<std::string> columns;
  // Each column as name:type:notnull:default:pk, in the table's order (cid).
  result = QueryRows(db, "PRAGMA table_info('kv')", 1, &columns);
  if (result != SQLITE_OK) return FromFailure(db, result);
  if (columns != std::vector<std::string>{"key:TEXT:1:-:1", "type:TEXT:1:-:0", "value::1:-:0"}) {
    return {Health::Unreadable, "its kv table is not one of key (the primary key), type and value"};
  }
  // The key's own index has no statement; any other index on kv, or any trigger, is not ours.
  std::vector<std::string> extras;
  result = QueryTexts(db,
                      "SELECT type || ' \"' || name || '\"' FROM sqlite_master WHERE "
                      "lower(tbl_name) = 'kv' AND type IN ('index', 'trigger') AND sql IS NOT NULL "
                      "ORDER BY type, name",
                      &extras);
  if (result != SQLITE_OK) return FromFailure(db, result);
  if (!extras.empty()) {
    return {Health::Unreadable,
            "its kv table has an extra " + extras[0] +
                (extras.size() > 1 ? " (and " + std::to_string(extras.size() - 1) + " more)"
                                   : std::string())};
  }
  return {};
}

Verdict Examine(sqlite3* db) {
  std::vector<std::string> objects;
  const int result = QueryTexts(db, "SELECT name FROM sqlite_master", &objects);
  if (result != SQLITE_OK) return FromFailure(db, result);
  Verdict verdict = ExamineIntegrity(db);
  if (verdict.health != Health::Readable) return verdict;
  return ExamineSchema(db, objects.empty());
}

bool PathTaken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

Verdict ProbeFile(const fs::path& file) {
  // A missing file is a new save; SQLite itself reads an empty file as an empty database.
  if (!PathTaken(file)) return {};
  std::string error;
  // Read-only, so that a damaged file is never written to before it is moved aside.
  int code = SQLITE_OK;
  const Db db = OpenConnection(file, SQLITE_OPEN_READONLY, &error, &code);
  if (!db) return {OpenFailure(code), error};
  return Examine(db.get());
}

// What stands at a save's path when it is not a file: opened for reading, a named pipe would
// hold the start until some other program wrote to it, and a device or a socket never reads
// as a save.
const char* KindOf(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "something other than a file";
}

// Empty when nothing stands at `file`, or a regular file or a link to one; otherwise what does.
// Looked at without opening it, then opened without waiting and without following a link
// that was not there when looked at, and the opened file looked at again: what was put there
// in between is caught too.
std::string IrregularFile(const fs::path& file) {
  struct stat seen {};
  if (::lstat(file.c_str(), &seen) != 0) return {};
  const bool link = S_ISLNK(seen.st_mode);
  // A link whose target is missing is left to the save's own open, as a missing file would be.
  if (link && ::stat(file.c_str(), &seen) != 0) return {};
  const std::string prefix = link ? "a link to " : "";
  if (const char* kind = KindOf(seen.st_mode)) return prefix + kind;
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (link ? 0 : O_NOFOLLOW);
  const int fd = ::open(file.c_str(), flags);
  if (fd < 0) {
    // Gone or unreadable: the save's own open says so. Anything else means it changed kind.
    if (errno == ENOENT || errno == EACCES || errno == EPERM) return {};
    return "something that does not open as a file (" + std::string(std::strerror(errno)) + ")";
  }
  struct stat opened {};
  const bool statted = ::fstat(fd, &opened) == 0;
  ::close(fd);
  if (!statted) return {};
  if (const char* kind = KindOf(opened.st_mode)) return prefix + kind;
  return {};
}

// The save file and the journals SQLite would open beside it must each be a regular file.
bool RefuseIrregularFiles(const fs::path& file, std::string* error) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const fs::path path = file.string() + suffix;
    const std::string kind = IrregularFile(path);
    if (kind.empty()) continue;
    SetError(error, "Cannot use the save file " + Quoted(path.string()) + ": it is " + kind +
                        ", not a regular file; move it away or choose another save folder");
    return true;
  }
  return false;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
  return text.data();
}

constexpr std::array<const char*, 3> kSidecars = {"-journal", "-wal", "-shm"};

fs::path WithSuffix(const fs::path& file, const char* suffix) { return file.string() + suffix; }

// The sidecar suffix a name ends with, or empty.
std::string_view SidecarSuffix(std::string_view name) {
  for (const char* suffix : kSidecars) {
    const std::string_view tail(suffix);
    if (name.size() > tail.size() && name.substr(name.size() - tail.size()) == tail) return tail;
  }
  return {};
}

// A name free for an aside save and for each of its sidecars.
fs::path FreeAsideName(const fs::path& file) {
  const auto taken = [](const std::string& name) {
    if (PathTaken(name)) return true;
    for (const char* suffix : kSidecars) {
      if (PathTaken(WithSuffix(name, suffix))) return true;
    }
    return false;
  };
  const std::string base = file.string() + ".corrupt-" + UtcStamp();
  std::string name = base;
  for (int count = 1; taken(name); ++count) name = base + "-" + std::to_string(count);
  return name;
}

// One file under both names (two hard links), links themselves not followed.
bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat first {};
  struct stat second {};
  return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The aside name of `save` that already holds the very file `live` (the save itself, or its
// sidecar with that suffix): what a move-aside cut short by a kill left.
std::optional<fs::path> AsideTwin(const fs::path& save, const fs::path& live,
                                  std::string_view suffix) {
  const std::string prefix = save.filename().string() + ".corrupt-";
  std::error_code error;
  for (fs::directory_iterator it(save.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || SidecarSuffix(name) != suffix) continue;
    if (SameFile(it->path(), live)) return it->path();
  }
  return std::nullopt;
}

std::function<bool(int)>& MoveAsideStepHook() {
  static std::function<bool(int)> hook;
  return hook;
}

bool& MoveAsideByRenaming() {
  static bool renaming = false;
  return renaming;
}

// Counts a move-aside's filesystem steps; false once the hook stops it there, as a kill would.
class MoveSteps {
 public:
  bool Next() {
    ++done_;
    const std::function<bool(int)>& hook = MoveAsideStepHook();
    return !hook || hook(done_);
  }
  int Done() const { return done_; }

 private:
  int done_ = 0;
};

bool NoHardLinks(const std::error_code& error) {
  return error == std::errc::operation_not_permitted ||
         error == std::errc::operation_not_supported ||
         error == std::errc::function_not_supported || error == std::errc::too_many_links ||
         error == std::errc::cross_device_link;
}

void TellMovedAside(const fs::path& file, const fs::path& aside, const std::string& reason) {
  Log::Warning("Save file " + Quoted(file.string()) + " is not a readable save (" + reason +
               "); moved it to " + Quoted(aside.string()) + " and starting a fresh save");
}

// Where the disk has no hard links: renamed, the save before its sidecars, so that a kill in
// between leaves no save without its journal under the live name (it would read as a save that
// it is not); the sidecars left behind are then kept aside by the next start.
bool RenameAside(const fs::path& file, const fs::path& aside, const std::string& reason,
                 MoveSteps& steps, std::string* error) {
  const std::string cannot =
      "Cannot move the unreadable save file " + Quoted(file.string()) + " aside: ";
  std::error_code failure;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const fs::path from = WithSuffix(file, suffix);
    if (*suffix != '\0' && !PathTaken(from)) continue;
    fs::rename(from, WithSuffix(aside, suffix), failure);
    if (failure) {
      SetError(error, cannot + failure.message());
      return false;
    }
    // Told as soon as the save is aside; a sidecar a kill leaves behind the next start tells.
    if (*suffix == '\0') TellMovedAside(file, aside, reason);
    if (!steps.Next()) {
      SetError(error, cannot + "stopped after step " + std::to_string(steps.Done()));
      return false;
    }
  }
  return true;
}

// A journal belongs with the file it restores: left behind, SQLite would delete it or play it
// into the fresh save. So every name of the aside set is made first, as a second link to the
// same file, and only then do the live names go, the save before its sidecars: a kill at any
// step leaves the save whole with its journal under one of the two names, and never a save
// without its journal under the live one. The next start finishes the move: it finds the aside
// names that already hold the live files and goes on from there.
bool MoveAside(const fs::path& file, const std::string& reason, std::string* error) {
  const std::string cannot =
      "Cannot move the unreadable save file " + Quoted(file.string()) + " aside: ";
  MoveSteps steps;
  const std::optional<fs::path> twin = AsideTwin(file, file, "");
  const fs::path aside = twin ? *twin : FreeAsideName(file);
  std::vector<const char*> sidecars;
  for (const char* suffix : kSidecars) {
    if (PathTaken(WithSuffix(file, suffix))) sidecars.push_back(suffix);
  }
  const auto fail = [&](const std::string& why) {
    SetError(error, cannot + why);
    return false;
  };
  const auto next = [&] {
    return steps.Next() || fail("stopped after step " + std::to_string(steps.Done()));
  };
  std::error_code failure;
  if (!twin) {
    if (MoveAsideByRenaming()) return RenameAside(file, aside, reason, steps, error);
    fs::create_hard_link(file, aside, failure);
    if (NoHardLinks(failure)) return RenameAside(file, aside, reason, steps, error);
    if (failure) return fail(failure.message());
    if (!next()) return false;
  }
  for (const char* suffix : sidecars) {
    const fs::path from = WithSuffix(file, suffix);
    if (SameFile(from, WithSuffix(aside, suffix))) continue;
    fs::create_hard_link(from, WithSuffix(aside, suffix), failure);
    if (failure) return fail(failure.message());
    if (!next()) return false;
  }
  // Told once the aside set is whole: a kill from here on loses nothing, and the player has
  // heard where the save went.
  TellMovedAside(file, aside, reason);
  fs::remove(file, failure);
  if (failure) return fail(failure.message());
  if (!next()) return false;
  for (const char* suffix : sidecars) {
    fs::remove(WithSuffix(file, suffix), failure);
    if (failure) return fail(failure.message());
    if (!next()) return false;
  }
  return true;
}

// A rollback journal's header: its magic, the count of its records, a checksum seed, and the
// size in pages of the save it restores.
bool JournalRestoresPages(const fs::path& journal) {
  constexpr std::array<unsigned char, 8> kMagic = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::array<char, 20> header{};
  std::ifstream in(journal, std::ios::binary);
  if (!in.read(header.data(), header.size())) return false;
  for (size_t i = 0; i < kMagic.size(); ++i) {
    if (static_cast<unsigned char>(header[i]) != kMagic[i]) return false;
  }
  uint32_t pages = 0;
  for (size_t i = 16; i < 20; ++i) pages = (pages << 8) | static_cast<unsigned char>(header[i]);
  return pages > 0;
}

bool EmptyRegularFile(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
  const uintmax_t size = fs::file_size(file, error);
  return !error && size == 0;
}

// Sidecars under the live name with no save for them: what a move-aside cut short left, or
// another program. Making the fresh save, SQLite would delete a journal there or play it into
// the new file; so each is kept aside instead, or, when the same file is already aside, the
// move is finished. A journal beside an empty save goes aside with it when it restores pages of
// an earlier save; one that restores an empty file holds nothing (a first save cut short).
bool KeepLoneSidecars(const fs::path& file, std::string* error) {
  if (PathTaken(file)) {
    const fs::path journal = WithSuffix(file, "-journal");
    if (EmptyRegularFile(file) && PathTaken(journal) && JournalRestoresPages(journal)) {
      return MoveAside(file, "it is empty, and its journal holds pages of an earlier save", error);
    }
    return true;
  }
  std::optional<std::string> finished;
  std::optional<fs::path> kept;
  std::vector<std::string> lone;
  for (const char* suffix : kSidecars) {
    const fs::path live = WithSuffix(file, suffix);
    if (!PathTaken(live)) continue;
    std::error_code failure;
    if (const std::optional<fs::path> twin = AsideTwin(file, live, suffix)) {
      fs::remove(live, failure);
      if (failure) {
        SetError(error, "Cannot finish moving " + Quoted(live.string()) + " aside to " +
                            Quoted(twin->string()) + ": " + failure.message());
        return false;
      }
      const std::string aside = twin->string();
      finished = aside.substr(0, aside.size() - std::strlen(suffix));
      continue;
    }
    // The lone ones of one start keep one name between them.
    if (!kept) kept = FreeAsideName(file);
    fs::rename(live, WithSuffix(*kept, suffix), failure);
    if (failure) {
      SetError(error, "Cannot keep " + Quoted(live.string()) +
                          ", which has no save beside it, aside: " + failure.message());
      return false;
    }
    lone.push_back(Quoted(live.string()) + " as " + Quoted(WithSuffix(*kept, suffix).string()));
  }
  if (finished) {
    Log::Warning("Finished moving the unreadable save " + Quoted(file.string()) + " aside to " +
                 Quoted(*finished) + " and starting a fresh save");
  }
  if (!lone.empty()) {
    std::string list;
    for (const std::string& item : lone) list += (list.empty() ? "" : ", ") + item;
    Log::Warning("Found save journal files with no save beside them; kept " + list +
                 " and starting a fresh save");
  }
  return true;
}

void RemoveWithSidecars(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
  for (const char* suffix : kSidecars) fs::remove(WithSuffix(file, suffix), error);
}

bool CopyWithSidecars(const fs::path& from, const fs::path& to, std::error_code* error) {
  constexpr auto kReplace = fs::copy_options::overwrite_existing;
  fs::copy_file(from, to, kReplace, *error);
  // The shared-memory index is rebuilt from the log, so it is not worth copying.
  for (const char* suffix : {"-journal", "-wal"}) {
    if (*error) return false;
    if (PathTaken(WithSuffix(from, suffix))) {
      fs::copy_file(WithSuffix(from, suffix), WithSuffix(to, suffix), kReplace, *error);
    }
  }
  return !*error;
}

// Keeps the connection in *db when the file proves readable.
Verdict ExamineWritable(const fs::path& file, Db* db) {
  std::string error;
  int code = SQLITE_OK;
  *db = OpenConnection(file, SQLITE_OPEN_READWRITE, &error, &code);
  if (!*db) return {OpenFailure(code), error};
  Verdict verdict = Examine(db->get());
  if (verdict.health != Health::Readable) db->reset();
  return verdict;
}

// Playing back a journal writes to the file, so it is first done on a copy: a file that proves
// unreadable must reach its aside name untouched.
Verdict ExamineRecoveredCopy(const fs::path& file) {
  const fs::path copy = WithSuffix(file, ".check");
  std::error_code failure;
  Verdict verdict{Health::NeedsRecovery, "cannot copy it to check it"};
  RemoveWithSidecars(copy);
  if (CopyWithSidecars(file, copy, &failure)) {
    Db db;
    verdict = ExamineWritable(copy, &db);
  } else {
    verdict.reason += ": " + failure.message();
  }
  RemoveWithSidecars(copy);
  return verdict;
}

// Leaves *db open when the check had to open the file writable anyway.
Verdict Diagnose(const fs::path& file, Db* db) {
  Verdict verdict = ProbeFile(file);
  if (verdict.health != Health::NeedsRecovery) return verdict;
  Verdict copyVerdict = ExamineRecoveredCopy(file);
  if (copyVerdict.health != Health::Readable) return copyVerdict;
  return ExamineWritable(file, db);
}

bool CheckFile(const fs::path& file, Db* db, std::string* error) {
  const Verdict verdict = Diagnose(file, db);
  switch (verdict.health) {
    case Health::Readable:
      return true;
    case Health::Unreadable:
      return MoveAside(file, verdict.reason, error);
    case Health::InUse:
      SetError(error, "The save file " + Quoted(file.string()) +
                          " is in use by another process: " + verdict.reason);
      return false;
    case Health::DiskFailed:
      SetError(error, "Cannot read the save file " + Quoted(file.string()) + " (" + verdict.reason +
                          "); it is left as it is");
      return false;
    case Health::NeedsRecovery:
      break;
  }
  SetError(error, "Cannot read the save file " + Quoted(file.string()) + ": " + verdict.reason);
  return false;
}

Db OpenSaveFile(const fs::path& file, std::string* error) {
  Db db;
  if (!KeepLoneSidecars(file, error) || !CheckFile(file, &db, error)) return nullptr;
  std::string reason;
  if (!db) db = OpenConnection(file, kReadWrite, &reason);
  if (db && Exec(db.get(), kCreateTable, &reason)) return db;
  SetError(error, "Cannot create the save file " + Quoted(file.string()) + ": " + reason);
  return nullptr;
}

template <typename T>
std::optional<T> Take(std::optional<Value> value) {
  if (!value) return std::nullopt;
  if (T* held = std::get_if<T>(&*value)) return std::move(*held);
  return std::nullopt;
}

}  // namespace

std::string_view SaveTypeName(SaveType type) {
  switch (type) {
    case SaveType::Int:
      return "int";
    case SaveType::Bool:
      return "bool";
    case SaveType::Float:
      return "float";
    case SaveType::String:
      return "string";
  }
  return "int";
}

std::unique_ptr<SaveStore> SaveStore::Open(const fs::path& folder, std::string* error) {
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) {
    SetError(error,
             "Cannot create the save folder " + Quoted(folder.string()) + ": " + failure.message());
    return nullptr;
  }
  fs::path file = folder / kFileName;
  if (RefuseIrregularFiles(file, error)) return nullptr;
  Db db = OpenSaveFile(file, error);
  if (!db) return nullptr;
  std::unique_ptr<SaveStore> store(new SaveStore(std::move(file), std::move(db)));
  if (!store->PrepareStatements(error)) return nullptr;
  if (sqlite3_db_readonly(store->db_.get(), "main") == 1) {
    store->readOnly_ = true;
    store->failure_ = "the file is read-only";
    Log::Warning("The save file " + Quoted(store->path_.string()) +
                 " is read-only: the game plays on, but its progress will not be kept");
  }
  return store;
}

void SaveStore::SetMoveAsideStepHook(std::function<bool(int)> hook) {
  MoveAsideStepHook() = std::move(hook);
}

void SaveStore::SetMoveAsideByRenaming(bool renaming) { MoveAsideByRenaming() = renaming; }

SaveStore::SaveStore(fs::path path, Db db) : path_(std::move(path)), db_(std::move(db)) {
  sqlite3_busy_handler(db_.get(), &SaveStore::OnBusy, this);
}

// Waits are counted by thread, so that a test can tell that the game's own thread never waited.
int SaveStore::OnBusy(void* data, int tries) {
  auto* store = static_cast<SaveStore*>(data);
  if (store->tryOnly_.load() || tries * kLockPollMs >= store->lockWaitMs_.load()) return 0;
  ++(std::this_thread::get_id() == store->opener_ ? store->openerLockWaits_
                                                  : store->otherLockWaits_);
  sqlite3_sleep(kLockPollMs);
  return 1;
}

SaveStore::~SaveStore() {
  WaitForCommit();
  // Rolled back, never committed: a quit pass cut short must leave the previous save whole.
  if ((!InBatch() && !keptOpen_) || lostBatchReason_) return;
  const std::string rollback = RollbackTransaction();
  Log::Warning("Save store closed inside an uncommitted save batch; rolling the batch back" +
               (rollback.empty() ? std::string() : " (could not: " + rollback + ")"));
}

bool SaveStore::PrepareStatements(std::string* error) {
  const std::array<std::pair<Statement*, const char*>, 4> statements = {{
      {&select_, "SELECT type, value FROM kv WHERE key = ?1"},
      {&upsert_,
       "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&delete_, "DELETE FROM kv WHERE key = ?1"},
      {&entries_, "SELECT key, type, value FROM kv ORDER BY key"},
  }};
  for (const auto& [statement, sql] : statements) {
    sqlite3_stmt* raw = nullptr;
    const int result =
        sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement->reset(raw);
    if (result != SQLITE_OK) {
      SetError(error, "Cannot read the save file " + Quoted(path_.string()) + ": " +
                          sqlite3_errmsg(db_.get()));
      return false;
    }
  }
  return true;
}

const fs::path& SaveStore::Path() const { return path_; }

bool SaveStore::HasKey(std::string_view key) {
  if (const std::optional<Value>* held = PutOffWrite(key)) return held->has_value();
  WaitForCommit();
  return FileHasKey(key);
}

bool SaveStore::FileHasKey(std::string_view key) {
  sqlite3_stmt* statement = select_.get();
  const StatementUse use(statement);
  BindText(statement, 1, key);
  const int result = sqlite3_step(statement);
  if (result != SQLITE_ROW && result != SQLITE_DONE) {
    Log::Warning("Could not read save key " + Quoted(key) + ": " + sqlite3_errmsg(db_.get()));
  }
  return result == SQLITE_ROW;
}

std::optional<SaveStore::Value> SaveStore::Read(std::string_view key, SaveType wanted) {
  if (const std::optional<Value>* held = PutOffWrite(key)) {
    return *held ? OfType(key, **held, wanted) : std::nullopt;
  }
  WaitForCommit();
  sqlite3_stmt* statement = select_.get();
  const StatementUse use(statement);
  BindText(statement, 1, key);
  const int result = sqlite3_step(statement);
  if (result == SQLITE_DONE) return std::nullopt;
  if (result != SQLITE_ROW) {
    Log::Warning("Could not read save key " + Quoted(key) + ": " + sqlite3_errmsg(db_.get()));
    return std::nullopt;
  }
  std::optional<SaveEntry> entry = DecodeRow(statement, 0, std::string(key));
  if (!entry) return std::nullopt;
  return OfType(key, entry->value, wanted);
}

std::optional<SaveStore::Value> SaveStore::OfType(std::string_view key, const Value& value,
                                                  SaveType wanted) const {
  if (TypeOf(value) != wanted) {
    Log::Warning("Save key " + Quoted(key) + " holds " + WithArticle(TypeOf(value)) + ", not " +
                 WithArticle(wanted) + "; reading it as absent");
    return std::nullopt;
  }
  return value;
}

const std::optional<SaveStore::Value>* SaveStore::PutOffWrite(std::string_view key) const {
  if (!putOff_) return nullptr;
  const auto found = putOff_->find(key);
  return found != putOff_->end() ? &found->second : nullptr;
}

std::optional<int32_t> SaveStore::GetInt(std::string_view key) {
  return Take<int32_t>(Read(key, SaveType::Int));
}

std::optional<bool> SaveStore::GetBool(std::string_view key) {
  return Take<bool>(Read(key, SaveType::Bool));
}

std::optional<float> SaveStore::GetFloat(std::string_view key) {
  return Take<float>(Read(key, SaveType::Float));
}

std::optional<std::string> SaveStore::GetString(std::string_view key) {
  return Take<std::string>(Read(key, SaveType::String));
}

void SaveStore::SetInt(std::string_view key, int32_t value) {
  Write(key, Value(std::in_place_type<int32_t>, value));
}

void SaveStore::SetBool(std::string_view key, bool value) {
  Write(key, Value(std::in_place_type<bool>, value));
}

void SaveStore::SetFloat(std::string_view key, float value) {
  Write(key, Value(std::in_place_type<float>, value));
}

void SaveStore::SetString(std::string_view key, std::string_view value) {
  Write(key, Value(std::in_place_type<std::string>, value));
}

void SaveStore::SetLockWait(int milliseconds) {
  WaitForCommit();
  lockWaitMs_ = milliseconds;
}

void SaveStore::Write(std::string_view key, const Value& value) {
  WaitForCommit();
  // Said once at start: a read-only save keeps nothing.
  if (readOnly_) return;
  HoldIfAlone();
  if (DropIfBatchLost(key)) return;
  if (putOff_) {
    (*putOff_)[std::string(key)] = value;
    return;
  }
  sqlite3_stmt* statement = upsert_.get();
  const StatementUse use(statement);
  int result = BindText(statement, 1, key);
  if (result == SQLITE_OK) result = BindText(statement, 2, SaveTypeName(TypeOf(value)));
  if (result == SQLITE_OK) result = BindValue(statement, 3, value);
  if (result == SQLITE_OK) result = sqlite3_step(statement);
  if (result != SQLITE_DONE) {
    WarnFailedWrite("save key", key);
  } else {
    toldFailure_.clear();
  }
}

void SaveStore::DeleteKey(std::string_view key) {
  WaitForCommit();
  if (readOnly_) return;
  HoldIfAlone();
  if (DropIfBatchLost(key)) return;
  if (putOff_) {
    (*putOff_)[std::string(key)] = std::nullopt;
    return;
  }
  sqlite3_stmt* statement = delete_.get();
  const StatementUse use(statement);
  int result = BindText(statement, 1, key);
  if (result == SQLITE_OK) result = sqlite3_step(statement);
  if (result != SQLITE_DONE) {
    WarnFailedWrite("delete save key", key);
  } else {
    toldFailure_.clear();
  }
}

bool SaveStore::DropIfBatchLost(std::string_view key) {
  if (!lostBatchReason_) return false;
  // Told with the batch's end, in the one line that says it did not land.
  NoteBatchFailure(key, "its save batch was abandoned (" + *lostBatchReason_ + ")");
  return true;
}

void SaveStore::NoteBatchFailure(std::string_view key, std::string reason) {
  failure_ = reason;
  if (!batchNote_) {
    batchNote_ = BatchNote{std::string(key), std::move(reason), 0};
  } else {
    ++batchNote_->more;
  }
}

void SaveStore::WarnFailedWrite(std::string_view action, std::string_view key) {
  const std::string reason = sqlite3_errmsg(db_.get());
  if (InBatch()) {
    NoteBatchFailure(key, reason);
    // A batch lands whole or not at all. Whether SQLite dropped the transaction itself (a full
    // disk, an I/O error) or only refused this one write (a folder it may not make its journal
    // in, a value the table will not take), committing the rest would leave a save that is
    // neither the old one nor the new.
    LoseBatch(reason);
    return;
  }
  // Alone, the first failure of a kind is told; the same failure key after key is only
  // counted, until a write succeeds.
  failure_ = reason;
  if (toldFailure_ == reason) return;
  Log::Warning("Could not " + std::string(action) + " " + Quoted(key) + ": " + reason);
  toldFailure_ = reason;
}

void SaveStore::LoseBatch(std::string reason) {
  // None of a put-off batch reached the file.
  putOff_.reset();
  const std::string rollback = RollbackTransaction();
  if (!rollback.empty()) reason += "; could not roll it back either: " + rollback;
  lostBatchReason_ = std::move(reason);
}

std::string SaveStore::RollbackTransaction() {
  if (sqlite3_get_autocommit(db_.get()) != 0) return {};
  std::string error;
  if (Exec(db_.get(), "ROLLBACK", &error)) return {};
  return error.empty() ? std::string("unknown error") : error;
}

void SaveStore::BeginBatch() {
  WaitForCommit();
  if (batchDepth_++ > 0) return;
  if (readOnly_) return;
  // The owner of held writes tries again later, so its batch never waits for another program:
  // held, it is put off, its writes kept here.
  if (BeginTransaction(/*mayWait=*/!holdWrites_) == Begun::Held) putOff_.emplace();
}

SaveStore::Begun SaveStore::BeginTransaction(bool mayWait) {
  if (sqlite3_get_autocommit(db_.get()) == 0) {
    // A commit that found the file held left its batch open: this one carries on with it.
    keptOpen_ = false;
    return Begun::Yes;
  }
  std::string error;
  tryOnly_ = !mayWait;
  // IMMEDIATE takes the write lock now, so a batch that cannot be written fails before any of
  // it is queued rather than halfway through.
  const bool begun = Exec(db_.get(), "BEGIN IMMEDIATE", &error);
  tryOnly_ = false;
  if (begun) return Begun::Yes;
  if (holdWrites_ && (sqlite3_errcode(db_.get()) & 0xff) == SQLITE_BUSY) {
    TellHeld(error);
    return Begun::Held;
  }
  // Told with the batch's end.
  LoseBatch("could not start it: " + error);
  return Begun::Failed;
}

bool SaveStore::StartPutOff(bool mayWait) {
  if (!putOff_) return true;
  if (BeginTransaction(mayWait) == Begun::Held) return false;
  // Failed: the batch is lost, and its end says so.
  if (!putOff_) return true;
  auto writes = std::move(*putOff_);
  putOff_.reset();
  for (const auto& [key, value] : writes) {
    if (value) {
      Write(key, *value);
    } else {
      DeleteKey(key);
    }
  }
  return true;
}

bool SaveStore::StartHeldBatch(bool mayWait) {
  if (batchDepth_ == 0) {
    BeginBatch();
    heldBatch_ = true;
  }
  if (StartPutOff(mayWait)) return true;
  heldBatch_ = true;
  return false;
}

void SaveStore::TellHeld(const std::string& reason) {
  if (std::exchange(toldHeld_, true)) return;
  Log::Warning("The save file " + Quoted(path_.string()) + " is held by another program (" +
               reason + "); the game's saves wait for it and keep everything meanwhile");
}

std::optional<bool> SaveStore::EndBatch() {
  if (batchDepth_ == 0) {
    Log::Warning("CommitBatch called with no save batch open; ignoring it");
    return false;
  }
  if (--batchDepth_ > 0) return true;
  heldBatch_ = false;
  if (readOnly_) return false;
  // However many keys one cause stopped, the batch is told in one line.
  std::optional<BatchNote> note = std::exchange(batchNote_, std::nullopt);
  std::string keys;
  if (note) {
    keys = Quoted(note->key) +
           (note->more > 0 ? " and " + std::to_string(note->more) + " more keys" : std::string());
  }
  // Every failed write loses its batch, so a noted key always comes with a reason here.
  if (lostBatchReason_) {
    Log::Warning("Save batch not committed (" + *lostBatchReason_ + ")" +
                 (note ? ": " + keys + " not written" : std::string()) +
                 "; the previous save is kept");
    failure_ = *lostBatchReason_;
    lostBatchReason_.reset();
    toldFailure_.clear();
    return false;
  }
  return std::nullopt;
}

// Touches nothing but the connection, and tells nothing: it may run on the commit thread, and
// the thread that waits for it says what went wrong.
SaveStore::CommitResult SaveStore::RunCommit(bool retriedLater) {
  CommitResult result;
  std::string error;
  // Each try waits for other readers of the file as long as the lock wait allows.
  tryOnly_ = retriedLater;
  bool held = false;
  for (int attempt = 0; attempt < (retriedLater ? 1 : kCommitAttempts); ++attempt) {
    if (Exec(db_.get(), "COMMIT", &error)) {
      tryOnly_ = false;
      return result;
    }
    held = (sqlite3_errcode(db_.get()) & 0xff) == SQLITE_BUSY;
    if (!held) break;
  }
  tryOnly_ = false;
  result.ok = false;
  result.failure = error;
  // SQLite keeps a transaction whose commit found the file held; it lands with a later try.
  if (retriedLater && held && sqlite3_get_autocommit(db_.get()) == 0) {
    result.keptOpen = true;
    return result;
  }
  result.warning = "Could not commit the save batch (" + error + "); the previous save is kept";
  if (sqlite3_get_autocommit(db_.get()) == 0) {
    std::string rollback;
    if (!Exec(db_.get(), "ROLLBACK", &rollback)) {
      result.warning += "; could not roll it back either: " + rollback;
    }
  }
  return result;
}

bool SaveStore::Settle(const CommitResult& result) {
  if (result.keptOpen) {
    keptOpen_ = true;
    failure_ = result.failure;
    TellHeld(result.failure);
  } else if (result.ok) {
    toldHeld_ = false;
  } else {
    Log::Warning(result.warning);
    failure_ = result.failure;
  }
  lastCommitLanded_ = result.ok;
  return result.ok;
}

void SaveStore::WaitForCommit() {
  if (pendingCommit_.valid()) Settle(pendingCommit_.get());
}

bool SaveStore::Flush() {
  if (!pendingCommit_.valid()) return lastCommitLanded_;
  return Settle(pendingCommit_.get());
}

bool SaveStore::CommitRunning() const {
  return pendingCommit_.valid() &&
         pendingCommit_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool SaveStore::CommitBatch() {
  WaitForCommit();
  // The last word (the quit): a batch still put off waits for the file, bounded, or is lost.
  if (batchDepth_ == 1 && !StartPutOff(/*mayWait=*/true)) {
    LoseBatch("could not start it: " + std::string(sqlite3_errmsg(db_.get())));
  }
  if (std::optional<bool> done = EndBatch()) return lastCommitLanded_ = *done;
  return Settle(RunCommit(/*retriedLater=*/false));
}

void SaveStore::CommitBatchInBackground() {
  WaitForCommit();
  if (batchDepth_ == 1 && !StartPutOff(/*mayWait=*/false)) {
    // Still held by another program: the batch waits for the owner's next try.
    heldBatch_ = true;
    lastCommitLanded_ = false;
    return;
  }
  if (std::optional<bool> done = EndBatch()) {
    lastCommitLanded_ = *done;
    return;
  }
  const bool retriedLater = holdWrites_;
  pendingCommit_ =
      std::async(std::launch::async, [this, retriedLater] { return RunCommit(retriedLater); });
}

void SaveStore::RollbackBatch() {
  WaitForCommit();
  if (batchDepth_ == 0) {
    Log::Warning("RollbackBatch called with no save batch open; ignoring it");
    return;
  }
  if (!lostBatchReason_) LoseBatch("an inner save batch was rolled back");
  if (--batchDepth_ > 0) return;
  // The keys it dropped belong to this batch, not to the next one.
  lostBatchReason_.reset();
  batchNote_.reset();
}

bool SaveStore::InBatch() const { return batchDepth_ > 0; }

void SaveStore::HoldIfAlone() {
  if (!holdWrites_ || batchDepth_ > 0) return;
  BeginBatch();
  heldBatch_ = true;
}

std::string SaveStore::Digest() {
  WaitForCommit();
  std::vector<std::string> rows;
  QueryTexts(db_.get(),
             "SELECT coalesce(group_concat(key || '=' || type || '=' || quote(value), ';'), '') "
             "FROM (SELECT key, type, value FROM kv ORDER BY key)",
             &rows);
  return rows.empty() ? std::string() : rows.front();
}

std::vector<SaveEntry> SaveStore::Entries() {
  WaitForCommit();
  std::vector<SaveEntry> entries;
  sqlite3_stmt* statement = entries_.get();
  const StatementUse use(statement);
  int result = SQLITE_OK;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    // A key the game wrote is text it can ask for again. A blob there, or text that is not
    // valid in the file's encoding (a file made by another program), reads back as a key no
    // getter finds, so it is left out like any other unreadable row.
    const std::string key = ColumnText(statement, 0);
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT || !FileHasKey(key)) {
      Log::Warning("Save row with key " + Quoted(key) +
                   " cannot be read by that key (it is not held as text); reading it as absent");
      continue;
    }
    if (auto entry = DecodeRow(statement, 1, key)) {
      entries.push_back(std::move(*entry));
    }
  }
  if (result != SQLITE_DONE) {
    Log::Warning("Could not list the save entries: " + std::string(sqlite3_errmsg(db_.get())));
  }
  if (!putOff_) return entries;
  std::map<std::string, SaveEntry, std::less<>> merged;
  for (SaveEntry& entry : entries) merged.emplace(entry.key, std::move(entry));
  for (const auto& [key, value] : *putOff_) {
    if (value) {
      merged.insert_or_assign(key, SaveEntry{key, TypeOf(*value), *value});
    } else {
      merged.erase(key);
    }
  }
  entries.clear();
  for (auto& [key, entry] : merged) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace pc
