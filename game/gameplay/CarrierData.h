#pragma once

#include <cstdint>

namespace Pebblecove::GameLogic {

// Level and amount of a pocket-mode carrier. The upgrade panel raises `Level`, shops lower
// `Amount` one item at a time.
// The most a carrier holds and the highest level it reaches: a whole number of items up to
// kMaxCarried is exact in the float amount and in the saved int, and a catch at kMaxLevel
// brings a little over 50.
constexpr int32_t kMaxCarried = 10'000'000;
constexpr int32_t kMaxLevel = 1000;

class CarrierData {
 public:
  int32_t Level() const { return level; }
  void SetLevel(int32_t value) { level = value; }
  float Amount() const { return amount; }
  void SetAmount(float value) { amount = value; }

 private:
  int32_t level = 0;
  float amount = 0.0f;
};

class FishPocketData : public CarrierData {};
class InsectNetData : public CarrierData {};

// Yield of one catch at `level`: 5 % of a catch more per level above 1, with the fraction
// carried from catch to catch in `remainAmount`. Float arithmetic throughout, so the catches
// that bring an extra item fall exactly where the 32-bit sums put them.
int32_t AddCatch(CarrierData& data, float& remainAmount);

}  // namespace Pebblecove::GameLogic
