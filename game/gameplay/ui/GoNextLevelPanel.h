#pragma once

#include "game/gameplay/ui/TravelOfferPanel.h"

namespace pc {
class ComponentRegistry;
}

namespace Pebblecove::GameLogic::UI {

// Offers the passage to the next island once the boat has been paid for.
class GoNextLevelPanel : public TravelOfferPanel {
 public:
  static void Register(pc::ComponentRegistry& registry);

 protected:
  PanelType OfferType() const override { return PanelType::GoNextLevelPanel; }
};

}  // namespace Pebblecove::GameLogic::UI
