#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/InvariantCheck.h"
#include "engine/core/Ref.h"
#include "game/managers/ProgressCheck.h"

namespace pc {
class SceneObject;
class World;
}  // namespace pc

namespace Pebblecove::GameLogic {
class AreaBase;
class BoatArea;
class CharacterCtr;
class Chest;
class LadderArea;
}  // namespace Pebblecove::GameLogic

namespace Mgr {

// The rules the game's state keeps from frame to frame (--check-invariants): coins conserved,
// jars that match the backpack's amounts, amounts within their bounds, the character on its
// island, every area showing its lock state, bounded counts of live things, checkpoints that
// restore what the game holds, and an island the player can always sail on from.
class GameInvariants : public pc::InvariantCheck {
 public:
  // Caps no long run nears but a leak reaches: the soak's runs hold a tenth of these or less.
  static constexpr int kMaxObjects = 20000;
  static constexpr int kMaxTweens = 5000;
  static constexpr int kMaxSequences = 2000;
  static constexpr int kMaxRoutines = 5000;
  static constexpr int kMaxHandlers = 2000;
  static constexpr int kCountObjectsEvery = 30;  // frames
  // A backpack catch's jars land within a couple of seconds (0.15 s apart, 1 s in the air).
  static constexpr double kJarsLandWithin = 4.0;
  // The status panel grants a due free passage at the next counter change, within the frame;
  // this is its slack, not a wait for play.
  static constexpr double kFreePassageWithin = 0.5;
  // A counter follows the carried amount within the frame; a mode switch or a catch may
  // take a frame or two to tell it.
  static constexpr double kCountersAgreeWithin = 1.0;
  // How far outside its shore walls and below the ground's top the character may be.
  static constexpr float kShoreSlack = 2.0f;
  // How far from its middle an area's trigger reaches: the largest is a step or two past 8 x 8.
  static constexpr float kAreaReach = 6.0f;
  static constexpr float kBelowGround = -0.5f;

  std::string AfterFrame(pc::World& world) override;
  std::string AfterCheckpoint(pc::World& world, pc::SaveStore& save) override;

  // The parts, each empty while its rule holds; public so that a test asks one alone.
  std::string CheckCoins(pc::World& world);
  std::string CheckJars(pc::World& world);
  std::string CheckBounds(pc::World& world);
  std::string CheckPosition(pc::World& world);
  std::string CheckLockShows(pc::World& world);
  std::string CheckCounters(pc::World& world);
  std::string CheckLiveCounts(pc::World& world);
  std::string CheckProgress(pc::World& world);

  // What the island holds on the way to its boat, as the progress rule reads it.
  Holdings ReadHoldings(pc::World& world);

 private:
  struct IslandArea {
    pc::Ref<Pebblecove::GameLogic::AreaBase> area;
    // What the island's template asks or holds: the bound of what is left; -1 when unknown.
    int64_t islandValue = -1;
  };
  struct IslandChest {
    pc::Ref<Pebblecove::GameLogic::Chest> chest;
    bool openedBefore = false;  // opened in an earlier run, by the save
  };
  struct Island {
    pc::Ref<pc::SceneObject> root;
    int index = -1;
    std::vector<IslandArea> areas;
    std::vector<pc::Ref<Pebblecove::GameLogic::LadderArea>> ladders;
    std::vector<IslandChest> chests;
    float shoreRadius = 0.0f;  // 0: no walls, no check
  };

  // The island being played, read again whenever another is built.
  Island* CurrentIsland(pc::World& world);
  void ReadIsland(pc::World& world, pc::SceneObject& root, int index);
  Pebblecove::GameLogic::CharacterCtr* Character(pc::World& world) const;
  int64_t CoinsOnTheWay(pc::World& world) const;

  Island island_;
  int objects_ = 0;  // scene objects at the last count
  Holdings lastHoldings_;
  bool lastReachable_ = true;
  bool holdingsRead_ = false;
  // Since when the free passage has been due and not granted; negative while it is not due.
  double freeDueSince_ = -1.0;
  // Since when the status panel's counters have shown another amount than is carried.
  double countersOffSince_ = -1.0;
};

// Makes the rules for a run.
std::unique_ptr<pc::InvariantCheck> MakeGameInvariants(pc::World& world);

}  // namespace Mgr
