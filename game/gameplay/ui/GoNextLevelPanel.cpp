/*
 * Makes the paid passage panel and its two buttons known to the component and click registries.
 */
#include "game/gameplay/ui/GoNextLevelPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/ClickRegistry.h"

namespace Pebblecove::GameLogic::UI {

void GoNextLevelPanel::Register(pc::ComponentRegistry& r) {
  r.Register<GoNextLevelPanel>("GoNextLevelPanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
  pc::ClickRegistry& clicks = pc::ClickRegistry::Of(r);
  // The handlers come from TravelOfferPanel but are registered under this class's name, and
  // OfferType tells them which panel to close.
  clicks.Register<GoNextLevelPanel>("GoNextLevelPanel", "OnClickOkay",
                                    &GoNextLevelPanel::OnClickOkay);
  clicks.Register<GoNextLevelPanel>("GoNextLevelPanel", "OnClickGoNext",
                                    &GoNextLevelPanel::OnClickGoNext);
}

}  // namespace Pebblecove::GameLogic::UI
