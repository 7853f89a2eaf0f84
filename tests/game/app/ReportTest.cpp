/*
 * Runs the game headless with --report and checks what it leaves behind: timeline.csv, events.csv,
 * the progress lines in its output and its exit status. The fixture plays one 130 second run
 * before its first test, and its three tests only read that run's result and folder, so their
 * order does not matter. The later tests start runs of their own in a temporary folder, after
 * preparing what the run meets there: a file in the report folder's way, a save from a later
 * island, or an edited copy of the content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/save/SaveStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using pctest::ReadJson;
using pctest::RunGame;
using pctest::RunResult;

// Cells are split at every comma, with no quoting, and the header is kept as row 0. A file that
// cannot be opened gives no rows instead of an error, so callers assert that there are rows before
// reading rows[0].
std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cellsIn(line);
    std::string cell;
    while (std::getline(cellsIn, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Lines come back in the order of the text. Only '\n' ends a line, so a '\r' stays in it and can
// be looked for afterwards.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// One run of the built-in player over the first two minutes of the first island, shared by
// the tests that read what it left behind.
class ReportRunTest : public testing::Test {
 protected:
  // dir_ has to be set before the run is started, because Report() reads it while the command line
  // is put together. The 130 seconds leave ten to spare after the second full minute.
  static void SetUpTestSuite() {
    dir_ = new pctest::TempDir();
    run_ =
        new RunResult(RunGame("--headless --autoplay --seconds 130 --save-dir " +
                              (dir_->Path() / "save").string() + " --report " + Report().string()));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete dir_;
  }
  // Neither of the two folder levels is made here, so the run has to create the parent as well.
  static fs::path Report() { return dir_->Path() / "report" / "run1"; }

  // Static, because gtest builds a new fixture object for each test and the one run has to outlive
  // them all.
  static pctest::TempDir* dir_;
  static RunResult* run_;
};

pctest::TempDir* ReportRunTest::dir_ = nullptr;
RunResult* ReportRunTest::run_ = nullptr;

TEST_F(ReportRunTest, TimelineHasARowForEverySecondOfTheFirstIsland) {
  ASSERT_EQ(run_->status, 0) << run_->output;
  const auto rows = ReadCsv(Report() / "timeline.csv");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "island", "coins", "fish", "insects",
                                               "pocket_level", "net_level"}));
  // The 1u is the header. A row a second over 130 seconds gives about 130 rows, and the range
  // leaves room for one at the start or the end.
  EXPECT_GE(rows.size(), 1u + 129u);
  EXPECT_LE(rows.size(), 1u + 132u);
  // Starting at -1 lets a first row at time 0 pass as later than the last, and the 1.05 limit then
  // also demands that the first row comes by 0.05 s.
  double last = -1.0;
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 7u) << "row " << i;
    const double time = std::stod(rows[i][0]);
    EXPECT_GT(time, last) << "row " << i;
    EXPECT_LE(time - last, 1.05) << "row " << i;
    last = time;
    EXPECT_EQ(rows[i][1], "1") << "row " << i;
  }
  EXPECT_NEAR(last, 130.0, 0.05);
  // The player earns on the first island: the purse of the last row is not empty.
  EXPECT_GT(std::stoi(rows.back()[2]), 0);
}

TEST_F(ReportRunTest, EventsListTheFirstIslandsGoalsInTheirOrder) {
  ASSERT_EQ(run_->status, 0) << run_->output;
  const auto rows = ReadCsv(Report() / "events.csv");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "island", "kind", "what"}));
  // Gives the time of the first matching event. A missing one is recorded as a failure without
  // ending the test, since a fatal assertion cannot be used in a function that returns a value;
  // the -1 only keeps the comparisons going.
  auto timeOf = [&](const std::string& kind, const std::string& what) {
    for (const auto& row : rows) {
      if (row.size() == 4 && row[2] == kind && row[3] == what) return std::stod(row[0]);
    }
    ADD_FAILURE() << "no event " << kind << " " << what;
    return -1.0;
  };
  const double shop = timeOf("unlock", "FishShop1");
  const double chest = timeOf("chest", "ChestA1");
  const double net = timeOf("unlock", "InsectNet1");
  EXPECT_GT(shop, 0.0);
  EXPECT_LT(shop, chest);
  EXPECT_LT(chest, net);
  EXPECT_LT(net, 130.0);
  // Events may share a time, so unlike the timeline's rows they need only not go backwards.
  double last = 0.0;
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 4u) << "row " << i;
    EXPECT_GE(std::stod(rows[i][0]), last) << "row " << i;
    last = std::stod(rows[i][0]);
    EXPECT_EQ(rows[i][1], "1") << "row " << i;
    // Each goal comes once: an unlock or chest is not repeated.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), rows[i]), 1) << rows[i][3];
  }
}

TEST_F(ReportRunTest, ProgressLinesComeEveryMinuteOfGameTimeOnALog) {
  ASSERT_EQ(run_->status, 0) << run_->output;
  const auto lines = LinesWith(run_->output, "speed ");
  // A 130 second run passes two full minutes, at 60 and 120, and so prints exactly two lines.
  ASSERT_EQ(lines.size(), 2u) << run_->output;
  EXPECT_NE(lines[0].find("time 60 s"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("time 120 s"), std::string::npos) << lines[1];
  for (const std::string& line : lines) {
    // rfind with position 0 matches only at the start of the line, so this is a prefix check.
    EXPECT_EQ(line.rfind("pebblecove: island 1, coins ", 0), 0u) << line;
    EXPECT_NE(line.find(", goals "), std::string::npos) << line;
    EXPECT_NE(line.find(" game s per wall s"), std::string::npos) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
  }
  // Goals are counted out of the island's lockable areas, and some are done by two minutes.
  const std::string goals = lines[1].substr(lines[1].find(", goals ") + 8);
  // The text now starts after ", goals ", which is 8 characters long. From "3/7" stoi stops at the
  // slash and gives 3, and the part after the slash gives 7.
  const int done = std::stoi(goals);
  const int all = std::stoi(goals.substr(goals.find('/') + 1));
  EXPECT_GT(done, 0) << lines[1];
  EXPECT_GT(all, done) << lines[1];
}

TEST(ReportFolderTest, AFolderThatCannotBeMadeFailsWithOneLineAndNoSave) {
  pctest::TempDir dir;
  const fs::path blocker = dir.Path() / "blocker";
  std::ofstream(blocker) << "a file, not a folder\n";
  // The first path is itself a file and the second lies below one, so a folder can be made at
  // neither.
  for (const fs::path& bad : {blocker, blocker / "report"}) {
    const fs::path save = dir.Path() / "save";
    const RunResult r =
        RunGame("--headless --seconds 1 --save-dir " + save.string() + " --report " + bad.string());
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.output, "pebblecove: cannot create report folder " + bad.string() + "\n");
    // The run has to fail before it creates its save folder, which is also why both rounds can use
    // the same path.
    EXPECT_FALSE(fs::exists(save)) << bad;
  }
}

// A run on a save from the third island tells of the third island from its first row, and
// books no trip: it sailed nowhere.
TEST(ReportResumeTest, ARunOnALaterIslandBooksNoTripItDidNotMake) {
  pctest::TempDir dir;
  const fs::path save = dir.Path() / "save";
  {
    // The store lives only in this block, so it is closed before the game's process opens the same
    // save.
    std::string error;
    auto store = pc::SaveStore::Open(save, &error);
    ASSERT_TRUE(store) << error;
    // The saved index counts from 0 and the report's island column from 1, so 2 here is "3" in the
    // rows below.
    store->SetInt("CurrentLevelIndex", 2);
    store->SetBool("IsFirstEnterGame", true);
  }
  const fs::path report = dir.Path() / "report";
  const RunResult r = RunGame("--headless --seconds 3 --save-dir " + save.string() + " --report " +
                              report.string());
  ASSERT_EQ(r.status, 0) << r.output;
  const auto events = ReadCsv(report / "events.csv");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.size(), 1u) << "only the header: nothing happened in three seconds";
  const auto rows = ReadCsv(report / "timeline.csv");
  ASSERT_GE(rows.size(), 4u);
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 7u) << "row " << i;
    EXPECT_EQ(rows[i][1], "3") << "row " << i;
  }
}

// The two policies of the built-in player on content whose backpack brings one item a catch,
// where the pocket's levels pay: from a purse of 5000 on the first island, `when-it-pays` buys
// levels and carries in the pocket, `never` books no upgrade and ends with both levels at 1 and
// the jars on its back.
TEST(ReportPolicyTest, WithoutUpgradesTheRunBooksNoUpgrade) {
  pctest::TempDir dir;
  const fs::path content = dir.Path() / "content";
  fs::copy(PEBBLECOVE_CONTENT_DIR, content, fs::copy_options::recursive);
  const fs::path scene = content / "Scenes/1-Game.json";
  nlohmann::json game = ReadJson(scene);
  ASSERT_FALSE(game.is_discarded());
  int backpacks = 0;
  // A std::function, because the lambda has to call itself by name. It takes each node by
  // reference, so the edits land in `game`, and it goes down through objects and arrays alike.
  std::function<void(nlohmann::json&)> oneACatch = [&](nlohmann::json& node) {
    if (node.is_object() && node.contains("type") && node["type"] == "BackPack") {
      node["fishCount"] = 1;
      node["insectCount"] = 1;
      ++backpacks;
    }
    if (node.is_structured()) {
      for (auto& child : node) oneACatch(child);
    }
  };
  oneACatch(game);
  // With none found the runs would play the unedited content, and with several the edit would have
  // reached more than the one backpack meant.
  ASSERT_EQ(backpacks, 1);
  // The temporary stream is closed at the end of this statement, so the scene is on disk before a
  // run reads it.
  std::ofstream(scene) << game.dump();

  std::map<std::string, std::pair<int, nlohmann::json>> runs;  // upgrades booked, player dumped
  // Each policy gets its own folder and an equal starting save, so the policy is the only setting
  // that differs between the runs.
  for (const std::string policy : {"never", "when-it-pays"}) {
    const fs::path run = dir.Path() / policy;
    {
      std::string error;
      auto store = pc::SaveStore::Open(run / "save", &error);
      ASSERT_TRUE(store) << error;
      store->SetInt("Coin", 5000);
      store->SetBool("FishShop1", true);
      store->SetBool("IsFirstEnterGame", true);
    }
    const RunResult r =
        RunGame("--headless --autoplay --autoplay-upgrades " + policy + " --seconds 45 --content " +
                content.string() + " --save-dir " + (run / "save").string() + " --report " +
                (run / "report").string() + " --dump-state " + (run / "state.json").string());
    ASSERT_EQ(r.status, 0) << policy << ": " << r.output;
    int upgrades = 0;
    for (const auto& row : ReadCsv(run / "report" / "events.csv")) {
      // The size is tested first, so a short row is never indexed past its end; the header's third
      // cell is "kind" and does not count.
      upgrades += row.size() == 4 && row[2] == "upgrade" ? 1 : 0;
    }
    runs[policy] = {upgrades, ReadJson(run / "state.json")["player"]};
  }
  const auto& [neverUpgrades, never] = runs["never"];
  EXPECT_EQ(neverUpgrades, 0);
  EXPECT_EQ(never["fishPocket"]["level"], 1) << never.dump();
  EXPECT_EQ(never["insectNet"]["level"], 1) << never.dump();
  EXPECT_EQ(never["carryType"], "NonCreel") << never.dump();
  const auto& [paysUpgrades, pays] = runs["when-it-pays"];
  EXPECT_GE(paysUpgrades, 1);
  EXPECT_GE(pays["fishPocket"]["level"].get<int>(), 2) << pays.dump();
  EXPECT_EQ(pays["carryType"], "Creel") << pays.dump();
}

}  // namespace
