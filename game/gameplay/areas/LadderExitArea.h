#pragma once

#include "game/gameplay/areas/AreaBase.h"

namespace Pebblecove::GameLogic {

// The top of a ladder: carries the character forward and up over the edge, then hands the
// movement back when it leaves.
class LadderExitArea : public AreaBase {
 public:
  static constexpr float kClimbOverSpeed = 3.0f;  // units per second, forward and up each

  void OnEnterArea(CharacterCtr* data) override;
  void OnStayArea(CharacterCtr* data) override;
  void OnExitArea() override;

  static void Register(pc::ComponentRegistry& registry);
};

}  // namespace Pebblecove::GameLogic
