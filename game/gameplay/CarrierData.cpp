#include "game/gameplay/CarrierData.h"

namespace Pebblecove::GameLogic {

int32_t AddCatch(CarrierData& data, float& remainAmount) {
  const float step = static_cast<float>(data.Level() - 1) * 0.05f;
  const float yield = 1.0f + step;
  auto whole = static_cast<int32_t>(yield);
  const auto wholeF = static_cast<float>(whole);
  remainAmount += yield - wholeF;
  if (remainAmount > 1.0f) {
    data.SetAmount((wholeF + 1.0f) + data.Amount());
    ++whole;
    remainAmount -= 1.0f;
  } else {
    data.SetAmount(data.Amount() + wholeF);
  }
  return whole;
}

}  // namespace Pebblecove::GameLogic
