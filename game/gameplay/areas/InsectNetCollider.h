#pragma once

#include "game/gameplay/areas/CoinPriceArea.h"

namespace Pebblecove::GameLogic {

// The stand where the character buys the insect net with coins. Bought, the stand vanishes,
// the character owns the net, and the guide arrow is told to reveal its next goal.
class InsectNetCollider : public CoinPriceArea {
 public:
  static constexpr float kTickInterval = 0.02f;
  // The guide arrow's goal that buying the net reveals.
  static constexpr int32_t kNextGoal = 3;

  InsectNetCollider() : CoinPriceArea(kTickInterval) {}

  // Completes the purchase, or restores a bought stand: takes a parked guide arrow back above
  // the character's head, hides the stand, hands over the net and records the purchase.
  void HideInsectNet();

  static void Register(pc::ComponentRegistry& registry);

 protected:
  void UnlockRoutine() override { HideInsectNet(); }
  void PaidOff() override;
};

}  // namespace Pebblecove::GameLogic
