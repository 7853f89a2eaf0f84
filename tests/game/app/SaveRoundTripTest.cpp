// Closing the game and opening it again changes nothing of the save, on the real game and
// content: neither when the game is closed while it is still starting, nor when it is opened
// on a save with progress and closed at once.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "engine/save/SaveStore.h"
#include "support/GameFixture.h"

namespace {

using SaveValue = std::variant<int32_t, bool, float, std::string>;
using SaveContents = std::map<std::string, SaveValue>;

std::string Show(const SaveValue& value) {
  return std::visit(
      [](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return "\"" + v + "\"";
        } else if constexpr (std::is_same_v<V, bool>) {
          return std::string(v ? "true" : "false");
        } else {
          return std::to_string(v);
        }
      },
      value);
}

// One line per key that differs, for a readable failure.
std::string Differences(const SaveContents& before, const SaveContents& after) {
  std::string lines;
  for (const auto& [key, value] : before) {
    auto found = after.find(key);
    if (found == after.end()) {
      lines += key + ": " + Show(value) + " before, gone after\n";
    } else if (found->second != value) {
      lines += key + ": " + Show(value) + " before, " + Show(found->second) + " after\n";
    }
  }
  for (const auto& [key, value] : after) {
    if (!before.contains(key)) lines += key + ": absent before, " + Show(value) + " after\n";
  }
  return lines;
}

class SaveRoundTripTest : public pctest::GameFixture {
 protected:
  SaveContents Contents() {
    SaveContents contents;
    for (const pc::SaveEntry& e : OpenSave()->Entries()) contents[e.key] = e.value;
    return contents;
  }
};

// A save as a player leaves it on the third island: coins, the net, an upgraded pocket, fish
// on the back, a half-fished pond, a shop paid off and a boat part paid; and a fresh one.
struct StartingCase {
  const char* name;
  std::function<void(pc::SaveStore&)> write;
};

void PrintTo(const StartingCase& c, std::ostream* os) { *os << c.name; }

class ClosedWhileStartingTest : public SaveRoundTripTest,
                                public testing::WithParamInterface<StartingCase> {};

// The first frame loads the game's scene; its parts start only in the next one. Closed in
// between, they have read nothing of the save and so must write nothing over it.
TEST_P(ClosedWhileStartingTest, LeavesTheSaveAsItWas) {
  GetParam().write(*OpenSave());
  const SaveContents before = Contents();
  StartGame(false);
  ASSERT_TRUE(session_->Boot());
  session_->Frame(kFrame);
  QuitGame();
  EXPECT_EQ(Differences(before, Contents()), "");
}

INSTANTIATE_TEST_SUITE_P(Saves, ClosedWhileStartingTest,
                         testing::Values(StartingCase{"Fresh", [](pc::SaveStore&) {}},
                                         StartingCase{"ThirdIsland",
                                                      [](pc::SaveStore& save) {
                                                        save.SetInt("CurrentLevelIndex", 2);
                                                        save.SetBool("IsFirstEnterGame", true);
                                                        save.SetInt("Coin", 964);
                                                        save.SetBool("IsHasInsectNet", true);
                                                        save.SetInt("FishPocketLevel", 2);
                                                        save.SetInt("BackPackFishAmount", 6);
                                                        save.SetInt("BackPackInsectAmount", 8);
                                                        save.SetInt("FishPond6", 12);
                                                        save.SetBool("FishShop3", true);
                                                        save.SetInt("FishShop3unLockFishAmount", 0);
                                                        save.SetBool("Boat3", false);
                                                        save.SetInt("Boat3unlockCoin", 944);
                                                        save.SetBool("ChestA1IsOpened", true);
                                                      }}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// What a quit writes is what the next run reads and, closed at once, writes back: the first
// island with its shops, net stand and ladder paid off, a chest opened, the guide further on.
TEST_F(SaveRoundTripTest, ReopenedAndClosedAtOnceTheGameWritesBackWhatItRead) {
  AsReturningPlayer();
  StartGame();
  QuitGame();  // every key the first island keeps, as it starts
  {
    auto save = OpenSave();
    for (const char* open : {"FishShop1", "InsectShop1", "InsectNet1", "Ladder1"})
      save->SetBool(open, true);
    save->SetInt("FishShop1unLockFishAmount", 0);
    save->SetInt("InsectShop1unLockInsectAmount", 0);
    save->SetInt("InsectNet1unlockCoin", 0);
    save->SetInt("Ladder1unlockCoin", 0);
    save->SetBool("IsHasInsectNet", true);
    save->SetBool("ChestA1IsOpened", true);
    save->SetBool("ChestB1IsOpened", false);  // shown with its open shop, still to be opened
    save->SetInt("Coin", 321);
    save->SetInt("FishPond1", 17);
    save->SetInt("BackPackFishAmount", 4);
    save->SetBool("Boat1", false);  // part paid: shown again with what it still asks
    save->SetInt("Boat1unlockCoin", 90);
  }
  const SaveContents before = Contents();
  ASSERT_TRUE(before.contains("Upgrade1")) << "the upgrade stall stands on the first island";
  EXPECT_EQ(before.at("Upgrade1"), SaveValue(true)) << "a stall that stands is open";

  StartGame();
  QuitGame();
  SaveContents after = Contents();
  // The one thing a run changes however short it is: the journey's clock goes on by the
  // frame it was played.
  ASSERT_TRUE(after.contains("JourneyTime"));
  const float playedBefore = std::get<float>(before.at("JourneyTime"));
  const float playedAfter = std::get<float>(after.at("JourneyTime"));
  EXPECT_GT(playedAfter, playedBefore);
  EXPECT_LT(playedAfter, playedBefore + 3 * kFrame);
  after["JourneyTime"] = before.at("JourneyTime");
  EXPECT_EQ(Differences(before, after), "");
}

}  // namespace
