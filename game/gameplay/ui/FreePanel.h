#pragma once

#include "game/gameplay/ui/TravelOfferPanel.h"

namespace pc {
class ComponentRegistry;
}

namespace Pebblecove::GameLogic::UI {

// Offers the passage for free to a player who is stuck on the island.
class FreePanel : public TravelOfferPanel {
 public:
  static void Register(pc::ComponentRegistry& registry);

 protected:
  PanelType OfferType() const override { return PanelType::FreePanel; }
};

}  // namespace Pebblecove::GameLogic::UI
