// A save edited by hand or by a tool: values no play can reach are read as the nearest sound
// value, each with a warning naming its key, and the game starts as usual.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CarrierData.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/UIMgr.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::BackPack;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::kMaxCarried;
using Pebblecove::GameLogic::kMaxLevel;

class AbsurdSaveTest : public pctest::GameFixture {
 protected:
  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }
};

struct AbsurdCase {
  const char* key;
  int32_t stored;
  // What the game holds after starting on it.
  std::function<float(CharacterCtr&)> read;
  float expected;
};

void PrintTo(const AbsurdCase& c, std::ostream* os) { *os << c.key << " " << c.stored; }

class AbsurdValueTest : public AbsurdSaveTest, public testing::WithParamInterface<AbsurdCase> {};

TEST_P(AbsurdValueTest, ReadsAsTheNearestSoundValueWithAWarningNamingTheKey) {
  const AbsurdCase& c = GetParam();
  AsReturningPlayer();
  OpenSave()->SetInt(c.key, c.stored);
  pc::LogCapture capture;
  StartGame();
  EXPECT_EQ(c.read(Character()), c.expected);
  const std::string told =
      std::string("Save key \"") + c.key + "\" holds " + std::to_string(c.stored) + ", outside ";
  int warnings = 0;
  for (const pc::LogLine& line : capture.Lines()) {
    if (line.text.rfind(told, 0) == 0) ++warnings;
  }
  EXPECT_EQ(warnings, 1) << told;
}

float Coins(CharacterCtr& c) { return static_cast<float>(c.characterData->Coin()); }
float PocketLevel(CharacterCtr& c) { return static_cast<float>(c.fishPocket->pocketData->Level()); }
float PocketFish(CharacterCtr& c) { return c.fishPocket->pocketData->Amount(); }
float NetLevel(CharacterCtr& c) { return static_cast<float>(c.insectNet->insectNetData->Level()); }
float BackPackFish(CharacterCtr& c) { return c.backPack->backPackData->FishAmount(); }
float BackPackInsects(CharacterCtr& c) { return c.backPack->backPackData->InsectAmount(); }
float Earned(CharacterCtr& c) { return static_cast<float>(c.characterData->Earned()); }
float Sailed(CharacterCtr& c) { return static_cast<float>(c.islandsSailed); }

INSTANTIATE_TEST_SUITE_P(
    Keys, AbsurdValueTest,
    testing::Values(AbsurdCase{"Coin", -5, Coins, 0.0f},
                    AbsurdCase{"FishPocketLevel", INT_MAX, PocketLevel, float{kMaxLevel}},
                    AbsurdCase{"FishPocketLevel", INT_MIN, PocketLevel, 1.0f},
                    AbsurdCase{"InsectNetLevel", 0, NetLevel, 1.0f},
                    AbsurdCase{"FishAmount", INT_MAX, PocketFish, float{kMaxCarried}},
                    AbsurdCase{"BackPackFishAmount", INT_MAX, BackPackFish, float{kMaxCarried}},
                    AbsurdCase{"BackPackInsectAmount", -3, BackPackInsects, 0.0f},
                    AbsurdCase{"JourneyCoinsEarned", -5, Earned, 0.0f},
                    AbsurdCase{"IslandsSailed", -2, Sailed, 0.0f}),
    [](const testing::TestParamInfo<AbsurdCase>& instance) {
      return std::string(instance.param.key) + (instance.param.stored < 0 ? "Negative" : "Huge") +
             std::to_string(instance.index);
    });

// The journey's clock is a float key: a time no play can have taken reads as the nearest
// bound, with the warning naming the key.
TEST_F(AbsurdSaveTest, AJourneyTimeBelowNothingOrPastACenturyReadsAsTheBound) {
  struct Case {
    float stored;
    const char* told;
    float lowest;  // what the clock reads at least, at once after the start
    float highest;
  };
  constexpr float kCentury = 100.0f * 365.0f * 24.0f * 3600.0f;
  for (const Case& c :
       {Case{-30.0f, "Save key \"JourneyTime\" holds -30, outside 0 to ", 0.0f, 0.1f},
        Case{1e10f, "Save key \"JourneyTime\" holds 10000000000, outside 0 to ", kCentury,
             kCentury}}) {
    SCOPED_TRACE(c.stored);
    AsReturningPlayer();
    OpenSave()->SetFloat("JourneyTime", c.stored);
    pc::LogCapture capture;
    StartGame();
    EXPECT_GE(Character().JourneySeconds(), c.lowest);
    EXPECT_LE(Character().JourneySeconds(), c.highest);
    int warnings = 0;
    for (const pc::LogLine& line : capture.Lines()) {
      if (line.text.rfind(c.told, 0) == 0) ++warnings;
    }
    EXPECT_EQ(warnings, 1) << c.told;
    QuitGame();
  }
}

// The largest backpack a save may hold starts at once: the stack shows its fill of jars, the
// rest are counted, and every fish can still be sold one at a time.
TEST_F(AbsurdSaveTest, AHugeBackpackShowsAFullStackAndSellsEveryFish) {
  AsReturningPlayer();
  OpenSave()->SetInt("BackPackFishAmount", INT_MAX);
  StartGame();
  BackPack& pack = *Character().backPack;
  EXPECT_EQ(pack.transFish->ChildCount(), BackPack::kMaxJarsShown);
  EXPECT_EQ(pack.JarCount(BackPack::kGlassFish), kMaxCarried);
  // A jar past the full stack leaves from the top, and the stack stays full until the count
  // of those runs out.
  for (int i = 0; i < 3; ++i) {
    pc::SceneObject* jar = pack.GetFish(BackPack::kGlassFish);
    ASSERT_NE(jar, nullptr);
    jar->GetTransform().SetParent(nullptr, true);
    World().Destroy(*jar);
  }
  session_->Frame(kFrame);
  EXPECT_EQ(pack.transFish->ChildCount(), BackPack::kMaxJarsShown);
  EXPECT_EQ(pack.JarCount(BackPack::kGlassFish), kMaxCarried - 3);
}

// Whole amounts up to the most a carrier holds come back exactly, and a full purse takes a
// sale's coin without wrapping round.
TEST_F(AbsurdSaveTest, LargestAmountsRoundTripAndAFullPurseStaysFull) {
  AsReturningPlayer();
  {
    auto save = OpenSave();
    save->SetInt("FishAmount", kMaxCarried);
    save->SetInt("BackPackInsectAmount", kMaxCarried - 1);
    save->SetInt("Coin", INT_MAX - 10);
  }
  StartGame();
  Character().characterData->AddCoin(15);
  EXPECT_EQ(Character().characterData->Coin(), INT_MAX);
  EXPECT_EQ(Character().fishPocket->AddFishPackeAmount(), 0) << "a full pocket takes no more";
  QuitGame();
  auto save = OpenSave();
  EXPECT_EQ(save->GetInt("FishAmount"), kMaxCarried);
  EXPECT_EQ(save->GetInt("BackPackInsectAmount"), kMaxCarried - 1);
  EXPECT_EQ(save->GetInt("Coin"), INT_MAX);
}

// Rows no run of the game writes, put in by another tool: a value of another kind under one of
// the game's keys, an infinite float, a whole number past 32 bits, ten megabytes of text. Each
// reads as the key's sound start value with a warning that names the key (and not the text),
// and the quit writes the key back as the game's own.
struct RawRowCase {
  const char* name;
  const char* key;
  const char* value;  // an SQL literal
  const char* type;
  std::function<float(CharacterCtr&)> read;
  float expected;
};

void PrintTo(const RawRowCase& c, std::ostream* os) { *os << c.name; }

class RawRowTest : public AbsurdSaveTest, public testing::WithParamInterface<RawRowCase> {};

TEST_P(RawRowTest, ReadsAsTheStartValueWithAWarningNamingTheKey) {
  const RawRowCase& c = GetParam();
  AsReturningPlayer();
  OpenSave()->SetInt(c.key, 1);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((saveDir_.Path() / "Pebblecove.db").c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("UPDATE kv SET type = '") + c.type +
                            "', value = " + c.value + " WHERE key = '" + c.key + "'";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
  }
  pc::LogCapture capture;
  StartGame();
  EXPECT_EQ(c.read(Character()), c.expected);
  int naming = 0;
  for (const pc::LogLine& line : capture.Lines()) {
    EXPECT_LT(line.text.size(), 300u) << "a warning repeats what the save holds";
    if (line.text.find(std::string("\"") + c.key + "\"") != std::string::npos) ++naming;
  }
  EXPECT_GE(naming, 1) << "no warning names " << c.key;
  QuitGame();
  EXPECT_EQ(OpenSave()->GetInt(c.key), static_cast<int>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RawRowTest,
    testing::Values(
        RawRowCase{"InfiniteCoins", "Coin", "9e999", "float", Coins, 0.0f},
        RawRowCase{"MinusInfiniteLevel", "FishPocketLevel", "-9e999", "float", PocketLevel, 1.0f},
        RawRowCase{"FishPastThirtyTwoBits", "FishAmount", "1000000000000", "int", PocketFish, 0.0f},
        RawRowCase{"TenMegabytesOfText", "BackPackFishAmount", "printf('%.*c', 10485760, 'x')",
                   "string", BackPackFish, 0.0f},
        RawRowCase{"TextMarkedInt", "BackPackInsectAmount", "'12 jars'", "int", BackPackInsects,
                   0.0f}),
    [](const testing::TestParamInfo<RawRowCase>& instance) {
      return std::string(instance.param.name);
    });

// What is left in a pond or a grassland is bounded like the carried amounts: a count below 0
// reads as an empty place, one past the most a carrier holds as that most, each told once
// with a warning naming the key; the label, the place's own count and what the area registry
// counts for the free passage all read the bounded count.
TEST_F(AbsurdSaveTest, APondOrGrasslandCountOutOfBoundsReadsAsTheNearestBound) {
  struct Case {
    const char* key;
    int32_t stored;
    int32_t expected;
  };
  for (const Case& c :
       {Case{"FishPond1", INT_MAX - 40, kMaxCarried}, Case{"FishPond1", -7, 0},
        Case{"Grassland1", INT_MIN, 0}, Case{"Grassland1", kMaxCarried + 1, kMaxCarried}}) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
    AsReturningPlayer();
    OpenSave()->SetInt(c.key, c.stored);
    pc::LogCapture capture;
    StartGame();
    pc::SceneObject* place = World().FindByPath(std::string("Levels/Level0/Areas/") + c.key);
    ASSERT_NE(place, nullptr);
    const auto* area = place->GetComponent<Pebblecove::GameLogic::AreaBase>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->resAmount, c.expected) << "as the island was built";
    // The grassland waits hidden for the net; shown, it starts on its saved count.
    place->SetActive(true);
    Frame();
    if (const auto* pond = place->GetComponent<Pebblecove::GameLogic::FishPondArea>()) {
      EXPECT_EQ(pond->fishCount, c.expected);
      EXPECT_EQ(pond->textMesh->Text(), std::to_string(c.expected));
    } else {
      const auto* field = place->GetComponent<Pebblecove::GameLogic::GrasslandArea>();
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->insectCount, c.expected);
      EXPECT_EQ(field->textMesh->Text(), std::to_string(c.expected));
    }
    EXPECT_EQ(
        capture.Count(std::string("Save key \"") + c.key + "\" holds " + std::to_string(c.stored) +
                      ", outside 0 to " + std::to_string(kMaxCarried) + "; reading it as " +
                      std::to_string(c.expected)),
        1);
    QuitGame();
    EXPECT_EQ(OpenSave()->GetInt(c.key), c.expected);
    OpenSave()->DeleteKey(c.key);
  }
}

}  // namespace
