// Games the varied built-in players played into a fault, recorded (--record) and replayed here
// through the real binary with the game's rules checked every frame. Each recording starts from
// the save its header carries and ends where the fault showed; replayed on the mended game it
// plays to its end with no rule broken, and the state it ends in is the one the fault was about.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Recorded {
  const char* name;
  const char* file;  // under tests/data
  int island;        // the island the replay ends on (0 is the first)
  const char* area;  // an area the fault was about
  int remaining;     // and what it still asks at the end
};

class PlayersRecordingsTest : public testing::TestWithParam<Recorded> {
 protected:
  pctest::TempDir dir_;
};

TEST_P(PlayersRecordingsTest, ReplaysToItsEndWithNoRuleBroken) {
  const Recorded& recorded = GetParam();
  const fs::path dump = dir_.Path() / "dump.json";
  const pctest::RunResult r =
      pctest::RunGame("--headless --check-invariants --script " +
                      (fs::path(PEBBLECOVE_TEST_DATA) / recorded.file).string() + " --save-dir " +
                      (dir_.Path() / "save").string() + " --dump-state " + dump.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("invariant broken"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("no longer follows the recording"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("cut short"), std::string::npos) << r.output;
  const nlohmann::json state = pctest::ReadJson(dump);
  ASSERT_TRUE(state.is_object()) << r.output;
  EXPECT_EQ(state["level"]["index"], recorded.island);
  bool found = false;
  for (const nlohmann::json& area : state["level"]["areas"]) {
    if (area["path"] != recorded.area) continue;
    found = true;
    EXPECT_EQ(area["lockState"], "Locked");
    EXPECT_EQ(area["remaining"], recorded.remaining);
  }
  EXPECT_TRUE(found) << recorded.area;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PlayersRecordingsTest,
    testing::Values(
        // Seed 502 (and 147, 616, 738, 749 alike): the fifth island's fish shop was left part
        // paid on the first round; sailing back to it on the second, its label read the island's
        // full 25 while the shop asked 8, until the next catch was paid in.
        Recorded{"PartPaidShopOnTheSecondRound", "part_paid_shop_on_the_second_round.script", 4,
                 "Levels/Level4/Areas/FishShop5/SellFishCollider", 8}),
    [](const testing::TestParamInfo<Recorded>& info) { return std::string(info.param.name); });

}  // namespace
