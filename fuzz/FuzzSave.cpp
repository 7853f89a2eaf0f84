// The bytes as the save file a player carries from an older build, another machine or a
// damaged disk: written as the save database into a folder of this process, opened as the game
// opens it at start, every key read the way the game reads it, then one quit batch written
// and committed, and the folder opened once more as the next start does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/gameplay/CarrierData.h"
#include "game/managers/SaveMgr.h"

namespace {

constexpr std::string_view kFileName = "Pebblecove.db";

// How the game reads a key: a bounded int (LoadBounded), an int or a bool with the reader's
// own fallback (LoadDataOr), or only whether it is there (HasKey).
enum class Read { Bounded, Int, Bool, Presence };

struct Key {
  std::string_view name;
  Read read;
  int32_t fallback = 0;
  int32_t low = 0;
  int32_t high = 0;
};

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// What the game reads at start: the character and its carriers, the island and the guide
// arrow, and the area keys of the first island (object names, with their price suffixes).
constexpr Key kKeys[] = {
    {"CurrentLevelIndex", Read::Int, 0},
    {"IsFirstEnterGame", Read::Presence},
    {"ArrowGoalIndex", Read::Int, kMinInt},
    {"Coin", Read::Bounded, 0, 0, kMaxInt},
    {"IsHasInsectNet", Read::Bool},
    {"FishPocketLevel", Read::Bounded, 1, 1, Pebblecove::GameLogic::kMaxLevel},
    {"FishAmount", Read::Bounded, 0, 0, Pebblecove::GameLogic::kMaxCarried},
    {"InsectNetLevel", Read::Bounded, 1, 1, Pebblecove::GameLogic::kMaxLevel},
    {"InsectAmount", Read::Bounded, 0, 0, Pebblecove::GameLogic::kMaxCarried},
    {"BackPackFishAmount", Read::Bounded, 0, 0, Pebblecove::GameLogic::kMaxCarried},
    {"BackPackInsectAmount", Read::Bounded, 0, 0, Pebblecove::GameLogic::kMaxCarried},
    {"FishPond1", Read::Int, 80},
    {"FishPond2", Read::Int, 80},
    {"Grassland1", Read::Int, 60},
    {"Grassland2", Read::Int, 60},
    {"FishShop1", Read::Bool},
    {"FishShop1unLockFishAmount", Read::Bounded, 20, 0, 20},
    {"InsectShop1", Read::Bool},
    {"InsectShop1unLockInsectAmount", Read::Bounded, 20, 0, 20},
    {"Upgrade1", Read::Presence},
    {"InsectNet1", Read::Bool},
    {"InsectNet1unlockCoin", Read::Int, kMinInt},
    {"Ladder1", Read::Bool},
    {"Ladder1unlockCoin", Read::Int, kMinInt},
    {"Boat1", Read::Bool},
    {"Boat1unlockCoin", Read::Int, kMinInt},
    {"ChestA1IsOpened", Read::Bool},
    {"ChestB1IsOpened", Read::Bool},
};

// Reads every key as the game does; returns the coin total the character would start with.
int32_t ReadAsTheGame(Mgr::SaveMgr& save) {
  int32_t coin = 0;
  for (const Key& key : kKeys) {
    switch (key.read) {
      case Read::Bounded: {
        const int32_t value = save.LoadBounded(key.name, key.fallback, key.low, key.high);
        if (value < key.low || value > key.high) std::abort();
        if (key.name == "Coin") coin = value;
        break;
      }
      case Read::Int:
        if (save.HasKey(key.name)) (void)save.LoadDataOr<int32_t>(key.name, key.fallback);
        break;
      case Read::Bool:
        if (save.HasKey(key.name)) (void)save.LoadDataOr<bool>(key.name, false);
        break;
      case Read::Presence:
        (void)save.HasKey(key.name);
        break;
    }
  }
  return coin;
}

// Every row the file holds, through each typed getter (the ones of another type read as
// absent), as tools and the state dump do.
void ReadEveryEntry(pc::SaveStore& store) {
  for (const pc::SaveEntry& entry : store.Entries()) {
    if (!store.HasKey(entry.key)) std::abort();
    (void)store.GetInt(entry.key);
    (void)store.GetBool(entry.key);
    (void)store.GetFloat(entry.key);
    (void)store.GetString(entry.key);
  }
  (void)store.Digest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcfuzz::QuietLog();
  pcfuzz::CountRun();
  static const pcfuzz::ScratchDir dir("save");
  dir.Clear();
  pcfuzz::WriteFile(dir.Path() / kFileName, data, size);

  int32_t coin = 0;
  bool landed = false;
  {
    std::unique_ptr<pc::SaveStore> store = pc::SaveStore::Open(dir.Path(), nullptr);
    if (!store) {
      dir.Clear();
      return 0;
    }
    ReadEveryEntry(*store);
    pc::World world(pc::WorldSettings{.save = store.get()});
    auto& save = world.CreateObject("Managers").AddComponent<Mgr::SaveMgr>();
    coin = ReadAsTheGame(save);

    // The quit pass: the character's keys, an area's lock and price, a pond gone on the trip.
    store->BeginBatch();
    save.SaveData("Coin", coin < kMaxInt ? coin + 1 : coin);
    save.SaveData("IsHasInsectNet", true);
    save.SaveData("FishAmount", 7);
    save.SaveData("Boat1", false);
    save.SaveData("Boat1unlockCoin", 37);
    save.SaveData("IsFirstEnterGame", true);
    save.DeleteKey("FishPond1");
    landed = store->CommitBatch();
    world.Teardown();
  }

  // A batch that landed is what the next start reads.
  if (landed) {
    std::unique_ptr<pc::SaveStore> next = pc::SaveStore::Open(dir.Path(), nullptr);
    if (!next) std::abort();
    const int32_t expected = coin < kMaxInt ? coin + 1 : coin;
    if (next->GetInt("Coin") != expected || next->GetInt("Boat1unlockCoin") != 37 ||
        next->HasKey("FishPond1")) {
      std::abort();
    }
    ReadEveryEntry(*next);
  }
  dir.Clear();
  return 0;
}
