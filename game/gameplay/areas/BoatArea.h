#pragma once

#include <cstdint>

#include "game/gameplay/areas/AreaBase.h"

namespace Pebblecove::GameLogic {

// The boat to the next island. For now it carries its remaining price, which the status
// panel compares with the purse; sailing and its panels arrive with the island trip.
class BoatArea : public AreaBase {
 public:
  int32_t unlockCoin = 0;

  std::optional<int32_t> Remaining() const override { return unlockCoin; }

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // Registers with the area registry, as the status panel finds the boat there.
  void OnStarted() override;
};

}  // namespace Pebblecove::GameLogic
