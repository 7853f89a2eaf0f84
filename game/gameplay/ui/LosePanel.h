#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class SceneObject;
}  // namespace pc

namespace Pebblecove::GameLogic::UI {

// The level is lost: its "ButtonRestart" builds the same level again and shows the main
// panel.
class LosePanel : public PanelBase, public Msg::IMsgSender {
 public:
  // Found and bound on the first opening only.
  pc::Ref<pc::Transform> btnRestart;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override {}

  static void Register(pc::ComponentRegistry& registry);

 private:
  void OnClick(pc::SceneObject* go);
};

}  // namespace Pebblecove::GameLogic::UI
