// Games the varied built-in players played into a fault, recorded (--record) and replayed here
// through the real binary with the game's rules checked every frame. Each recording starts from
// the save its header carries and ends where the fault showed (the old game stopped there with
// status 3). Replayed on the mended game no rule breaks. A fault the player saw on the screen
// made it act on what it saw: the mended game shows something else, the replay says at which
// check it parted from the recording, and stops there, where the dump shows the mended screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Recorded {
  const char* name;
  const char* file;  // under tests/data
  int partsAt;       // the frame of the check the mended game no longer meets; 0: none
  std::function<void(const nlohmann::json&)> expect;  // of the state dump at the end
};

class PlayersRecordingsTest : public testing::TestWithParam<Recorded> {
 protected:
  pctest::TempDir dir_;
};

const nlohmann::json* AreaAt(const nlohmann::json& state, const std::string& path) {
  for (const nlohmann::json& area : state["level"]["areas"]) {
    if (area["path"] == path) return &area;
  }
  return nullptr;
}

TEST_P(PlayersRecordingsTest, ReplaysOnTheMendedGameWithNoRuleBroken) {
  const Recorded& recorded = GetParam();
  const fs::path dump = dir_.Path() / "dump.json";
  const pctest::RunResult r =
      pctest::RunGame("--headless --check-invariants --script " +
                      (fs::path(PEBBLECOVE_TEST_DATA) / recorded.file).string() + " --save-dir " +
                      (dir_.Path() / "save").string() + " --dump-state " + dump.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("invariant broken"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("cut short"), std::string::npos) << r.output;
  const std::string parted = "no longer follows the recording at frame ";
  if (recorded.partsAt == 0) {
    EXPECT_EQ(r.output.find(parted), std::string::npos) << r.output;
  } else {
    EXPECT_NE(r.output.find(parted + std::to_string(recorded.partsAt) + " "), std::string::npos)
        << r.output;
  }
  const nlohmann::json state = pctest::ReadJson(dump);
  ASSERT_TRUE(state.is_object()) << r.output;
  recorded.expect(state);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PlayersRecordingsTest,
    testing::Values(
        // Seed 36 (and 2, 8, 21, 27, 42, 43, 75, 94 alike): with 24 jars on its back the player
        // pressed A for the pocket, the counters went on showing the backpack's 24, and it stood
        // in the locked fish shop, which takes from the pocket, waiting for good. Mended, the
        // counters show the pocket's 0 from the switch on.
        Recorded{"CarrySwitchCounters", "carry_switch_counters.script", 2520,
                 [](const nlohmann::json& state) {
                   EXPECT_EQ(state["player"]["carryType"], "Creel");
                   EXPECT_EQ(state["player"]["backPack"]["fishAmount"], 24.0);
                   EXPECT_EQ(state["statusPanel"]["fish"], "0");
                 }},
        // Seed 502 (and 147, 616, 738, 749 alike): the fifth island's fish shop was left part
        // paid on the first round; sailing back to it on the second, its label read the island's
        // full 25 while the shop asked 8, until the next catch was paid in. The label is not in
        // the recording's checks, so the mended game plays the recording to its end.
        Recorded{"PartPaidShopOnTheSecondRound", "part_paid_shop_on_the_second_round.script", 0,
                 [](const nlohmann::json& state) {
                   EXPECT_EQ(state["level"]["index"], 4);
                   const nlohmann::json* shop =
                       AreaAt(state, "Levels/Level4/Areas/FishShop5/SellFishCollider");
                   ASSERT_NE(shop, nullptr);
                   EXPECT_EQ((*shop)["lockState"], "Locked");
                   EXPECT_EQ((*shop)["remaining"], 8);
                 }}),
    [](const testing::TestParamInfo<Recorded>& instance) {
      return std::string(instance.param.name);
    });

}  // namespace
