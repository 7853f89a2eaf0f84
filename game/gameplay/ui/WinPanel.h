#pragma once

#include "engine/core/Ref.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class SceneObject;
class UIButton;
}  // namespace pc

namespace Pebblecove::GameLogic::UI {

// The level is won: its "ButtonNext" builds the next level and shows the main panel.
class WinPanel : public PanelBase, public Msg::IMsgSender {
 public:
  pc::Ref<pc::UIButton> btnNext;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override {}

  static void Register(pc::ComponentRegistry& registry);

 private:
  void OnClickNext(pc::SceneObject* go);
};

}  // namespace Pebblecove::GameLogic::UI
