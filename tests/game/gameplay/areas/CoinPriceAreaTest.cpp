// What the coin-priced areas share, on both of them: a saved remaining price the area could
// never have left is refused with a warning naming the key, and the island's price applies.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/CoinPriceArea.h"
#include "support/AreaWorld.h"

namespace {

using Pebblecove::GameLogic::CoinPriceArea;

// Goes into the scene JSON as the area's unlockCoin, and is the price expected back whenever a
// saved one is refused. It is also the highest saved price the cases accept: 20 is kept, 21 is
// not.
constexpr int kScenePrice = 20;

// The stand is keyed by its parent "Stall", the ladder by its own name "Steps".
struct AreaKind {
  const char* type;
  const char* key;
  // The area's key with "unlockCoin" appended, so "Stall" gives "StallunlockCoin".
  const char* priceKey;
  const char* label;  // the label's path from the built root
};

const AreaKind kStand{"InsectNetCollider", "Stall", "StallunlockCoin", "Label"};
const AreaKind kLadder{"LadderArea", "Steps", "StepsunlockCoin", "Steps/Label"};

struct SavedPriceCase {
  const char* name;
  AreaKind kind;
  // A function rather than a number, so that a case can also store a value of the wrong type under
  // the price key.
  std::function<void(pc::SaveStore&, const std::string&)> write;
  int expected;
  bool warned;
};

void PrintTo(const SavedPriceCase& c, std::ostream* os) { *os << c.name; }

class CoinPriceAreaTest : public pctest::AreaWorldTest,
                          public testing::WithParamInterface<SavedPriceCase> {
 protected:
  // Both kinds get the same tree: a root "Stall" holding the trigger "Steps" and a label, with a
  // second label under the trigger. An area that took its key from the wrong one of the two
  // objects would therefore miss the saved price.
  CoinPriceArea& Make(const AreaKind& kind) {
    const nlohmann::json area = {
        {"type", kind.type}, {"unlockCoin", kScenePrice}, {"textUnLock", kind.label}};
    const nlohmann::json trigger = {
        {"name", "Steps"},
        {"tag", "Area"},
        {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}, area}},
        {"children", {pctest::LabelJson()}}};
    root_ = MakeArea("Stall", {{"name", "Stall"}, {"children", {trigger, pctest::LabelJson()}}});
    return *root_->GetComponentInChildren<CoinPriceArea>();
  }
  std::string Label(const AreaKind& kind) const {
    return root_->GetTransform().Find(kind.label)->Object().GetComponent<pc::TextLabel3D>()->Text();
  }

  pc::SceneObject* root_ = nullptr;
};

TEST_P(CoinPriceAreaTest, SavedPriceIsTakenOnlyWhenTheAreaCouldHaveLeftIt) {
  const SavedPriceCase& c = GetParam();
  {
    // The block drops this handle before MakeWorld, so the area is built with the saved price
    // already in place.
    auto save = OpenSave();
    save->SetBool(c.kind.key, false);
    c.write(*save, c.kind.priceKey);
  }
  MakeWorld();
  MakeCharacter();
  CoinPriceArea& area = Make(c.kind);
  // Capturing starts after the area is built, so the counts below cover what ShowUnLockProcess
  // logs.
  pc::LogCapture log;
  area.ShowUnLockProcess();
  EXPECT_EQ(area.unlockCoin, c.expected);
  EXPECT_EQ(Label(c.kind), std::to_string(c.expected));
  EXPECT_EQ(area.areaLockState, AreaLockState::Locked);
  // Warnings naming the key, and those of them that also give the price asked instead.
  int naming = 0;
  int withPrice = 0;
  for (const pc::LogLine& line : log.Lines()) {
    if (line.level != pc::LogLevel::Warning) continue;
    // The quotes make the whole key match, not a longer key that contains it.
    if (line.text.find(std::string("\"") + c.kind.priceKey + "\"") == std::string::npos) continue;
    ++naming;
    if (line.text.find("price " + std::to_string(kScenePrice)) != std::string::npos) ++withPrice;
  }
  // A refused price needs exactly one warning that gives both the key and "price 20"; a further
  // one naming the key alone is tolerated. An accepted price must cause none.
  if (c.warned) {
    EXPECT_EQ(withPrice, 1);
  } else {
    EXPECT_EQ(naming, 0);
  }
}

auto Int(int value) {
  return [value](pc::SaveStore& save, const std::string& key) { save.SetInt(key, value); };
}

// The accepted prices go up to the full 20, where nothing has been paid yet; 21 is one coin too
// many and -1 is below zero.
INSTANTIATE_TEST_SUITE_P(
    Prices, CoinPriceAreaTest,
    testing::Values(SavedPriceCase{"StandPartPaid", kStand, Int(7), 7, false},
                    SavedPriceCase{"StandNothingPaid", kStand, Int(kScenePrice), kScenePrice,
                                   false},
                    SavedPriceCase{"StandNegative", kStand, Int(-5), kScenePrice, true},
                    SavedPriceCase{"StandHuge", kStand, Int(2000000000), kScenePrice, true},
                    SavedPriceCase{"StandNotANumber", kStand,
                                   [](pc::SaveStore& save, const std::string& key) {
                                     save.SetString(key, "x");
                                   },
                                   kScenePrice, true},
                    SavedPriceCase{"LadderPartPaid", kLadder, Int(1), 1, false},
                    SavedPriceCase{"LadderNegative", kLadder, Int(-1), kScenePrice, true},
                    SavedPriceCase{"LadderAboveTheIslandPrice", kLadder, Int(kScenePrice + 1),
                                   kScenePrice, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
