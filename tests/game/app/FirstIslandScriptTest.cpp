// The first island played through the real binary by a checked-in script, from a fresh save to
// the second island. The script (tests/data/first_island.script) stands still in each place
// long enough for what happens there, with seconds to spare:
//    4 s  pond A, caught out (the fish shop is revealed on the way)
//  125 s  the fish shop: opened with 10 fish, the other 70 sold
//  137 s  chest A (reveals the net stand)      143 s  the net stand, paid
//  149 s  grassland A, caught out              215 s  the insect shop: opened, the rest sold
//  226 s  chest B (reveals the ladder, then the boat)
//  236 s  the ladder, paid                     242 s  pond B on the plateau, caught out
//  306 s  grassland B on the plateau           352 s, 360 s  both shops sell it all
//  370 s  the boat, paid off within 5 s, and the offer opens with the last coin
//  378 s  the offer's Go button; the trip comes 2 s later; the run quits at 384 s.
// tests/data/first_island_soft_lock.script plays the same way up to chest B, then spends the
// purse on the upgrade stall before the ladder is paid.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "engine/save/SaveStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using pctest::ReadJson;
using pctest::RunGame;
using pctest::RunResult;

constexpr const char* kFirstIslandCatch[] = {"FishPond1", "FishPond2", "Grassland1", "Grassland2"};
constexpr const char* kGoButton = "UIRootJoystick/GoNextLevelPanel(Clone)/Card/GoButton";

class FirstIslandScriptTest : public testing::Test {
 protected:
  static fs::path Script() { return fs::path(PEBBLECOVE_TEST_DATA) / "first_island.script"; }
  static fs::path SoftLockScript() {
    return fs::path(PEBBLECOVE_TEST_DATA) / "first_island_soft_lock.script";
  }

  // The time of the script's first line that has `action`.
  static std::optional<double> TimeOf(const fs::path& script, const std::string& action) {
    std::ifstream in(script);
    std::string text;
    while (std::getline(in, text)) {
      const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
      if (line.is_object() && line.contains(action)) return line["t"].get<double>();
    }
    return std::nullopt;
  }

  // A headless run of `script` on the save in `saveDir`, stopped after `seconds` of game time
  // unless the script quits first.
  RunResult Play(const fs::path& saveDir, const fs::path& script, double seconds) const {
    std::ostringstream flags;
    flags << "--headless --check-invariants --seed 1 --script " << script << " --save-dir " << saveDir
          << " --dump-state " << Dump() << " --seconds " << seconds;
    return RunGame(flags.str());
  }

  // Every line ran: a line that cannot run warns, naming the script file.
  static void ExpectEveryLineRan(const RunResult& r, const fs::path& script) {
    EXPECT_EQ(r.output.find(script.string() + ":"), std::string::npos) << r.output;
  }

  static std::unique_ptr<pc::SaveStore> OpenSave(const fs::path& saveDir) {
    std::string error;
    auto save = pc::SaveStore::Open(saveDir, &error);
    EXPECT_TRUE(save) << error;
    return save;
  }

  static const nlohmann::json* AreaIn(const nlohmann::json& dump, const std::string& path) {
    for (const nlohmann::json& area : dump["level"]["areas"]) {
      if (area["path"] == path) return &area;
    }
    return nullptr;
  }

  fs::path Dump() const { return dir_.Path() / "state.json"; }

  pctest::TempDir dir_;
};

TEST_F(FirstIslandScriptTest, ScriptPlaysTheFirstIslandFromAFreshSaveAndSailsToTheSecond) {
  const std::optional<double> quitAt = TimeOf(Script(), "quit");
  ASSERT_TRUE(quitAt) << Script() << " has no quit line";
  const fs::path saveDir = dir_.Path() / "save";
  // The limit is only a backstop: the script's own quit ends the run.
  const RunResult r = Play(saveDir, Script(), *quitAt + 30.0);
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectEveryLineRan(r, Script());

  const nlohmann::json dump = ReadJson(Dump());
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_NEAR(dump["time"].get<double>(), *quitAt, 1.0 / 60.0);
  EXPECT_EQ(dump["level"]["index"], 1);
  EXPECT_EQ(dump["level"]["root"], "Level1");
  EXPECT_EQ(dump["statusPanel"]["island"], "ISLAND 2");
  for (const nlohmann::json& area : dump["level"]["areas"]) {
    EXPECT_EQ(area["path"].get<std::string>().rfind("Levels/Level1/", 0), 0u) << area["path"];
  }
  const nlohmann::json& player = dump["player"];
  EXPECT_EQ(player["isHasInsectNet"], true);
  // The island's coins came through the trip whole: nothing in the air, the counter agrees.
  EXPECT_GT(player["coin"].get<int>(), 0);
  EXPECT_EQ(dump["statusPanel"]["coins"], std::to_string(player["coin"].get<int>()));
  EXPECT_EQ(dump["statusPanel"]["coinsInFlight"], 0);

  auto save = OpenSave(saveDir);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 1);
  EXPECT_EQ(save->GetBool("IsHasInsectNet"), true);
  EXPECT_EQ(save->GetInt("Coin"), player["coin"].get<int>());
  for (const char* key : kFirstIslandCatch) {
    EXPECT_FALSE(save->HasKey(key)) << key;
    EXPECT_FALSE(dump["save"].contains(key)) << key;
  }
}

// The same script stopped just before the Go button: the island is played out and its boat is
// paid off and saved open. A later run on that save boards it, and the trip forgets the first
// island's catch counts while the purse and the net go along.
TEST_F(FirstIslandScriptTest, SaveJustBeforeSailingHoldsTheOpenBoatAndTheTripForgetsTheCatch) {
  const std::optional<double> clickAt = TimeOf(Script(), "click");
  ASSERT_TRUE(clickAt) << Script() << " has no click line";
  const fs::path saveDir = dir_.Path() / "save";
  RunResult r = Play(saveDir, Script(), *clickAt - 0.5);
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectEveryLineRan(r, Script());

  nlohmann::json dump = ReadJson(Dump());
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["level"]["root"], "Level0");
  const nlohmann::json* boat = AreaIn(dump, "Levels/Level0/Areas/Boat1/BoatCollider");
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ((*boat)["lockState"], "UnLock");
  EXPECT_EQ((*boat)["remaining"], 0);
  std::optional<int32_t> coinBefore;
  {
    auto save = OpenSave(saveDir);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 0);
    EXPECT_EQ(save->GetBool("Boat1"), true);
    EXPECT_EQ(save->GetInt("Boat1unlockCoin"), 0);
    for (const char* open : {"FishShop1", "InsectShop1", "InsectNet1", "Ladder1", "ChestA1IsOpened",
                             "ChestB1IsOpened", "IsHasInsectNet"}) {
      EXPECT_EQ(save->GetBool(open), true) << open;
    }
    for (const char* key : kFirstIslandCatch) EXPECT_EQ(save->GetInt(key), 0) << key;
    coinBefore = save->GetInt("Coin");
  }
  ASSERT_TRUE(coinBefore);
  EXPECT_EQ(dump["player"]["coin"], *coinBefore);

  const fs::path board = dir_.Path() / "board.script";
  {
    std::ofstream out(board);
    out << R"({"t":1,"teleport":"Levels/Level0/Areas/Boat1/BoatCollider"})"
        << "\n"
        << R"({"t":3,"click":")" << kGoButton << R"("})"
        << "\n"
        << R"({"t":8,"quit":true})"
        << "\n";
  }
  r = Play(saveDir, board, 30.0);
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectEveryLineRan(r, board);
  dump = ReadJson(Dump());
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["level"]["root"], "Level1");
  EXPECT_EQ(dump["statusPanel"]["island"], "ISLAND 2");
  auto save = OpenSave(saveDir);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 1);
  for (const char* key : kFirstIslandCatch) EXPECT_FALSE(save->HasKey(key)) << key;
  EXPECT_EQ(save->GetInt("Coin"), coinBefore);
  EXPECT_EQ(save->GetBool("IsHasInsectNet"), true);
}

// A player who spends the ground's coins on an upgrade before paying the ladder is left with
// too few for it: the plateau's pond and grassland are full but out of reach, and nothing on
// the ground is left to catch. The boat turns free, and the player sails on.
TEST_F(FirstIslandScriptTest, UpgradesBoughtBeforeTheLadderLeaveTheBoatFree) {
  const fs::path saveDir = dir_.Path() / "save";
  const std::optional<double> clickAt = TimeOf(SoftLockScript(), "click");
  ASSERT_TRUE(clickAt);
  // Stopped before the boat: the ladder asks more than the purse holds, the plateau is full.
  RunResult r = Play(saveDir, SoftLockScript(), 242.0);
  ASSERT_EQ(r.status, 0) << r.output;
  nlohmann::json dump = ReadJson(Dump());
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["player"]["fishPocket"]["level"], 2) << "one level bought, the second press refused";
  const nlohmann::json* ladder = AreaIn(dump, "Levels/Level0/Areas/Ladder1");
  ASSERT_NE(ladder, nullptr);
  EXPECT_EQ((*ladder)["lockState"], "Locked");
  EXPECT_GT((*ladder)["remaining"].get<int>(), dump["player"]["coin"].get<int>());
  for (const char* stock : {"Levels/Level0/Areas/FishPond2", "Levels/Level0/Areas/Grassland2"}) {
    const nlohmann::json* area = AreaIn(dump, stock);
    ASSERT_NE(area, nullptr) << stock;
    EXPECT_GT((*area)["remaining"].get<int>(), 0) << stock;
  }

  // Played on from the start on a fresh save to the end of the script: the boat was free.
  fs::remove_all(saveDir);
  r = Play(saveDir, SoftLockScript(), 300.0);
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectEveryLineRan(r, SoftLockScript());
  dump = ReadJson(Dump());
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["level"]["root"], "Level1");
  EXPECT_EQ(dump["statusPanel"]["island"], "ISLAND 2");
  auto save = OpenSave(saveDir);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 1);
  EXPECT_EQ(save->GetInt("FishPocketLevel"), 2);
}

}  // namespace
