#pragma once

#include <cstdint>

namespace Pebblecove::GameLogic {

// The coin purse. Every purse change in the game goes through the one record the character
// holds; nobody keeps a copy.
class CharacterData {
 public:
  int32_t Coin() const { return coin; }
  void SetCoin(int32_t value) { coin = value; }

 private:
  int32_t coin = 0;
};

}  // namespace Pebblecove::GameLogic
