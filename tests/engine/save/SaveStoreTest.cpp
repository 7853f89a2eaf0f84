/*
 * Runs the save store against real SQLite files and checks three things after its calls: what it
 * returns, what a second connection finds in the file, and which lines it logs. Tests share a
 * fixture that owns a throwaway folder, opens the store there and shortens its lock wait, so a
 * held file gives a quick refusal. Raw connections plant odd tables, hold locks or read back what
 * was committed. Log captures start after the setup whose messages should not count. Families of
 * similar situations are tables of named cases that feed one parameterized test body.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/save/SaveStore.h"
#include "support/Unprivileged.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Value = decltype(SaveEntry::value);

// The shape of table the store accepts as its own. OwnKvTest shows that respellings of it are
// kept, while UnreadableTest starts from small departures, such as a nullable value or an added
// trigger, that cause the whole file to be moved aside.
constexpr const char* kCreateKv =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL)";

// A path that cannot be opened reads as an empty string rather than an error, so a test that
// compares contents has to know by other means that the file was there. Binary mode keeps the
// bytes as they are.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The length comes from the view, so zero bytes inside the data
// are written too, which the case with the SQLite header needs. An empty view still leaves an
// empty file behind, as NewSaveTest wants.
void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The fixed seed makes a failing case repeat with the same bytes. Values run from 1 to 255, so no
// zero byte appears in the result.
std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(engine));
  return bytes;
}

// Has to match the stamp format the store puts in aside names, because
// AsideNameCountsUpWhenTheStampedNameIsTaken occupies those names in advance. Time 0 gives
// 19700101T000000Z, 16 characters, well inside the 32 of the buffer. The r form of gmtime writes
// to the local struct instead of a shared one.
std::string UtcStamp(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
  return text.data();
}

// Appends to the file name itself: Pebblecove.db with -journal becomes Pebblecove.db-journal, the
// name SQLite looks for. The path operator / would make a child of the file instead, and replacing
// the extension would lose the .db.
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  return file.string() + suffix;
}

// A folder of its own per test; ctest runs tests as parallel processes, hence the pid.
class TempFolder {
 public:
  // The counter separates folders within one process, which matters where a test owns two, as
  // LinkToASaveFileIsFollowed does. A process id can come round again, so whatever an earlier run
  // left under the same name is cleared before the folder is made.
  TempFolder() {
    static int count = 0;
    path_ = fs::temp_directory_path() /
            ("pebblecove-save-test-" + std::to_string(getpid()) + "-" + std::to_string(count++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The overload with an error code is used because an exception leaving a destructor would end
  // the test program. A folder that cannot be removed therefore stays behind without a word, which
  // is why tests that take permissions away give them back.
  ~TempFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  // A copy would name the same folder, and the first of the two to be destroyed would delete it
  // under the other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The v2 close accepts a connection whose statements are not finalized yet and finishes closing
// once they are, so the order in which a connection and its statements are destroyed does not
// matter. A null connection is a harmless no-op.
struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A second connection that stands for another process, and shows what really reached the file.
class RawDb {
 public:
  // SQLite usually hands back a handle even when opening fails, so it is owned at once and the
  // error shows at the first statement. A file that does not exist is created when something is
  // written, which MakeSqlite relies on. No busy timeout is set here: a statement that meets
  // another connection's lock fails straight away.
  explicit RawDb(const fs::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    db_.reset(raw);
  }

  // Only for fixed SQL written out in the tests.
  void Exec(const char* sql) {
    // A failed ASSERT returns from this helper and not from the test that called it. The test goes
    // on and is still reported as failed, with the SQL and SQLite's own message.
    ASSERT_EQ(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db_.get());
  }

  // -1 when the query fails, e.g. because the kv table is gone.
  int64_t RowsWithKey(std::string_view key) {
    // The key is bound as a parameter with its length, so quotes in it are plain data and a key
    // with a zero byte inside is compared whole. The table name is fixed, so a file without kv
    // gives -1, which differs from the 0 of a key that is not there.
    return Count("SELECT count(*) FROM kv WHERE key = ?1", key);
  }
  // "type storage-class value", to see how a row is really kept.
  std::optional<std::string> Storage(std::string_view key) {
    // Joins the three parts in SQL, so an int 7 comes back as "int integer 7". The type column is
    // what the store declared, and typeof is how SQLite really keeps the value; the two can
    // disagree, as the odd row cases show.
    const auto statement =
        Prepare("SELECT type || ' ' || typeof(value) || ' ' || value FROM kv WHERE key = ?1");
    if (!statement) return std::nullopt;
    // The null destructor argument tells SQLite to use the caller's bytes without copying them.
    // The key has to stay alive until the statement has been stepped, which it does for the length
    // of this call.
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), nullptr);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    // The text belongs to the statement and is gone once that is finalized. Building the returned
    // string copies it before the local statement is destroyed.
    return reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  }

  int64_t Rows() { return Count("SELECT count(*) FROM kv", std::nullopt); }

  // The statement is finalized on return, which ends the read and gives up its shared lock unless
  // a transaction was opened by hand. Tests can therefore look at the file in the middle of a
  // store's batch without standing in the way of its commit.
  std::optional<int64_t> IntValue(std::string_view key) {
    const auto statement = Prepare("SELECT value FROM kv WHERE key = ?1");
    if (!statement) return std::nullopt;
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), nullptr);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(statement.get(), 0);
  }

 private:
  // SQL that does not compile, for instance because kv is not there, leaves the pointer null.
  // Callers test the result for that before they bind or step.
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
    return std::unique_ptr<sqlite3_stmt, FinalizeStatement>(raw);
  }

  // Without a key nothing is bound, so the statement must have no parameter. A failed prepare and
  // a failed step both give -1, which cannot be mistaken for a count.
  int64_t Count(const char* sql, std::optional<std::string_view> key) {
    const auto statement = Prepare(sql);
    if (!statement) return -1;
    if (key) {
      sqlite3_bind_text(statement.get(), 1, key->data(), static_cast<int>(key->size()), nullptr);
    }
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(statement.get(), 0);
  }

  std::unique_ptr<sqlite3, CloseDb> db_;
};

// Whatever is not an int, a bool or a float counts as a string, so a new alternative in the value
// would be reported as String until it gets its own line here.
SaveType TypeOfValue(const Value& value) {
  if (std::holds_alternative<int32_t>(value)) return SaveType::Int;
  if (std::holds_alternative<bool>(value)) return SaveType::Bool;
  if (std::holds_alternative<float>(value)) return SaveType::Float;
  return SaveType::String;
}

// The variant holds one alternative, so a single branch runs and the setter is picked by the held
// type with no conversion: true goes to SetBool and not to SetInt as 1.
void SetValue(SaveStore& store, std::string_view key, const Value& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) store.SetInt(key, *number);
  if (const auto* flag = std::get_if<bool>(&value)) store.SetBool(key, *flag);
  if (const auto* real = std::get_if<float>(&value)) store.SetFloat(key, *real);
  if (const auto* text = std::get_if<std::string>(&value)) store.SetString(key, *text);
}

// Names the alternative T outright instead of letting the variant choose one from the argument, so
// the type of the getter that answered is kept. An absent value stays absent and does not turn
// into a default of its type.
template <typename T>
std::optional<Value> AsValue(std::optional<T> held) {
  if (!held) return std::nullopt;
  return Value(std::in_place_type<T>, std::move(*held));
}

// The type asked for is a separate argument, not taken from the stored value, so a test can read a
// key through the wrong getter on purpose.
std::optional<Value> GetValue(SaveStore& store, std::string_view key, SaveType type) {
  switch (type) {
    case SaveType::Int:
      return AsValue(store.GetInt(key));
    case SaveType::Bool:
      return AsValue(store.GetBool(key));
    case SaveType::Float:
      return AsValue(store.GetFloat(key));
    case SaveType::String:
      return AsValue(store.GetString(key));
  }
  // Reached only by a value outside the four enumerators. Leaving the switch without a default
  // lets the compiler point out an enumerator that is added later.
  return std::nullopt;
}

// Floats compare by bits, so that -0.0 and the sign of infinity count.
bool SameValue(const Value& a, const Value& b) {
  // The pointers are both set only when both sides hold a float. Then 0.0f and -0.0f differ, as
  // 0x00000000 and 0x80000000, although == calls them equal. Other pairs go to the variant's own
  // comparison, which is false for different alternatives, so int 1 and true do not match.
  const auto* x = std::get_if<float>(&a);
  const auto* y = std::get_if<float>(&b);
  if (x != nullptr && y != nullptr)
    return std::bit_cast<uint32_t>(*x) == std::bit_cast<uint32_t>(*y);
  return a == b;
}

// Puts the type name in front because values of different types can print alike: a bool true and
// an int 1 both print as 1.
std::string Describe(const Value& value) {
  std::ostringstream out;
  out << SaveTypeName(TypeOfValue(value)) << " ";
  std::visit([&out](const auto& held) { out << held; }, value);
  return out.str();
}

// The loops over wrong types and absent keys run through this list, so a type that is not in it
// goes untested there.
constexpr std::array<SaveType, 4> kAllTypes = {SaveType::Int, SaveType::Bool, SaveType::Float,
                                               SaveType::String};

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder. The
// folder is a member, and stores are locals of the test body, so they close their file before the
// folder is removed.
class SaveStoreTest : public testing::Test {
 protected:
  static constexpr int kShortWaitMs = 20;

  fs::path File() const { return folder_.Path() / "Pebblecove.db"; }

  // Uses EXPECT because an ASSERT cannot return from a function with a result; callers check for
  // null themselves. The short wait is set after Open has returned, so it governs later calls and
  // has no effect on the opening itself.
  std::unique_ptr<SaveStore> OpenStore() {
    std::string error;
    auto store = SaveStore::Open(folder_.Path(), &error);
    EXPECT_NE(store, nullptr) << error;
    // The tests that hold the file from elsewhere want the refusal, not the wait.
    if (store) store->SetLockWait(kShortWaitMs);
    return store;
  }

  // Matches by prefix, so a journal or log moved along with a save is listed too. The directory
  // order is unspecified, hence the sort: a shorter name comes before the same name with -journal
  // added, so a save stands ahead of its own sidecars.
  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Pebblecove.db.corrupt-", 0) == 0) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // Writes a few values through a store of its own, closed again on return.
  void SeedSave() {
    // Other tests count on exactly these three rows: Coin 1, Flag true and Name Wren. They check
    // for three entries, for Coin still being 1 after a failed write, or for two rows after one
    // delete.
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("Coin", 1);
    store->SetBool("Flag", true);
    store->SetString("Name", "Wren");
  }

  TempFolder folder_;
};

// GoogleTest's TestWithParam would bring in a second copy of its Test base, which SaveStoreTest
// already has. The parameter interface alone adds GetParam without that clash.
template <typename Param>
class SaveStoreParamTest : public SaveStoreTest, public testing::WithParamInterface<Param> {};

// The name becomes part of the test's name, so within one table it has to be unique and made of
// letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// --- Values -------------------------------------------------------------------------------------

struct ValueCase {
  const char* name = "";
  Value value;
};

// The list is built at the first call and then shared by the parameterized test and the reopening
// test. The names double as save keys there, so two equal names would overwrite each other and
// break the count of entries.
const std::vector<ValueCase>& ValueCases() {
  // Strings carry the s suffix so that they become std::string, not a pointer that might convert
  // to bool, and so that the case with an embedded zero byte keeps its full length. The numbers
  // sit at the edges of their types, where a detour through another type would show.
  static const std::vector<ValueCase> cases = {
      {"IntZero", int32_t{0}},
      {"IntNegative", int32_t{-42}},
      {"IntMin", std::numeric_limits<int32_t>::min()},
      {"IntMax", std::numeric_limits<int32_t>::max()},
      {"BoolTrue", true},
      {"BoolFalse", false},
      {"FloatFraction", 0.1f},
      {"FloatNegativeZero", -0.0f},
      {"FloatMax", std::numeric_limits<float>::max()},
      {"FloatSubnormal", std::numeric_limits<float>::denorm_min()},
      {"FloatNegativeInfinity", -std::numeric_limits<float>::infinity()},
      {"StringEmpty", ""s},
      {"StringChinese", "珊瑚礁的小岛"s},
      {"StringEmbeddedNul", "left\0right"s},
      {"StringSqlText", "it's \"x\"'); DROP TABLE kv; --"s},
      {"StringLong", std::string(100000, 'w')},
  };
  return cases;
}

using ValueTest = SaveStoreParamTest<ValueCase>;

TEST_P(ValueTest, RoundTripsWithItsTypeAndNoWarning) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Capturing begins once the store is open, so the final check for an empty log covers the write,
  // the typed read, HasKey and the listing, but not the opening.
  LogCapture capture;
  const ValueCase& c = GetParam();
  SetValue(*store, c.name, c.value);

  const std::optional<Value> read = GetValue(*store, c.name, TypeOfValue(c.value));
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(SameValue(*read, c.value)) << Describe(*read) << " vs " << Describe(c.value);
  EXPECT_TRUE(store->HasKey(c.name));

  const std::vector<SaveEntry> entries = store->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, c.name);
  EXPECT_EQ(entries[0].type, TypeOfValue(c.value));
  EXPECT_TRUE(SameValue(entries[0].value, c.value));
  EXPECT_TRUE(capture.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(SaveStore, ValueTest, testing::ValuesIn(ValueCases()),
                         CaseName<ValueCase>);

TEST_F(SaveStoreTest, EveryValueSurvivesReopening) {
  {
    // The inner block closes this store before the next one opens, so the second half reads from
    // the file and not from anything the first store held in memory.
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const ValueCase& c : ValueCases()) SetValue(*store, c.name, c.value);
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (const ValueCase& c : ValueCases()) {
    const std::optional<Value> read = GetValue(*store, c.name, TypeOfValue(c.value));
    ASSERT_TRUE(read.has_value()) << c.name;
    EXPECT_TRUE(SameValue(*read, c.value)) << c.name << ": " << Describe(*read);
  }
  EXPECT_EQ(store->Entries().size(), ValueCases().size());
}

TEST_F(SaveStoreTest, FileKeepsEachTypeNameWithItsStorageClass) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Coin", 7);
  store->SetBool("Flag", true);
  store->SetFloat("Speed", 2.0f);
  store->SetString("Name", "Wren");
  // Bools and ints are both kept as SQLite integers, so the type column alone tells them apart.
  // The float 2.0 must be stored as a real: an integer 2 marked float would be rejected on
  // reading, like the FloatHeldAsInteger row.
  RawDb raw(File());
  EXPECT_EQ(raw.Storage("Coin"), "int integer 7");
  EXPECT_EQ(raw.Storage("Flag"), "bool integer 1");
  EXPECT_EQ(raw.Storage("Speed"), "float real 2.0");
  EXPECT_EQ(raw.Storage("Name"), "string text Wren");
}

TEST_F(SaveStoreTest, DefaultStringViewsAreEmptyTextNotMissingValues) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  LogCapture capture;
  // A default view has a null data pointer, and binding a null pointer gives SQLite a NULL, which
  // the NOT NULL columns refuse. The store must turn it into empty text, for the value here and
  // for the key on the next line.
  store->SetString("Name", std::string_view{});
  store->SetInt(std::string_view{}, 3);
  EXPECT_EQ(store->GetString("Name"), "");
  EXPECT_EQ(store->GetInt(""), 3);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SaveStoreTest, MissingKeysReadAsAbsentWithoutWarnings) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Coin", 5);
  LogCapture capture;
  // Near misses: another case, a prefix, and pattern characters that LIKE would match.
  for (const char* key : {"coin", "Coi", "Coin ", "%", "C_in", "Missing"}) {
    EXPECT_FALSE(store->HasKey(key)) << key;
    // Six keys times four types make 24 reads, and none may log: a key that is not there is
    // ordinary, while a key held under another type is worth a warning.
    for (SaveType type : kAllTypes) EXPECT_FALSE(GetValue(*store, key, type)) << key;
  }
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SaveStoreTest, WritingAKeyAgainReplacesItsOneRow) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Coin", 1);
  store->SetInt("Coin", 2);
  EXPECT_EQ(store->GetInt("Coin"), 2);
  // The second kind of overwrite changes the type as well. A row that took the new value but kept
  // the old type name would then fail the read as a string.
  store->SetString("Coin", "gold");
  EXPECT_EQ(store->GetString("Coin"), "gold");

  RawDb raw(File());
  EXPECT_EQ(raw.RowsWithKey("Coin"), 1);
  const std::vector<SaveEntry> entries = store->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, SaveType::String);
}

TEST_F(SaveStoreTest, DeleteRemovesOnlyThatKeyAndStaysDeleted) {
  SeedSave();
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    LogCapture capture;
    // One delete of a real key and one of a key that was never written; neither logs. From the
    // three seeded rows exactly two are left, which the raw count confirms after the store has
    // closed.
    store->DeleteKey("Coin");
    store->DeleteKey("NeverWritten");
    EXPECT_FALSE(store->HasKey("Coin"));
    EXPECT_EQ(store->GetInt("Coin"), std::nullopt);
    EXPECT_EQ(store->GetBool("Flag"), true);
    EXPECT_TRUE(capture.Lines().empty());
  }
  RawDb raw(File());
  EXPECT_EQ(raw.RowsWithKey("Coin"), 0);
  EXPECT_EQ(raw.Rows(), 2);
}

TEST_F(SaveStoreTest, WritesOutsideABatchReachTheFileAtOnce) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // A separate connection cannot see another one's uncommitted changes, so finding the value here
  // right after SetInt shows that the write was committed on its own and not left in an open
  // transaction.
  RawDb raw(File());
  store->SetInt("Coin", 4);
  EXPECT_EQ(raw.IntValue("Coin"), 4);
  store->DeleteKey("Coin");
  EXPECT_EQ(raw.RowsWithKey("Coin"), 0);
}

TEST_F(SaveStoreTest, EntriesAreSortedByKeyWithTheirTypes) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Written in neither order that could come out by accident: insertion order would give Zeta
  // first, and sorting without regard to case would give alpha, Beta, gamma, Zeta.
  store->SetInt("Zeta", 26);
  store->SetString("alpha", "a");
  store->SetBool("Beta", false);
  store->SetFloat("gamma", 0.5f);

  const std::vector<SaveEntry> entries = store->Entries();
  ASSERT_EQ(entries.size(), 4u);
  // Byte order: capitals sort before lower case.
  EXPECT_EQ(entries[0].key, "Beta");
  EXPECT_EQ(entries[1].key, "Zeta");
  EXPECT_EQ(entries[2].key, "alpha");
  EXPECT_EQ(entries[3].key, "gamma");
  EXPECT_EQ(entries[0].type, SaveType::Bool);
  EXPECT_EQ(entries[1].value, Value(int32_t{26}));
  EXPECT_EQ(entries[2].value, Value("a"s));
  EXPECT_EQ(entries[3].value, Value(0.5f));
}

// Keys another program may have written that read back as a key no getter finds: the list of
// entries must not offer them either.
struct UnreachableKeyCase {
  const char* name = "";
  const char* encoding = "";
  const char* insert = "";
};

using UnreachableKeyTest = SaveStoreParamTest<UnreachableKeyCase>;

TEST_P(UnreachableKeyTest, IsLeftOutOfEntriesWithOneWarning) {
  {
    RawDb raw(File());
    raw.Exec(GetParam().encoding);
    raw.Exec(kCreateKv);
    raw.Exec(
        "INSERT INTO kv VALUES('Coin', 'int', 1), ('Flag', 'bool', 1), ('Name', 'string', "
        "'Wren')");
    raw.Exec(GetParam().insert);
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  LogCapture capture;
  const std::vector<SaveEntry> entries = store->Entries();
  ASSERT_EQ(entries.size(), 3u);
  // The rule behind the test: a key that the listing offers can be looked up. SQLite does not
  // treat a blob and a text as equal even with the same bytes, so a lookup by text misses such a
  // row and the listing has to drop it.
  for (const SaveEntry& entry : entries) EXPECT_TRUE(store->HasKey(entry.key)) << entry.key;
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].text.find(
                "cannot be read by that key (it is not held as text); reading it as absent"),
            std::string::npos)
      << capture.Lines()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    SaveStore, UnreachableKeyTest,
    testing::Values(UnreachableKeyCase{"BlobKey", "PRAGMA encoding = 'UTF-8'",
                                       "INSERT INTO kv VALUES(x'47656d', 'int', 5)"},
                    // Half a character pair, which turns into other text on the way out.
                    UnreachableKeyCase{
                        "BrokenUtf16Key", "PRAGMA encoding = 'UTF-16le'",
                        "INSERT INTO kv VALUES(CAST(x'00d841004200' AS TEXT), 'int', 5)"}),
    CaseName<UnreachableKeyCase>);

TEST_F(SaveStoreTest, KeysWithQuotesAndSqlTextAreJustKeys) {
  // The pair "a\0b" and "a" would fall together if a key were cut at its zero byte. With these six
  // keys and Coin the table must hold seven rows. Deleting the key that reads like an OR condition
  // must take away one row and not all of them.
  const std::vector<std::string> keys = {
      "x'); DROP TABLE kv; --", "Robert\"); DELETE FROM kv; --", "' OR '1'='1", "?1", "a\0b"s, "a",
  };
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Coin", 9);
  for (const std::string& key : keys) store->SetString(key, key);

  RawDb raw(File());
  EXPECT_EQ(raw.Rows(), static_cast<int64_t>(keys.size()) + 1);
  for (const std::string& key : keys) {
    EXPECT_EQ(store->GetString(key), key);
    EXPECT_EQ(raw.RowsWithKey(key), 1);
  }
  EXPECT_EQ(store->GetInt("Coin"), 9);
  store->DeleteKey("' OR '1'='1");
  EXPECT_EQ(raw.Rows(), static_cast<int64_t>(keys.size()));
}

// --- Wrong types and odd rows --------------------------------------------------------------------

std::string MismatchWarning(std::string_view key, SaveType held, SaveType asked) {
  // Of the four type names only int takes "an". The pieces must give the store's warning word for
  // word, because WrongTypeTest compares the whole line.
  auto article = [](SaveType type) { return type == SaveType::Int ? "an " : "a "; };
  return "Save key \"" + std::string(key) + "\" holds " + article(held) +
         std::string(SaveTypeName(held)) + ", not " + article(asked) +
         std::string(SaveTypeName(asked)) + "; reading it as absent";
}

TEST_F(SaveStoreTest, WrongTypeWarningReadsPlainly) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Here the sentence is written out in full, so a mistake that MismatchWarning and the store had
  // in common would still show.
  store->SetString("Coin", "gold");
  LogCapture capture;
  EXPECT_EQ(store->GetInt("Coin"), std::nullopt);
  EXPECT_EQ(capture.Count("Save key \"Coin\" holds a string, not an int; reading it as absent"), 1);
}

struct StoredCase {
  const char* name = "";
  Value value;
};

using WrongTypeTest = SaveStoreParamTest<StoredCase>;

TEST_P(WrongTypeTest, ReadsAsAbsentWithOneWarningAndKeepsTheValue) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  const Value& stored = GetParam().value;
  const SaveType held = TypeOfValue(stored);
  SetValue(*store, "Coin", stored);
  for (SaveType asked : kAllTypes) {
    if (asked == held) continue;
    // A new capture for each asked type, so that one warning per read is checked. A store that
    // warned only the first time would fail on the second wrong type.
    LogCapture capture;
    EXPECT_FALSE(GetValue(*store, "Coin", asked)) << SaveTypeName(asked);
    ASSERT_EQ(capture.Lines().size(), 1u) << SaveTypeName(asked);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[0].text, MismatchWarning("Coin", held, asked));
  }
  // Asked again with the right type after three refused reads: a mismatch must neither convert the
  // stored value nor remove it.
  const std::optional<Value> read = GetValue(*store, "Coin", held);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(SameValue(*read, stored));
}

INSTANTIATE_TEST_SUITE_P(SaveStore, WrongTypeTest,
                         testing::Values(StoredCase{"Int", int32_t{1}}, StoredCase{"Bool", true},
                                         StoredCase{"Float", 1.0f}, StoredCase{"String", "1"s}),
                         CaseName<StoredCase>);

// Rows another tool could have written; the store must not guess at them.
struct OddRowCase {
  // A row written past the store: the insert makes it, the key and type say how it is asked for,
  // and the warning is the exact line expected. The same line must come from the typed read and
  // from the listing.
  const char* name = "";
  const char* insert = "";
  const char* key = "";
  SaveType asked = SaveType::Int;
  const char* warning = "";
};

using OddRowTest = SaveStoreParamTest<OddRowCase>;

TEST_P(OddRowTest, ReadsAsAbsentWithOneWarningAndIsLeftOutOfEntries) {
  const OddRowCase& c = GetParam();
  SeedSave();
  {
    RawDb raw(File());
    raw.Exec(c.insert);
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  LogCapture capture;
  EXPECT_FALSE(GetValue(*store, c.key, c.asked));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text, c.warning);
  // HasKey looks at whether the row exists, not whether it can be read, so it says true for a key
  // whose typed read is absent. A caller cannot take HasKey as a promise that the getter returns
  // something.
  EXPECT_TRUE(store->HasKey(c.key));

  // Drops the warning of the typed read, so the count below belongs to the listing alone. The
  // three seeded entries must still come through beside the bad row.
  capture.Clear();
  const std::vector<SaveEntry> entries = store->Entries();
  EXPECT_EQ(entries.size(), 3u);
  for (const SaveEntry& entry : entries) EXPECT_NE(entry.key, c.key);
  EXPECT_EQ(capture.Count(c.warning), 1);
}

// In most cases the value does not fit the type its row claims. The integer 3000000000 is above
// the int maximum of 2147483647, and 1e300 is beyond what a float can hold. The integer 3 marked
// float stays an integer, because the value column has no declared type that would convert it, and
// it is refused rather than converted.
INSTANTIATE_TEST_SUITE_P(
    SaveStore, OddRowTest,
    testing::Values(
        OddRowCase{"UnknownType", "INSERT INTO kv VALUES('Gem', 'long', 5)", "Gem", SaveType::Int,
                   "Save key \"Gem\" has unknown type \"long\"; reading it as absent"},
        OddRowCase{"TypeNameInCapitals", "INSERT INTO kv VALUES('Gem', 'INT', 5)", "Gem",
                   SaveType::Int,
                   "Save key \"Gem\" has unknown type \"INT\"; reading it as absent"},
        OddRowCase{"IntHoldingText", "INSERT INTO kv VALUES('Gem', 'int', 'five')", "Gem",
                   SaveType::Int,
                   "Save key \"Gem\" is marked int but holds no valid int; reading it as absent"},
        OddRowCase{"IntBeyond32Bits", "INSERT INTO kv VALUES('Gem', 'int', 3000000000)", "Gem",
                   SaveType::Int,
                   "Save key \"Gem\" is marked int but holds no valid int; reading it as absent"},
        OddRowCase{"BoolOfTwo", "INSERT INTO kv VALUES('Lit', 'bool', 2)", "Lit", SaveType::Bool,
                   "Save key \"Lit\" is marked bool but holds no valid bool; reading it as absent"},
        OddRowCase{"FloatHeldAsInteger", "INSERT INTO kv VALUES('Speed', 'float', 3)", "Speed",
                   SaveType::Float,
                   "Save key \"Speed\" is marked float but holds no valid float; reading it as "
                   "absent"},
        OddRowCase{"FloatBeyondFloatRange", "INSERT INTO kv VALUES('Speed', 'float', 1e300)",
                   "Speed", SaveType::Float,
                   "Save key \"Speed\" is marked float but holds no valid float; reading it as "
                   "absent"},
        OddRowCase{"StringHeldAsBlob", "INSERT INTO kv VALUES('Title', 'string', x'414243')",
                   "Title", SaveType::String,
                   "Save key \"Title\" is marked string but holds no valid string; reading it as "
                   "absent"}),
    CaseName<OddRowCase>);

// --- Opening ------------------------------------------------------------------------------------

TEST_F(SaveStoreTest, OpenMakesMissingFoldersAndNamesTheFile) {
  // Two levels are missing, and the last has a space in its name, so Open has to make the whole
  // chain of folders and pass the path on unbroken.
  const fs::path folder = folder_.Path() / "profiles" / "slot 1";
  std::string error;
  auto store = SaveStore::Open(folder, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->Path(), folder / "Pebblecove.db");
  EXPECT_TRUE(fs::is_regular_file(folder / "Pebblecove.db"));
}

TEST_F(SaveStoreTest, OpenFailsWithOneLineWhenNoFileCanBeMade) {
  const fs::path blocker = folder_.Path() / "blocker";
  // A regular file stands where a parent folder is needed, so no folder can be made below it, even
  // by a user with all rights. The file must come through untouched, and passing no error string
  // must be accepted too.
  WriteBytes(blocker, "a file where the save folder should go");
  const fs::path folder = blocker / "saves";
  std::string error;
  EXPECT_EQ(SaveStore::Open(folder, &error), nullptr);
  EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(blocker), "a file where the save folder should go");
  EXPECT_EQ(SaveStore::Open(folder, nullptr), nullptr);
}

struct NewSaveCase {
  const char* name = "";
  bool emptyFileFirst = false;
};

using NewSaveTest = SaveStoreParamTest<NewSaveCase>;

TEST_P(NewSaveTest, StartsEmptyWithoutWarningOrAsideFile) {
  // A file of zero bytes counts as a save not begun and not as a broken one, so it must not be
  // moved aside. SQLite also takes an empty file for an empty database.
  if (GetParam().emptyFileFirst) WriteBytes(File(), "");
  LogCapture capture;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Entries().empty());
  store->SetInt("Coin", 2);
  EXPECT_EQ(store->GetInt("Coin"), 2);
  EXPECT_TRUE(AsideFiles().empty());
  EXPECT_TRUE(capture.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(SaveStore, NewSaveTest,
                         testing::Values(NewSaveCase{"MissingFile", false},
                                         NewSaveCase{"EmptyFile", true}),
                         CaseName<NewSaveCase>);

// The connection closes on return, so another call on the same file parses the schema anew.
// MakeSaveWithKeyIndexMissingARow depends on that between its steps.
void MakeSqlite(const fs::path& file, const std::vector<const char*>& statements) {
  RawDb raw(file);
  for (const char* sql : statements) raw.Exec(sql);
}

// A real save whose third page is overwritten: the header and schema still read fine.
void MakeDamagedSave(const fs::path& file) {
  // 300 rows with a text of 100 characters come to over 30000 bytes, more than the three pages of
  // 4096 that are needed. The bytes replaced are 8192 to 12287, so the first page with the header
  // and schema stays whole, and finding the damage takes a look at the content beyond it.
  MakeSqlite(file, {kCreateKv,
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                    "INSERT INTO kv SELECT 'key' || i, 'string', printf('%.100c', 'x') FROM n"});
  std::string bytes = ReadBytes(file);
  constexpr size_t kPage = 4096;
  ASSERT_GT(bytes.size(), 3 * kPage);
  bytes.replace(2 * kPage, kPage, std::string(kPage, '\xA5'));
  WriteBytes(file, bytes);
}

// A save whose key index has lost a row the table still holds, sound otherwise: the key would
// read as absent and the next write of it would add a second row. Made by letting a row in
// while the index is declared partial, then declaring it whole again.
void MakeSaveWithKeyIndexMissingARow(const fs::path& file) {
  // The first connection makes a sound table holding Coin, then edits the schema text alone: the
  // table loses its primary key and the key's index is declared to cover just Coin. The stored
  // pages are not touched by that edit.
  MakeSqlite(file,
             {kCreateKv, "INSERT INTO kv VALUES('Coin', 'int', 5)", "PRAGMA writable_schema = ON",
              "UPDATE sqlite_master SET sql = 'CREATE TABLE kv(key TEXT NOT NULL, type TEXT "
              "NOT NULL, value NOT NULL)' WHERE name = 'kv'",
              "UPDATE sqlite_master SET name = 'kvpart', sql = 'CREATE UNIQUE INDEX kvpart "
              "ON kv(key) WHERE key = ''Coin''' WHERE name = 'sqlite_autoindex_kv_1'"});
  // This connection parses the edited schema. Gem does not meet the index's condition, so its row
  // goes into the table and no entry goes into the index.
  MakeSqlite(file, {"INSERT INTO kv VALUES('Gem', 'int', 7)"});
  // Puts the first declarations back. The table now holds two rows while its index knows one of
  // them, which a plain read of the schema cannot reveal.
  MakeSqlite(file, {"PRAGMA writable_schema = ON",
                    "UPDATE sqlite_master SET sql = 'CREATE TABLE kv(key TEXT PRIMARY KEY NOT "
                    "NULL, type TEXT NOT NULL, value NOT NULL)' WHERE name = 'kv'",
                    "UPDATE sqlite_master SET name = 'sqlite_autoindex_kv_1', sql = NULL WHERE "
                    "name = 'kvpart'"});
}

struct UnreadableCase {
  const char* name = "";
  std::function<void(const fs::path&)> make;
};

// A kv made by that statement, with one row, and whatever else is given after it.
std::function<void(const fs::path&)> MakeKv(const char* create, const char* more = nullptr) {
  // Captures the pointers, not the text, and runs later inside the test, so both arguments have to
  // be string literals or something else that lives as long as the program.
  return [create, more](const fs::path& file) {
    std::vector<const char*> statements = {create};
    if (more != nullptr) statements.push_back(more);
    // The default row is left out when the extra statement is itself an insert, because that row
    // may not fit the table: an integer primary key refuses 'Coin'. An index or a trigger given as
    // the extra comes first, and the row is added after it.
    if (more == nullptr || std::string_view(more).rfind("INSERT", 0) != 0) {
      statements.push_back("INSERT INTO kv VALUES('Coin', 'int', 5)");
    }
    MakeSqlite(file, statements);
  };
}

using UnreadableTest = SaveStoreParamTest<UnreadableCase>;

TEST_P(UnreadableTest, IsMovedAsideUnchangedAndAFreshSaveStarts) {
  GetParam().make(File());
  const std::string before = ReadBytes(File());
  // An empty file would be taken for a new save and never moved, so a maker that wrote nothing has
  // to stop the test here, before it is misread as a failure of the store.
  ASSERT_FALSE(before.empty());

  LogCapture capture;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  const std::vector<fs::path> aside = AsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  // The stamp must end the name. A counter is added only when the name is already taken, and in
  // this folder nothing has been moved before.
  EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                               std::regex(R"(Pebblecove\.db\.corrupt-\d{8}T\d{6}Z)")))
      << aside[0];
  EXPECT_EQ(ReadBytes(aside[0]), before);

  ASSERT_EQ(capture.Lines().size(), 1u);
  const LogLine& line = capture.Lines()[0];
  EXPECT_EQ(line.level, LogLevel::Warning);
  EXPECT_NE(line.text.find("\"" + File().string() + "\""), std::string::npos) << line.text;
  EXPECT_NE(line.text.find("\"" + aside[0].string() + "\""), std::string::npos) << line.text;

  EXPECT_TRUE(store->Entries().empty());
  store->SetInt("Coin", 3);
  // Closes the fresh save so that it is opened from the disk again. It must be accepted as the
  // store's own and not be moved aside in turn, so the count of aside files stays at one.
  store.reset();
  store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Coin"), 3);
  EXPECT_EQ(AsideFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SaveStore, UnreadableTest,
    testing::Values(
        UnreadableCase{"RandomBytes",
                       [](const fs::path& file) { WriteBytes(file, RandomBytes(8192, 7)); }},
        UnreadableCase{"TextFile",
                       [](const fs::path& file) { WriteBytes(file, "Coin=5\nName=Wren\n"); }},
        UnreadableCase{"SqliteMagicThenGarbage",
                       [](const fs::path& file) {
                         // The header text with its zero byte is 16 bytes, and 4080 more fill one
                         // page of 4096. The file passes a glance at its first bytes and fails
                         // only when the rest of the header is read. Without the s suffix the zero
                         // byte would be lost.
                         WriteBytes(file, "SQLite format 3\0"s + RandomBytes(4080, 11));
                       }},
        UnreadableCase{"DamagedPages", MakeDamagedSave},
        UnreadableCase{"KeyIndexMissingARow", MakeSaveWithKeyIndexMissingARow},
        UnreadableCase{"ForeignTable",
                       [](const fs::path& file) {
                         // A sound database that belongs to something else. It lacks kv, and
                         // adding kv to it would mix the save into another program's file, so it
                         // is kept whole under the aside name instead.
                         MakeSqlite(file, {"CREATE TABLE scores(name TEXT, points INTEGER)",
                                           "INSERT INTO scores VALUES('Wren', 40)"});
                       }},
        UnreadableCase{"KvWithoutTypeColumn",
                       [](const fs::path& file) {
                         MakeSqlite(file, {"CREATE TABLE kv(key TEXT PRIMARY KEY, value)",
                                           "INSERT INTO kv VALUES('Coin', 5)"});
                       }},
        UnreadableCase{"KvIsAView",
                       [](const fs::path& file) {
                         // Selecting key, type and value from this view works, so a check that
                         // only reads would accept it, but a plain view takes no inserts.
                         MakeSqlite(file, {"CREATE TABLE base(key TEXT, type TEXT, value)",
                                           "CREATE VIEW kv AS SELECT key, type, value FROM base"});
                       }},
        UnreadableCase{"KvWithoutPrimaryKey",
                       [](const fs::path& file) {
                         // Without a primary key nothing stops a second row with the same key, and
                         // the rule of one row per key would be lost.
                         MakeSqlite(file, {"CREATE TABLE kv(key TEXT NOT NULL, type TEXT NOT "
                                           "NULL, value NOT NULL)",
                                           "INSERT INTO kv VALUES('Coin', 'int', 5)"});
                       }},
        UnreadableCase{"KvWithExtraColumn",
                       [](const fs::path& file) {
                         MakeSqlite(file, {"CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type "
                                           "TEXT NOT NULL, value NOT NULL, stamp INTEGER)",
                                           "INSERT INTO kv VALUES('Coin', 'int', 5, 0)"});
                       }},
        // Tables of key, type and value that would still take some of a batch and refuse the
        // rest, or read back what was written as something else.
        UnreadableCase{"KvWithACheck", MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, "
                                              "type TEXT NOT NULL, value NOT NULL CHECK(value "
                                              "< 1000))")},
        UnreadableCase{"KvWithATableCheck",
                       MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                              "value NOT NULL, CHECK(type <> 'float'))")},
        UnreadableCase{"KvWithIntegerPrimaryKey",
                       MakeKv("CREATE TABLE kv(key INTEGER PRIMARY KEY NOT NULL, type TEXT NOT "
                              "NULL, value NOT NULL)",
                              "INSERT INTO kv VALUES(1, 'int', 5)")},
        UnreadableCase{"KvWithBlobKey", MakeKv("CREATE TABLE kv(key BLOB PRIMARY KEY NOT NULL, "
                                               "type TEXT NOT NULL, value NOT NULL)")},
        UnreadableCase{"KvWithKeyCaseFolded",
                       MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY COLLATE NOCASE NOT NULL, type "
                              "TEXT NOT NULL, value NOT NULL)")},
        UnreadableCase{"KvWithNullableValue",
                       MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                              "value)")},
        UnreadableCase{"KvWithTypedValue",
                       MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                              "value TEXT NOT NULL)")},
        UnreadableCase{"KvStrict", MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type "
                                          "TEXT NOT NULL, value ANY NOT NULL) STRICT")},
        UnreadableCase{"KvWithoutRowid",
                       MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                              "value NOT NULL) WITHOUT ROWID")},
        UnreadableCase{"KvWithAForeignKey",
                       [](const fs::path& file) {
                         // With foreign keys enforced, the row for Coin passes because owners
                         // holds that name, while a write of some other key would be refused. One
                         // readable row is therefore no proof that the table takes a whole batch.
                         MakeSqlite(file, {"CREATE TABLE owners(name TEXT PRIMARY KEY)",
                                           "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL "
                                           "REFERENCES owners(name), type TEXT NOT NULL, value "
                                           "NOT NULL)",
                                           "INSERT INTO owners VALUES('Coin')",
                                           "INSERT INTO kv VALUES('Coin', 'int', 5)"});
                       }},
        UnreadableCase{"KvWithATrigger",
                       MakeKv(kCreateKv,
                              "CREATE TRIGGER refuse BEFORE UPDATE ON kv WHEN NEW.value > 1000 "
                              "BEGIN SELECT RAISE(ABORT, 'too rich'); END")},
        UnreadableCase{"KvWithATriggerThatWritesElsewhere",
                       [](const fs::path& file) {
                         // Here kv is made by the accepted statement word for word, and the
                         // difference lies in a trigger beside it. Judging the table by its create
                         // statement alone would let this file through.
                         MakeSqlite(file, {kCreateKv, "CREATE TABLE history(key TEXT)",
                                           "CREATE TRIGGER keep AFTER INSERT ON kv BEGIN INSERT "
                                           "INTO history VALUES(NEW.key); END",
                                           "INSERT INTO kv VALUES('Coin', 'int', 5)"});
                       }},
        // The game's statement, word for word, once the quotes are gone.
        UnreadableCase{"KvWithAColumnNamedLikeAConstraint",
                       MakeKv("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                              "\"value NOT NULL\")",
                              "INSERT INTO kv VALUES('Coin', 'int', 5)")},
        UnreadableCase{"KvWithAUniqueIndex",
                       MakeKv(kCreateKv, "CREATE UNIQUE INDEX onevalue ON kv(value)")},
        UnreadableCase{
            "KvWithAnIndexOnAnExpression",
            MakeKv(kCreateKv, "CREATE INDEX bytype ON kv(length(value) / (type = 'int'))")}),
    CaseName<UnreadableCase>);

// The game's own kv, spelled as another tool may have made it: kept, and read.
struct OwnKvCase {
  const char* name = "";
  const char* create = "";
};

using OwnKvTest = SaveStoreParamTest<OwnKvCase>;

// Without this GoogleTest prints the parameter as raw bytes, here pointers, which say nothing and
// can change from run to run.
void PrintTo(const OwnKvCase& c, std::ostream* os) { *os << c.name; }

TEST_P(OwnKvTest, IsKeptAndRead) {
  // SQLite reads keywords and table names without regard to case and takes three styles of
  // quoting, so all of these make the same table. Moving such a file aside over its spelling would
  // cost the player a good save.
  MakeSqlite(File(), {GetParam().create, "INSERT INTO kv VALUES('Coin', 'int', 5)"});
  LogCapture capture;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Coin"), 5);
  store->SetInt("Coin", 6);
  EXPECT_EQ(store->GetInt("Coin"), 6);
  EXPECT_TRUE(AsideFiles().empty());
  // The text after << is evaluated only when the check fails, and then there is a first line to
  // show, so indexing does not touch an empty list.
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    SaveStore, OwnKvTest,
    testing::Values(
        OwnKvCase{"AsTheGameMakesIt", kCreateKv},
        OwnKvCase{"LowerCaseAndSpaced",
                  "create table kv ( key text primary key not null ,\n  type text not null,\n"
                  "  value not null )"},
        OwnKvCase{"QuotedNames",
                  "CREATE TABLE \"kv\"([key] TEXT PRIMARY KEY NOT NULL, `type` TEXT NOT NULL, "
                  "\"value\" NOT NULL)"},
        OwnKvCase{"NameInCapitals",
                  "CREATE TABLE KV(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT "
                  "NULL)"}),
    CaseName<OwnKvCase>);

TEST_F(SaveStoreTest, SaveWithAnExtraTableBesideKvIsKept) {
  SeedSave();
  // The table is added by another connection after the save is closed. What decides whether a file
  // is kept is the shape of kv and what acts on it; a bystander table does not count.
  MakeSqlite(File(), {"CREATE TABLE notes(text TEXT)"});
  LogCapture capture;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Coin"), 1);
  EXPECT_TRUE(AsideFiles().empty());
  EXPECT_TRUE(capture.Lines().empty());
}

// What can stand at the save's path instead of a file. Opening any of them for reading would
// hang the start (a named pipe waits for a writer) or fail in a way no aside move mends.
void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// Binding is what creates the socket file. The address is zeroed and the copy leaves out its last
// byte, so the path stays terminated, and the length check comes first because the field is short
// and a truncated path would bind somewhere else.
void MakeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);  // the socket file stays behind, as a crashed server's does
}

// The maker gets the path under test and a second one for the target of a link. Cases that need no
// target ignore the second.
struct IrregularCase {
  const char* name = "";
  const char* suffix = "";  // the save file itself, or a journal beside it
  const char* says = "";    // the kind the error names
  std::function<void(const fs::path& at, const fs::path& spare)> make;
};

using IrregularFileTest = SaveStoreParamTest<IrregularCase>;

TEST_P(IrregularFileTest, IsRefusedInOneLineWithoutOpeningOrMovingIt) {
  const IrregularCase& c = GetParam();
  const fs::path at = WithSuffix(File(), c.suffix);
  const fs::path spare = folder_.Path() / "spare";
  c.make(at, spare);
  struct stat before {};
  // lstat describes the link itself where stat would describe its target. The comparison of inode
  // and mode further down thus shows that the link was not replaced, and it does not open a named
  // pipe.
  ASSERT_EQ(::lstat(at.c_str(), &before), 0);
  std::string error;
  EXPECT_EQ(SaveStore::Open(folder_.Path(), &error), nullptr);
  EXPECT_NE(error.find("\"" + at.string() + "\": it is " + c.says + ", not a regular file"),
            std::string::npos)
      << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // Left where it is and as it is: nothing was moved aside, nothing made in its place.
  struct stat after {};
  ASSERT_EQ(::lstat(at.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_TRUE(AsideFiles().empty());
  // Checks the side the case did not make. Refusing the save must leave no journal next to it, and
  // refusing a journal must happen before a save is created.
  if (std::string_view(c.suffix).empty()) {
    EXPECT_FALSE(fs::exists(WithSuffix(File(), "-journal")));
  } else {
    EXPECT_FALSE(fs::exists(File())) << "no save made beside a journal that is not a file";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SaveStore, IrregularFileTest,
    testing::Values(IrregularCase{"Fifo", "", "a named pipe",
                                  [](const fs::path& at, const fs::path&) { MakeFifo(at); }},
                    IrregularCase{
                        "Folder", "", "a folder",
                        [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
                    IrregularCase{"Socket", "", "a socket",
                                  [](const fs::path& at, const fs::path&) { MakeSocket(at); }},
                    IrregularCase{"LinkToAFifo", "", "a link to a named pipe",
                                  [](const fs::path& at, const fs::path& spare) {
                                    MakeFifo(spare);
                                    fs::create_symlink(spare, at);
                                  }},
                    IrregularCase{"LinkToDevNull", "", "a link to a character device",
                                  [](const fs::path& at, const fs::path&) {
                                    // Reading /dev/null gives nothing and writing to it succeeds,
                                    // so without a check of the kind of file it would look like an
                                    // empty new save and swallow the player's progress.
                                    fs::create_symlink("/dev/null", at);
                                  }},
                    IrregularCase{"LinkToAFolder", "", "a link to a folder",
                                  [](const fs::path& at, const fs::path& spare) {
                                    fs::create_directory(spare);
                                    fs::create_symlink(spare, at);
                                  }},
                    IrregularCase{"FifoJournal", "-journal", "a named pipe",
                                  [](const fs::path& at, const fs::path&) { MakeFifo(at); }}),
    CaseName<IrregularCase>);

// A save kept elsewhere and linked in (a synced folder, say) is read and written through the
// link, as before.
TEST_F(SaveStoreTest, LinkToASaveFileIsFollowed) {
  TempFolder elsewhere;
  {
    std::string error;
    auto store = SaveStore::Open(elsewhere.Path(), &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("Coin", 7);
  }
  fs::create_symlink(elsewhere.Path() / "Pebblecove.db", File());
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Coin"), 7);
  store->SetInt("Coin", 8);
  // Closes the store before looking at both ends. The path must still be a link, not a regular
  // file put in its place, and the value 8 must be found by opening the other folder directly.
  store.reset();
  EXPECT_TRUE(fs::is_symlink(File()));
  std::string error;
  auto original = SaveStore::Open(elsewhere.Path(), &error);
  ASSERT_NE(original, nullptr) << error;
  EXPECT_EQ(original->GetInt("Coin"), 8);
}

TEST_F(SaveStoreTest, AsideNameCountsUpWhenTheStampedNameIsTaken) {
  WriteBytes(File(), "not a save");
  // Both the plain and the -1 name are taken for every second this test can run in, so the
  // name must come from counting on, whichever second Open sees.
  const std::time_t start = std::time(nullptr);
  // Both ends are included, so 121 seconds are covered with two files each, 242 in all. The
  // unreadable save makes 243, which the last check counts.
  for (std::time_t t = start; t <= start + 120; ++t) {
    const fs::path base = WithSuffix(File(), ".corrupt-" + UtcStamp(t));
    WriteBytes(base, "older");
    WriteBytes(WithSuffix(base, "-1"), "older");
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);

  std::vector<fs::path> moved;
  for (const fs::path& file : AsideFiles()) {
    // The planted files are told from the moved one by their content, since all of them share the
    // prefix that AsideFiles looks for.
    if (ReadBytes(file) != "older") moved.push_back(file);
  }
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadBytes(moved[0]), "not a save");
  const std::string name = moved[0].filename().string();
  ASSERT_TRUE(std::regex_match(name, std::regex(R"(Pebblecove\.db\.corrupt-\d{8}T\d{6}Z-2)")))
      << name;
  EXPECT_EQ(AsideFiles().size(), 2u * 121u + 1u);
}

TEST_F(SaveStoreTest, UnreadableFileTakesItsJournalAlongUntouched) {
  WriteBytes(File(), "Coin=5\n");
  const std::string journal = RandomBytes(2048, 3);
  WriteBytes(WithSuffix(File(), "-journal"), journal);

  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  const std::vector<fs::path> aside = AsideFiles();
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_EQ(ReadBytes(aside[0]), "Coin=5\n");
  // The journal keeps the aside name of its save with the suffix after it. That is how SQLite
  // pairs the two, so someone who copies them out later still has a matching set.
  EXPECT_EQ(aside[1], WithSuffix(aside[0], "-journal"));
  EXPECT_EQ(ReadBytes(aside[1]), journal);
  EXPECT_FALSE(fs::exists(WithSuffix(File(), "-journal")));
  EXPECT_TRUE(store->Entries().empty());
}

// Every entry of the save folder with its bytes, by name.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  // Keyed by name, so two folders compare equal whatever order the directory is read in, and a
  // difference shows both names and bytes.
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    contents[entry.path().filename().string()] = ReadBytes(entry.path());
  }
  return contents;
}

// A kill at any step of moving an unreadable save aside: nothing is lost, nothing is left under
// the live names but the fresh save, and the save and each of its sidecars are aside byte for
// byte. Linking first, the next start finishes the move, all under one name; renaming (a disk
// without hard links), the save goes first and a sidecar left behind is kept aside on its own.
struct StoppedMoveCase {
  const char* name = "";
  bool renaming = false;
  int steps = 0;  // in the whole move of a save with two sidecars
};

using StoppedMoveTest = SaveStoreParamTest<StoppedMoveCase>;

void PrintTo(const StoppedMoveCase& c, std::ostream* os) { *os << c.name; }

TEST_P(StoppedMoveTest, LosesNothingAndTheNextStartKeepsItAllAside) {
  const StoppedMoveCase& c = GetParam();
  const std::string save = "Coin=5\n" + RandomBytes(3000, 5);
  const std::string journal = RandomBytes(2048, 3);
  const std::string wal = RandomBytes(1024, 4);
  // The switch and the step hook below are static and so belong to the class, not to one store.
  // They have to be set before Open, because the move happens inside it, and both are put back so
  // later tests in the process move files the usual way.
  SaveStore::SetMoveAsideByRenaming(c.renaming);
  int stops = 0;
  // Stops after step 1, then 2, and so on until a run ends without a stop. With six steps, turns 1
  // to 6 are cut short and turn 7 runs whole and leaves the loop, so stops ends at 6. The limit of
  // 20 guards against a move that keeps reporting steps.
  for (int stopAfter = 1;; ++stopAfter) {
    SCOPED_TRACE("stopped after step " + std::to_string(stopAfter));
    ASSERT_LE(stopAfter, 20) << "the move never ends";
    // Each turn starts from the same three files. Leftovers of the turn before would be moved or
    // counted again.
    fs::remove_all(folder_.Path());
    fs::create_directories(folder_.Path());
    WriteBytes(File(), save);
    WriteBytes(WithSuffix(File(), "-journal"), journal);
    WriteBytes(WithSuffix(File(), "-wal"), wal);

    LogCapture capture;
    bool stopped = false;
    // Returning false ends the move at that step, standing in for a kill there. If the chosen step
    // is beyond the last, stopped stays false, and that is how the loop learns it is done.
    SaveStore::SetMoveAsideStepHook([&](int step) {
      stopped = step == stopAfter;
      return !stopped;
    });
    std::string error;
    std::unique_ptr<SaveStore> cut = SaveStore::Open(folder_.Path(), &error);
    // Cleared before the next start, which has to run the move to its end. The hook also refers to
    // locals of this turn and must not outlast them.
    SaveStore::SetMoveAsideStepHook(nullptr);
    if (!stopped) {
      ASSERT_NE(cut, nullptr) << error;
      break;  // past the last step: the move ran whole
    }
    ++stops;
    EXPECT_EQ(cut, nullptr) << "a start cut short has no save to play on";
    EXPECT_NE(error.find("stopped after step " + std::to_string(stopAfter)), std::string::npos)
        << error;
    cut.reset();

    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Entries().empty());
    store.reset();
    std::map<std::string, std::string> contents = FolderContents(folder_.Path());
    ASSERT_EQ(contents.count("Pebblecove.db"), 1u);
    // The fresh save is taken out first, so whatever is left in the map must carry an aside name.
    // Anything still under a live name would be picked up by SQLite beside the new save.
    contents.erase("Pebblecove.db");
    // Compares contents without names, because a renaming move that was cut short may put a
    // sidecar aside under a name of its own. A multiset also notices a file that was kept twice.
    std::multiset<std::string> kept;
    for (const auto& [name, bytes] : contents) {
      EXPECT_EQ(name.rfind("Pebblecove.db.corrupt-", 0), 0u) << name << " under a live name";
      kept.insert(bytes);
    }
    EXPECT_EQ(kept, (std::multiset<std::string>{save, journal, wal}));
    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_FALSE(aside.empty());
    const std::string name = aside[0].filename().string();
    EXPECT_EQ(contents[name], save) << "the save under its aside name itself";
    if (!c.renaming) {
      // Linking gives a stricter promise: exactly three files, all sharing the save's aside name,
      // whichever step was the last one done.
      EXPECT_EQ(contents, (std::map<std::string, std::string>{
                              {name, save}, {name + "-journal", journal}, {name + "-wal", wal}}));
    }
    // Told where each went (a sidecar with its save, or on its own), by the start that put it
    // aside and by the one that finished.
    ASSERT_GE(capture.Lines().size(), 1u);
    EXPECT_LE(capture.Lines().size(), 2u);
    for (const auto& [asideName, bytes] : contents) {
      // Cuts the sidecar ending off to get the name its save would have. The search text opens a
      // quote but does not close it, so it matches a warning that names the save as well as one
      // that names the sidecar itself.
      std::string base = asideName;
      for (const char* suffix : {"-journal", "-wal"}) {
        if (base.ends_with(suffix)) base.resize(base.size() - std::strlen(suffix));
      }
      const std::string path = "\"" + (folder_.Path() / base).string();
      bool told = false;
      for (const LogLine& line : capture.Lines())
        told = told || line.text.find(path) != std::string::npos;
      EXPECT_TRUE(told) << asideName;
    }
  }
  SaveStore::SetMoveAsideByRenaming(false);
  EXPECT_EQ(stops, c.steps);
}

INSTANTIATE_TEST_SUITE_P(SaveStore, StoppedMoveTest,
                         testing::Values(
                             // Three links, then three removals.
                             StoppedMoveCase{"LinkingFirst", false, 6},
                             // Three renames.
                             StoppedMoveCase{"Renaming", true, 3}),
                         CaseName<StoppedMoveCase>);

// What SQLite keeps beside a save, found with no save for it (or only an empty one): kept aside
// with a warning, never deleted, never played into the fresh save.
struct LoneSidecarCase {
  const char* name = "";
  bool emptySave = false;
  const char* suffix = "";
};

using LoneSidecarTest = SaveStoreParamTest<LoneSidecarCase>;

void PrintTo(const LoneSidecarCase& c, std::ostream* os) { *os << c.name; }

// A real journal of a write cut short: it restores the pages of a save holding Coin 5.
std::string JournalOfAnEarlierSave(const fs::path& scratch) {
  const fs::path file = scratch / "Pebblecove.db";
  {
    auto store = SaveStore::Open(scratch, nullptr);
    store->SetInt("Coin", 5);
  }
  RawDb writer(file);
  // With room for about one page in memory, SQLite must write changed pages to the file before the
  // transaction ends. It first has to put their old content in the journal, and that is how the
  // journal comes to hold pages worth restoring.
  writer.Exec("PRAGMA cache_size = 1");
  writer.Exec("BEGIN");
  writer.Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
      "INSERT INTO kv SELECT 'filler' || i, 'string', hex(randomblob(300)) FROM n");
  // Read while the transaction is open. The rollback on the next line plays the journal back and
  // finishes with it, so afterwards there would be nothing to copy.
  const std::string journal = ReadBytes(WithSuffix(file, "-journal"));
  writer.Exec("ROLLBACK");
  return journal;
}

TEST_P(LoneSidecarTest, IsKeptAsideAndAFreshSaveStarts) {
  const LoneSidecarCase& c = GetParam();
  TempFolder scratch;
  const std::string sidecar = JournalOfAnEarlierSave(scratch.Path());
  ASSERT_GT(sidecar.size(), 512u);
  if (c.emptySave) WriteBytes(File(), "");
  WriteBytes(WithSuffix(File(), c.suffix), sidecar);

  LogCapture capture;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Had the journal been played into the new file, the earlier save's Coin 5 would turn up here.
  // An empty list shows it was put out of the way before SQLite could find it.
  EXPECT_TRUE(store->Entries().empty());
  store->SetInt("Coin", 2);
  EXPECT_EQ(store->GetInt("Coin"), 2);
  EXPECT_FALSE(fs::exists(WithSuffix(File(), c.suffix)));

  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder_.Path())) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
      kept.push_back(entry.path());
    }
  }
  std::sort(kept.begin(), kept.end());
  // An empty save goes aside together with its journal, so two files are kept, the save first in
  // sorted order and the journal last. With no save the sidecar is alone, and the first and last
  // are the same file. The one warning names the first.
  ASSERT_EQ(kept.size(), c.emptySave ? 2u : 1u);
  const fs::path keptSidecar = kept.back();
  EXPECT_EQ(keptSidecar.string().substr(keptSidecar.string().size() - std::strlen(c.suffix)),
            c.suffix);
  EXPECT_EQ(ReadBytes(keptSidecar), sidecar);
  if (c.emptySave) {
    EXPECT_EQ(ReadBytes(kept[0]), "");
  }
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].text.find("\"" + kept[0].string() + "\""), std::string::npos)
      << capture.Lines()[0].text;
}

INSTANTIATE_TEST_SUITE_P(SaveStore, LoneSidecarTest,
                         testing::Values(LoneSidecarCase{"JournalWithoutSave", false, "-journal"},
                                         LoneSidecarCase{"WalWithoutSave", false, "-wal"},
                                         LoneSidecarCase{"JournalBesideAnEmptySave", true,
                                                         "-journal"}),
                         CaseName<LoneSidecarCase>);

TEST_F(SaveStoreTest, WriteCutShortByAKillIsRolledBackNotMovedAside) {
  // The files a process killed mid-commit leaves behind: changed pages already in the save, the
  // old ones in a hot journal beside it. Copying them while the write is open makes that state.
  TempFolder live;
  const fs::path liveFile = live.Path() / "Pebblecove.db";
  {
    auto store = SaveStore::Open(live.Path(), nullptr);
    ASSERT_NE(store, nullptr);
    store->SetInt("Coin", 5);
  }
  const std::string whole = ReadBytes(liveFile);
  RawDb writer(liveFile);
  // Forces changed pages out to the file early, as in JournalOfAnEarlierSave. Here the
  // half-written save is wanted too, and the check that its bytes differ from the committed ones
  // proves the write really got there.
  writer.Exec("PRAGMA cache_size = 1");
  writer.Exec("BEGIN");
  writer.Exec("UPDATE kv SET value = 6 WHERE key = 'Coin'");
  writer.Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO kv SELECT 'filler' || i, 'string', hex(randomblob(300)) FROM n");
  ASSERT_NE(ReadBytes(liveFile), whole) << "the open write never reached the file";
  // Both copies have to be made before the rollback, which would undo the pages and end the
  // journal. The pair then matches what a kill in mid-write leaves on the disk.
  fs::copy_file(liveFile, File());
  fs::copy_file(WithSuffix(liveFile, "-journal"), WithSuffix(File(), "-journal"));
  writer.Exec("ROLLBACK");

  LogCapture capture;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Opening plays the journal back: the 6 that had reached the file is replaced by the committed
  // 5, and the filler rows vanish. The store must let SQLite do this before it judges the file, or
  // a save that can be mended would be moved aside.
  EXPECT_EQ(store->GetInt("Coin"), 5);
  EXPECT_FALSE(store->HasKey("filler1"));
  EXPECT_TRUE(AsideFiles().empty());
  EXPECT_FALSE(fs::exists(WithSuffix(File(), "-journal")));
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SaveStoreTest, SaveLockedByAnotherProcessIsNeitherOpenedNorMoved) {
  SeedSave();
  const std::string before = ReadBytes(File());
  RawDb other(File());
  // An exclusive lock bars reading as well as writing, so Open cannot look at the content. It has
  // to tell a busy file from a broken one: moving it aside would take the save away from the
  // program that is using it.
  other.Exec("BEGIN EXCLUSIVE");
  std::string error;
  EXPECT_EQ(SaveStore::Open(folder_.Path(), &error), nullptr);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  other.Exec("ROLLBACK");

  EXPECT_TRUE(AsideFiles().empty());
  EXPECT_EQ(ReadBytes(File()), before);
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Coin"), 1);
}

// --- Failing writes -----------------------------------------------------------------------------

TEST_F(SaveStoreTest, FailedWritesWarnWithKeyAndReasonAndTheStoreGoesOn) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  {
    RawDb other(File());
    other.Exec("BEGIN EXCLUSIVE");
    LogCapture capture;
    store->SetInt("Coin", 9);
    store->DeleteKey("Flag");
    // One warning for one cause, however many keys it stops.
    EXPECT_EQ(capture.Count("Could not save key \"Coin\": database is locked"), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
    // The hold ends inside the block, so the reads below reach the file, and the same store must
    // then write again without being reopened.
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(store->GetInt("Coin"), 1);
  EXPECT_EQ(store->GetBool("Flag"), true);
  store->SetInt("Coin", 9);
  EXPECT_EQ(store->GetInt("Coin"), 9);
}

TEST_F(SaveStoreTest, NotANumberIsRefusedAndThePreviousValueKept) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetFloat("Speed", 1.5f);
  LogCapture capture;
  // SQLite stores a NaN as NULL, which the NOT NULL value column refuses. The statement fails
  // before the old row is changed, so 1.5 is still there.
  store->SetFloat("Speed", std::numeric_limits<float>::quiet_NaN());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text.rfind("Could not save key \"Speed\": ", 0), 0u)
      << capture.Lines()[0].text;
  EXPECT_EQ(store->GetFloat("Speed"), 1.5f);
}

// --- Batches ------------------------------------------------------------------------------------

TEST_F(SaveStoreTest, CommittedBatchLandsWholeAndOnlyAtCommit) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  RawDb raw(File());
  store->BeginBatch();
  EXPECT_TRUE(store->InBatch());
  store->SetInt("Coin", 2);
  store->SetString("Gem", "ruby");
  store->DeleteKey("Flag");
  // Readers inside the game see the batch; the file does not until it commits.
  EXPECT_EQ(store->GetInt("Coin"), 2);
  // The second connection may read while the batch is open, since the store's changes are not
  // committed yet, and it gets the old value. Its read is over when the call returns, so it does
  // not block the commit below.
  EXPECT_EQ(raw.IntValue("Coin"), 1);
  EXPECT_EQ(raw.RowsWithKey("Gem"), 0);

  store->CommitBatch();
  EXPECT_FALSE(store->InBatch());
  EXPECT_EQ(raw.IntValue("Coin"), 2);
  EXPECT_EQ(raw.RowsWithKey("Gem"), 1);
  EXPECT_EQ(raw.RowsWithKey("Flag"), 0);
}

TEST_F(SaveStoreTest, NestedBatchesCommitOnlyAtTheOutermost) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  RawDb raw(File());
  store->BeginBatch();
  store->BeginBatch();
  store->SetInt("Coin", 2);
  // Ends the inner level only. The file still has Coin 1 afterwards, so code that brackets its own
  // writes can run inside a larger batch without landing half of it.
  store->CommitBatch();
  EXPECT_TRUE(store->InBatch());
  EXPECT_EQ(raw.IntValue("Coin"), 1);
  store->SetInt("Gem", 3);
  store->CommitBatch();
  EXPECT_FALSE(store->InBatch());
  EXPECT_EQ(raw.IntValue("Coin"), 2);
  EXPECT_EQ(raw.IntValue("Gem"), 3);
}

// The ending takes the owning pointer by reference, so that one case can destroy the store with
// its batch open while another only calls a method on it.
struct UnfinishedBatchCase {
  const char* name = "";
  std::function<void(std::unique_ptr<SaveStore>&)> end;
};

using UnfinishedBatchTest = SaveStoreParamTest<UnfinishedBatchCase>;

TEST_P(UnfinishedBatchTest, LeavesThePreviousSaveWhole) {
  SeedSave();
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->BeginBatch();
    store->SetInt("Coin", 2);
    store->SetInt("Gem", 5);
    store->DeleteKey("Flag");
    GetParam().end(store);
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Coin"), 1);
  EXPECT_FALSE(store->HasKey("Gem"));
  EXPECT_EQ(store->GetBool("Flag"), true);
  EXPECT_EQ(store->GetString("Name"), "Wren");
}

INSTANTIATE_TEST_SUITE_P(SaveStore, UnfinishedBatchTest,
                         testing::Values(UnfinishedBatchCase{"RolledBack",
                                                             [](std::unique_ptr<SaveStore>& store) {
                                                               store->RollbackBatch();
                                                               EXPECT_FALSE(store->InBatch());
                                                               EXPECT_EQ(store->GetInt("Coin"), 1);
                                                             }},
                                         UnfinishedBatchCase{"DestroyedUncommitted",
                                                             [](std::unique_ptr<SaveStore>& store) {
                                                               LogCapture capture;
                                                               store.reset();
                                                               // Losing a batch by destruction is told in one line.
                                                               // The rollback case has asked for the loss and needs
                                                               // no such notice.
                                                               EXPECT_EQ(capture.Lines().size(),
                                                                         1u);
                                                             }}),
                         CaseName<UnfinishedBatchCase>);

TEST_F(SaveStoreTest, InnerRollbackAbandonsTheWholeBatch) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->BeginBatch();
  store->SetInt("Coin", 2);
  store->BeginBatch();
  store->SetInt("Gem", 3);
  // The store has one transaction for all levels, so an inner rollback undoes the outer writes as
  // well, and Coin reads 1 at once. The outer level stays open until its own end, and what is
  // written up to then is noted but not stored.
  store->RollbackBatch();
  EXPECT_TRUE(store->InBatch());
  EXPECT_EQ(store->GetInt("Coin"), 1);
  {
    LogCapture capture;
    store->SetInt("Pearl", 4);
    store->SetInt("Shell", 5);
    EXPECT_TRUE(capture.Lines().empty()) << "told once, with the batch's end";
    store->CommitBatch();
    // Pearl is the first key refused and Shell is the one more. Coin and Gem are not counted,
    // because they were written before the rollback and undone by it.
    EXPECT_EQ(capture.Count("Save batch not committed (an inner save batch was rolled back): "
                            "\"Pearl\" and 1 more keys not written; the previous save is kept"),
              1);
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
  EXPECT_FALSE(store->InBatch());
  EXPECT_FALSE(store->HasKey("Gem"));
  EXPECT_FALSE(store->HasKey("Pearl"));

  RawDb raw(File());
  store->SetInt("Pearl", 4);
  EXPECT_EQ(raw.IntValue("Pearl"), 4);
}

TEST_F(SaveStoreTest, BatchThatCannotCommitIsRolledBackAndTheStoreGoesOn) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  RawDb reader(File());
  // An open read elsewhere keeps the file from being rewritten, so the commit is refused.
  reader.Exec("BEGIN");
  // BEGIN alone takes no lock in SQLite; the select does, and the open transaction keeps it after
  // the rows are read. Without this line the commit would go through and the test would prove
  // nothing.
  reader.Exec("SELECT count(*) FROM kv");
  store->BeginBatch();
  store->SetInt("Coin", 2);
  store->SetInt("Gem", 5);
  {
    LogCapture capture;
    EXPECT_FALSE(store->CommitBatch());
    EXPECT_EQ(capture.Count("Could not commit the save batch (database is locked); the previous "
                            "save is kept"),
              1);
  }
  EXPECT_FALSE(store->InBatch());
  // Lets the file go before the store writes again. The same connection then reads the new value
  // 3, so the failed commit left no lock or transaction behind.
  reader.Exec("COMMIT");
  EXPECT_EQ(store->GetInt("Coin"), 1);
  EXPECT_FALSE(store->HasKey("Gem"));
  store->SetInt("Coin", 3);
  EXPECT_EQ(reader.IntValue("Coin"), 3);
}

// A backup tool or a look with sqlite3 reading the file while the game quits: the commit waits
// for it to let go instead of losing the quit.
TEST_F(SaveStoreTest, CommitWaitsForAReaderThatLetsGo) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Ten seconds is a ceiling and not a delay: the reader lets go after about 100 milliseconds, and
  // the commit should pass soon after. The wide margin keeps a slow machine from failing the test.
  store->SetLockWait(10'000);
  RawDb reader(File());
  reader.Exec("BEGIN");
  reader.Exec("SELECT count(*) FROM kv");
  store->BeginBatch();
  store->SetInt("Coin", 2);
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reader.Exec("COMMIT");
  });
  LogCapture capture;
  const bool landed = store->CommitBatch();
  // The thread uses the reader's connection, so it has to be finished before this thread reads
  // through the same connection below.
  letGo.join();
  EXPECT_TRUE(landed);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(reader.IntValue("Coin"), 2);
}

// The game's side of a check run as a user who may not write what it is given: its warnings
// and what it saw, one line each.
std::vector<std::string> WarningsOf(const LogCapture& capture) {
  std::vector<std::string> lines;
  for (const LogLine& line : capture.Lines()) lines.push_back(line.text);
  return lines;
}

// A save the game may read but not write: said once, at open; nothing is written, and every
// batch reports that it did not land. Root writes the file anyway, so the game's side runs as a
// user who cannot.
TEST_F(SaveStoreTest, ReadOnlyFileIsReadAndToldOnceAndKeepsEverything) {
  SeedSave();
  const std::string before = ReadBytes(File());
  fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path folder = folder_.Path();
  // What happens on the game's side comes back as lines of text, and the checks are made here
  // against a fixed list. Failing to open is a line as well, so the reason appears in the
  // comparison.
  const pctest::ChildAnswer child = pctest::RunUnprivileged([&folder] {
    LogCapture capture;
    std::string error;
    auto store = SaveStore::Open(folder, &error);
    if (!store) return std::vector<std::string>{"not opened: " + error};
    std::vector<std::string> seen = {store->ReadOnly() ? "read-only" : "writable",
                                     "Coin " + std::to_string(store->GetInt("Coin").value_or(-1))};
    store->BeginBatch();
    store->SetInt("Coin", 7);
    store->DeleteKey("Flag");
    seen.push_back(store->CommitBatch() ? "landed" : "not landed");
    for (const std::string& line : WarningsOf(capture)) seen.push_back(line);
    return seen;
  });
  ASSERT_TRUE(child.ran) << child.problem;
  // The order is that of the calls, with the log last. Opening, two refused writes and a failed
  // commit together give one warning, because a file known to be read-only is not reported again
  // for each batch.
  EXPECT_EQ(child.lines, (std::vector<std::string>{
                             "read-only", "Coin 1", "not landed",
                             "The save file \"" + File().string() +
                                 "\" is read-only: the game plays on, but its progress will not "
                                 "be kept"}));
  EXPECT_EQ(ReadBytes(File()), before);
}

// One write of a batch that fails stops the whole batch: nothing of it lands, the batch is told
// in one line, and the commit, in the foreground or in the background, says it did not land.
struct FailedWriteCase {
  const char* name = "";
  bool readOnlyFolder = false;
  // On the game's side, after the save is open and before the batch: what makes a write fail.
  std::function<void(const fs::path& file)> spoil;
  // The write that fails, between the batch's first keys and its last ones.
  std::function<void(SaveStore&)> failing;
  bool inBackground = false;
  const char* warning = "";
};

using FailedWriteTest = SaveStoreParamTest<FailedWriteCase>;

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

TEST_P(FailedWriteTest, LosesTheWholeBatchToldOnceAndThePreviousSaveStays) {
  const FailedWriteCase& c = GetParam();
  SeedSave();
  // The game's side may write the file; the folder, only when the case allows it.
  fs::permissions(File(), fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                             fs::perms::others_exec));
  fs::permissions(folder_.Path(), c.readOnlyFolder
                                      ? fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec
                                      : fs::perms::all);
  const fs::path folder = folder_.Path();
  const fs::path file = File();
  const pctest::ChildAnswer child = pctest::RunUnprivileged([&] {
    std::string error;
    auto store = SaveStore::Open(folder, &error);
    if (!store) return std::vector<std::string>{"not opened: " + error};
    // Runs after the store has opened, because a kv that already has a trigger would be moved
    // aside at open, and the failing write would never be met.
    if (c.spoil) c.spoil(file);
    LogCapture capture;
    store->BeginBatch();
    store->SetInt("Coin", 2);
    store->SetInt("Gem", 5);
    if (c.failing) c.failing(*store);
    store->SetInt("Pearl", 6);
    store->DeleteKey("Flag");
    bool landed = false;
    // Flush waits for the background commit and gives its outcome, so both ways end in one answer
    // that the same checks can judge.
    if (c.inBackground) {
      store->CommitBatchInBackground();
      landed = store->Flush();
    } else {
      landed = store->CommitBatch();
    }
    std::vector<std::string> seen = {landed ? "landed" : "not landed",
                                     "in batch: " + std::to_string(store->InBatch()),
                                     "failure: " + store->LastFailure(),
                                     "Coin " + std::to_string(store->GetInt("Coin").value_or(-1))};
    for (const std::string& line : WarningsOf(capture)) seen.push_back(line);
    return seen;
  });
  // Gives the folder's owner back the right to write, which the cleanup needs to delete the files.
  // It comes before the first ASSERT, since a return from there would skip it.
  fs::permissions(folder_.Path(), fs::perms::owner_all, fs::perm_options::add);
  ASSERT_TRUE(child.ran) << child.problem;
  // A store that did not open sends one line back instead of four. Checking the count here keeps
  // the indexing below in range and prints that one line as the reason.
  ASSERT_GE(child.lines.size(), 4u) << child.lines.at(0);
  EXPECT_EQ(child.lines[0], "not landed");
  EXPECT_EQ(child.lines[1], "in batch: 0");
  EXPECT_EQ(child.lines[3], "Coin 1") << "the game reads the save that is on the disk";
  const std::vector<std::string> warnings(child.lines.begin() + 4, child.lines.end());
  EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
  // The reason the quit gives is the batch's.
  const std::string warning = c.warning;
  const size_t open = warning.find('(');
  // Cuts out what stands between the first "(" and the "):" after it: from "Save batch not
  // committed (no speed here): ..." it takes "no speed here". Looking for both characters together
  // is needed because a reason may hold a colon of its own, as the NOT NULL one does.
  EXPECT_EQ(child.lines[2], "failure: " + warning.substr(open + 1, warning.find("):") - open - 1));

  RawDb raw(File());
  EXPECT_EQ(raw.IntValue("Coin"), 1);
  EXPECT_EQ(raw.RowsWithKey("Gem"), 0);
  EXPECT_EQ(raw.RowsWithKey("Pearl"), 0);
  EXPECT_EQ(raw.RowsWithKey("Flag"), 1);
  EXPECT_EQ(raw.Rows(), 3);
}

void RefuseSpeedWithATrigger(const fs::path& file) {
  RawDb other(file);
  // ABORT undoes the failing statement and leaves the transaction open, so SQLite would still
  // commit the other keys. That nothing lands is the store's own doing, and this case pins it
  // down.
  other.Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'Speed' "
      "BEGIN SELECT RAISE(ABORT, 'no speed here'); END");
}

// The counts follow the order of the batch: Coin, Gem, the failing write, Pearl, Flag. When the
// folder refuses, Coin fails first and Gem, Pearl and Flag are the 3 more. When Speed fails
// halfway, Pearl and Flag are the 2 more, and the two keys already written are undone without
// being named.
INSTANTIATE_TEST_SUITE_P(
    SaveStore, FailedWriteTest,
    testing::Values(
        // The folder may not take the journal, while the file itself is writable: every key
        // fails, and today's purse must not be claimed saved.
        FailedWriteCase{"ReadOnlyFolder", true, nullptr, nullptr, false,
                        "Save batch not committed (attempt to write a readonly database): "
                        "\"Coin\" and 3 more keys not written; the previous save is kept"},
        FailedWriteCase{"ReadOnlyFolderInTheBackground", true, nullptr, nullptr, true,
                        "Save batch not committed (attempt to write a readonly database): "
                        "\"Coin\" and 3 more keys not written; the previous save is kept"},
        // One value the table refuses, halfway through.
        FailedWriteCase{"NotANumber", false, nullptr,
                        [](SaveStore& store) {
                          store.SetFloat("Speed", std::numeric_limits<float>::quiet_NaN());
                        },
                        false,
                        "Save batch not committed (NOT NULL constraint failed: kv.value): "
                        "\"Speed\" and 2 more keys not written; the previous save is kept"},
        FailedWriteCase{"NotANumberInTheBackground", false, nullptr,
                        [](SaveStore& store) {
                          store.SetFloat("Speed", std::numeric_limits<float>::quiet_NaN());
                        },
                        true,
                        "Save batch not committed (NOT NULL constraint failed: kv.value): "
                        "\"Speed\" and 2 more keys not written; the previous save is kept"},
        // Another program adds a trigger while the game plays.
        FailedWriteCase{"TriggerAddedWhilePlaying", false, RefuseSpeedWithATrigger,
                        [](SaveStore& store) { store.SetInt("Speed", 3); }, false,
                        "Save batch not committed (no speed here): \"Speed\" and 2 more keys "
                        "not written; the previous save is kept"}),
    CaseName<FailedWriteCase>);

// The keys a rolled-back batch could not write are its own; the next batch lands without a word.
TEST_F(SaveStoreTest, RolledBackBatchTakesItsFailedKeysAlong) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->BeginBatch();
  // A write that fails inside the batch leaves its key on the store's list. Rolling back must
  // clear that list, or the next batch would be refused because of a key it never held.
  store->SetFloat("Speed", std::numeric_limits<float>::quiet_NaN());
  store->RollbackBatch();
  LogCapture capture;
  store->BeginBatch();
  store->SetInt("Coin", 4);
  EXPECT_TRUE(store->CommitBatch());
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0].text;
  RawDb raw(File());
  EXPECT_EQ(raw.IntValue("Coin"), 4);
}

// A checkpoint's commit waits for the disk on a thread of its own; the store's next use waits
// for it, so reads and writes after it see it landed, and a commit that failed is told then.
TEST_F(SaveStoreTest, CommitInTheBackgroundLandsBeforeTheNextUse) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->BeginBatch();
  store->SetInt("Coin", 5);
  store->SetInt("Gem", 2);
  store->CommitBatchInBackground();
  // No Flush comes before this read on purpose: the getter itself must wait for the commit under
  // way, and it sees 5. Flush afterwards still reports that the commit landed.
  EXPECT_EQ(store->GetInt("Coin"), 5);
  EXPECT_TRUE(store->Flush());
  RawDb raw(File());
  EXPECT_EQ(raw.IntValue("Gem"), 2);
}

TEST_F(SaveStoreTest, ABackgroundCommitThatFailsIsToldAtTheNextUseAndKeepsTheOldSave) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  RawDb reader(File());
  reader.Exec("BEGIN");
  reader.Exec("SELECT count(*) FROM kv");
  store->BeginBatch();
  store->SetInt("Coin", 6);
  LogCapture capture;
  store->CommitBatchInBackground();
  // The background thread has no caller to answer to, so the failure is kept and told here, on the
  // store's next use, in the same words as a failed CommitBatch. The batch is dropped, and Coin
  // reads 1 once the reader has let go.
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(capture.Count("Could not commit the save batch (database is locked); the previous "
                          "save is kept"),
            1);
  reader.Exec("COMMIT");
  EXPECT_EQ(store->GetInt("Coin"), 1);
  store->SetInt("Coin", 7);
  EXPECT_EQ(reader.IntValue("Coin"), 7);
}

// Held writes: what a frame writes outside a batch waits for the checkpoint it leads to, so a
// kill in between never leaves the one without the other.
TEST_F(SaveStoreTest, HeldWritesLandOnlyWithTheBatchThatTakesThem) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->HoldWritesForCheckpoint();
  store->SetInt("Coin", 8);
  store->DeleteKey("Flag");
  EXPECT_TRUE(store->HoldsWrites());
  RawDb raw(File());
  EXPECT_EQ(raw.IntValue("Coin"), 1) << "not landed alone";
  // Opens a batch that already contains the held writes, so whatever is set from here to the
  // commit lands together with them. The outside view goes from Coin 1 straight to Coin 8 with Gem
  // 3.
  ASSERT_TRUE(store->TakeHeldWrites());
  store->SetInt("Gem", 3);  // the checkpoint's own keys, in the same batch
  EXPECT_TRUE(store->CommitBatch());
  EXPECT_FALSE(store->HoldsWrites());
  EXPECT_EQ(raw.IntValue("Coin"), 8);
  EXPECT_EQ(raw.IntValue("Gem"), 3);
  EXPECT_FALSE(store->HasKey("Flag"));
}

// --- The owner of held writes and another program's hold on the file -------------------------

// How another program may hold the file against the game's write: a write lock of its own, or
// an open read that lets no commit through.
struct HoldCase {
  const char* name = "";
  const char* sql = "";
  // Whether the game's batch can still start (a read leaves the write lock free).
  bool batchStarts = false;
  // Whether the game can still read the file (only an exclusive lock stops that).
  bool readsPass = true;
};

class HeldFileTest : public SaveStoreParamTest<HoldCase> {
 protected:
  // A long wait, so that any call that waited for the hold would show in the counts.
  std::unique_ptr<SaveStore> OpenOwnersStore() {
    auto store = OpenStore();
    if (!store) return nullptr;
    // Replaces the fixture's 20 milliseconds. Holding starts right after, so the writes of the
    // tests that use this store wait for a checkpoint and do not try to land alone.
    store->SetLockWait(200);
    store->HoldWritesForCheckpoint();
    return store;
  }
};

// The game's batch meets the hold: nothing waits, nothing is lost; writes read back as written,
// and the first try after the hold ends lands them all with what came since.
TEST_P(HeldFileTest, TheOwnersBatchWaitsWithoutWaitingAndLandsWhenTheFileIsFree) {
  const HoldCase& c = GetParam();
  SeedSave();
  auto store = OpenOwnersStore();
  ASSERT_NE(store, nullptr);
  RawDb other(File());
  other.Exec(c.sql);
  // For the plain BEGIN this select is what takes the lock. The other two cases hold theirs
  // already and are not changed by it.
  other.Exec("SELECT count(*) FROM kv");
  LogCapture capture;
  store->SetInt("Coin", 5);
  store->DeleteKey("Flag");
  if (c.batchStarts) {
    // The write lock is free, but the commit cannot pass the reader.
    ASSERT_TRUE(store->StartHeldBatch());
    ASSERT_TRUE(store->TakeHeldWrites());
    // The batch could start beside a reader, but its commit cannot finish. The failure must hand
    // the writes back to the held ones, so after this branch the store is in the same state as
    // after the other, and the checks below serve both.
    store->CommitBatchInBackground();
    EXPECT_FALSE(store->Flush());
  } else {
    EXPECT_FALSE(store->StartHeldBatch());
    EXPECT_TRUE(store->BatchPutOff());
    EXPECT_FALSE(store->StartHeldBatch()) << "a second try while the hold lasts";
  }
  EXPECT_TRUE(store->HoldsWrites());
  // Holds in the exclusive case too, where the file cannot be read at all, so the answer has to
  // come from the held writes. A held delete likewise hides the row that the file still has.
  EXPECT_EQ(store->GetInt("Coin"), 5);
  EXPECT_FALSE(store->HasKey("Flag"));
  store->SetInt("Gem", 2);
  EXPECT_EQ(store->GetInt("Gem"), 2);
  if (c.readsPass) {
    std::vector<std::string> keys;
    for (const SaveEntry& entry : store->Entries()) keys.push_back(entry.key);
    // Merges both sources: Flag is gone through a held delete, Gem exists only as a held write,
    // and Name comes from the file. The exclusive lock bars the file, so that case skips the
    // listing.
    EXPECT_EQ(keys, (std::vector<std::string>{"Coin", "Gem", "Name"}));
  }
  // Zero waits on either thread is the main point: a frame must not stall because a backup tool
  // has the file open. With a wait of 200 milliseconds set, a call that waited would have been
  // counted.
  EXPECT_EQ(store->LockWaitsOnOpeningThread(), 0);
  EXPECT_EQ(store->LockWaitsOnOtherThreads(), 0);
  EXPECT_EQ(capture.Count("The save file \"" + File().string() +
                          "\" is held by another program (database is locked); the game's "
                          "saves wait for it and keep everything meanwhile"),
            1)
      << "told once however often it is tried";
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(other.IntValue("Coin"), 1) << "nothing landed meanwhile";

  // Either statement ends the other program's transaction and frees the file. The next try must
  // then succeed with what was written before and during the hold, and it logs nothing further.
  other.Exec(c.batchStarts ? "COMMIT" : "ROLLBACK");
  ASSERT_TRUE(store->StartHeldBatch());
  EXPECT_FALSE(store->BatchPutOff());
  ASSERT_TRUE(store->TakeHeldWrites());
  store->SetInt("Pearl", 9);  // the checkpoint's own keys
  store->CommitBatchInBackground();
  EXPECT_TRUE(store->Flush());
  EXPECT_FALSE(store->HoldsWrites());
  RawDb after(File());
  EXPECT_EQ(after.IntValue("Coin"), 5);
  EXPECT_EQ(after.IntValue("Gem"), 2);
  EXPECT_EQ(after.IntValue("Pearl"), 9);
  EXPECT_EQ(after.RowsWithKey("Flag"), 0);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldFileTest,
                         testing::Values(HoldCase{"WriteLock", "BEGIN IMMEDIATE", false, true},
                                         HoldCase{"ExclusiveLock", "BEGIN EXCLUSIVE", false, false},
                                         HoldCase{"OpenRead", "BEGIN", true, true}),
                         CaseName<HoldCase>);

// The quit's commit is the last word: it waits for the hold, bounded, and says when it gave up;
// the previous save is kept whole.
TEST_F(SaveStoreTest, ThePutOffBatchOfAQuitWaitsBoundedThenIsToldLost) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->HoldWritesForCheckpoint();
  RawDb other(File());
  other.Exec("BEGIN EXCLUSIVE");
  store->SetInt("Coin", 4);
  // The write met the lock, so the batch could not start and was put off. Taking the held writes
  // still works, because the batch is then carried in memory until the commit tries once more.
  ASSERT_TRUE(store->BatchPutOff());
  ASSERT_TRUE(store->TakeHeldWrites());
  EXPECT_EQ(store->LockWaitsOnOpeningThread(), 0);
  LogCapture capture;
  // This commit has no later try to rely on, so it waits for the lock up to the limit, 20
  // milliseconds here, and then gives up. The counter is zero before the call and above zero after
  // it, which places the wait here and nowhere earlier.
  EXPECT_FALSE(store->CommitBatch());
  EXPECT_GT(store->LockWaitsOnOpeningThread(), 0) << "the quit did wait";
  EXPECT_EQ(capture.Count("Save batch not committed (could not start it: database is locked); "
                          "the previous save is kept"),
            1);
  // Once told as lost, the writes are dropped and not kept for another try, so the read after the
  // hold ends gives the old Coin 1.
  EXPECT_FALSE(store->HoldsWrites());
  EXPECT_FALSE(store->BatchPutOff());
  other.Exec("ROLLBACK");
  EXPECT_EQ(store->GetInt("Coin"), 1);
  EXPECT_EQ(other.IntValue("Coin"), 1);
}

// The hold gone by the quit, the quit lands what was put off with its own keys.
TEST_F(SaveStoreTest, ThePutOffBatchLandsWithTheQuitOnceTheFileIsFree) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->HoldWritesForCheckpoint();
  RawDb other(File());
  other.Exec("BEGIN IMMEDIATE");
  store->SetInt("Coin", 4);
  ASSERT_TRUE(store->BatchPutOff());
  // The lock is gone before the held writes are taken. The late start succeeds at once, so the
  // wait counter stays at zero, and the quit's own Flag lands in the same commit as the put-off
  // Coin.
  other.Exec("ROLLBACK");
  ASSERT_TRUE(store->TakeHeldWrites());
  store->SetBool("Flag", false);
  EXPECT_TRUE(store->CommitBatch());
  EXPECT_EQ(other.IntValue("Coin"), 4);
  EXPECT_EQ(other.IntValue("Flag"), 0);
  EXPECT_EQ(store->LockWaitsOnOpeningThread(), 0);
}

TEST_F(SaveStoreTest, BatchThatCannotStartDropsItsWritesAndSaysSo) {
  SeedSave();
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  RawDb other(File());
  other.Exec("BEGIN EXCLUSIVE");
  LogCapture capture;
  store->BeginBatch();
  // The lock is free from here on, so a store that retried for each key would write Coin. The
  // batch was marked as failed when it began and has to stay so, or its later keys would land
  // without the earlier ones.
  other.Exec("ROLLBACK");
  // The lock is gone, yet the rest of this batch must not land without its start.
  store->SetInt("Coin", 2);
  store->CommitBatch();
  // With a single refused key the message names it and leaves out the count of more keys. The
  // reason is the one from the start of the batch, although the lock no longer exists when the
  // commit is called.
  EXPECT_EQ(capture.Count("Save batch not committed (could not start it: database is locked): "
                          "\"Coin\" not written; the previous save is kept"),
            1);
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(store->GetInt("Coin"), 1);
  store->SetInt("Coin", 2);
  EXPECT_EQ(other.IntValue("Coin"), 2);
}

TEST_F(SaveStoreTest, UnmatchedCommitAndRollbackAreIgnoredWithAWarning) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  LogCapture capture;
  store->CommitBatch();
  store->RollbackBatch();
  EXPECT_EQ(capture.Count("CommitBatch called with no save batch open; ignoring it"), 1);
  EXPECT_EQ(capture.Count("RollbackBatch called with no save batch open; ignoring it"), 1);
  EXPECT_FALSE(store->InBatch());
  // Checks that the stray calls left the batch depth at zero. If it had gone below, the write here
  // might be taken as part of a batch and would not reach the file at once.
  RawDb raw(File());
  store->SetInt("Coin", 6);
  EXPECT_EQ(raw.IntValue("Coin"), 6);
}

}  // namespace
}  // namespace pc
