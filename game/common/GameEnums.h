#pragma once

#include <cstdint>

// Which carrier receives catches.
enum class CarryType : int32_t {
  Creel = 0,     // pocket mode: amounts in the fish pocket and the insect net
  NonCreel = 1,  // backpack mode: jars on the character's back
};

// The kind of an area; a label set in the island data, nothing branches on it.
enum class AreaType : int32_t {
  Upgrade = 0,
  SellFish = 1,
  SellInsect = 2,
  FishPond = 3,
  Grassland = 4,
  BoatArea = 5,
  InsectNet = 6,
  Ladder = 7,
};

// Areas only ever open; nothing locks one again.
enum class AreaLockState : int32_t {
  Locked = 0,
  UnLock = 1,
};
