#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Pebblecove::GameLogic {

// The coin purse. Every purse change in the game goes through the one record the character
// holds; nobody keeps a copy.
class CharacterData {
 public:
  static constexpr int32_t kMaxCoin = std::numeric_limits<int32_t>::max();
  static constexpr int32_t kMinCoin = std::numeric_limits<int32_t>::min();

  int32_t Coin() const { return coin; }
  void SetCoin(int32_t value) { coin = value; }
  // Adds (or, negative, takes) coins, stopping at the ends of the purse instead of wrapping.
  // Every coin that comes in (a sale landing, a chest's share) counts as earned; what is paid
  // out does not take from it.
  void AddCoin(int64_t delta) {
    coin = static_cast<int32_t>(std::clamp<int64_t>(int64_t{coin} + delta, kMinCoin, kMaxCoin));
    if (delta > 0) earned = std::min<int64_t>(earned + delta, kMaxCoin);
  }

  // Coins earned over the whole journey, for its ending.
  int64_t Earned() const { return earned; }
  void SetEarned(int64_t value) { earned = value; }

 private:
  int32_t coin = 0;
  int64_t earned = 0;
};

}  // namespace Pebblecove::GameLogic
