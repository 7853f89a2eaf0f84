#pragma once

#include "engine/core/Component.h"
#include "game/messaging/MsgArgs.h"

namespace Pebblecove::GameLogic::UI {

// Base of every panel. The panel manager builds a panel once and then shows and hides it,
// calling OnStartPanel after each show and OnEndPanel after each hide.
class PanelBase : public pc::Component {
 public:
  // Set in the template: the panel moves under the joystick canvas when it opens.
  bool isUIRootJoystick = false;

  virtual void OnStartPanel(const Msg::MsgArgs& args);
  virtual void OnEndPanel() {}
};

}  // namespace Pebblecove::GameLogic::UI
