/*
 * Makes the free offer panel and its two buttons known to the component and click registries.
 */
#include "game/gameplay/ui/FreePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/ClickRegistry.h"

namespace Pebblecove::GameLogic::UI {

void FreePanel::Register(pc::ComponentRegistry& r) {
  r.Register<FreePanel>("FreePanel").Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
  pc::ClickRegistry& clicks = pc::ClickRegistry::Of(r);
  // Both handlers are inherited from TravelOfferPanel; OfferType makes them close this panel.
  clicks.Register<FreePanel>("FreePanel", "OnClickOkay", &FreePanel::OnClickOkay);
  clicks.Register<FreePanel>("FreePanel", "OnClickGoNext", &FreePanel::OnClickGoNext);
}

}  // namespace Pebblecove::GameLogic::UI
