#include "game/gameplay/CarrierData.h"

#include <algorithm>

namespace Pebblecove::GameLogic {

int32_t AddCatch(CarrierData& data, float& remainAmount) {
  const int32_t level = std::clamp(data.Level(), 1, kMaxLevel);
  const float step = static_cast<float>(level - 1) * 0.05f;
  const float yield = 1.0f + step;
  auto whole = static_cast<int32_t>(yield);
  const auto wholeF = static_cast<float>(whole);
  remainAmount += yield - wholeF;
  if (remainAmount > 1.0f) {
    ++whole;
    remainAmount -= 1.0f;
  }
  // A full carrier takes no more: what does not fit is not caught.
  const float room = static_cast<float>(kMaxCarried) - data.Amount();
  whole = std::max(0, std::min(whole, static_cast<int32_t>(room)));
  data.SetAmount(data.Amount() + static_cast<float>(whole));
  return whole;
}

}  // namespace Pebblecove::GameLogic
