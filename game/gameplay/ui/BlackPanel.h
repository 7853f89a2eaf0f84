#pragma once

#include "engine/tween/Tween.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class UIGraphic;
}  // namespace pc

namespace Pebblecove::GameLogic::UI {

// The screen cover of a passage: fades to black, moves the game to the next island while
// nothing can be seen, and fades back. It stays open, transparent, after the fade-out, and
// the next departure opens the same cover again.
class BlackPanel : public PanelBase, public Msg::IMsgSender {
 public:
  static constexpr float kFadeSeconds = 2.0f;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override { PanelBase::OnEndPanel(); }

  static void Register(pc::ComponentRegistry& registry);

 private:
  void FadeIn(pc::UIGraphic& cover);
  void Arrived();

  pc::Tween fadeIn_;
  pc::Tween fadeOut_;
};

}  // namespace Pebblecove::GameLogic::UI
