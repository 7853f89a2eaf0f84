#include "game/gameplay/ui/BlackPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UITweens.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic::UI {

void BlackPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  auto* cover = GetComponent<pc::UIGraphic>();
  if (cover == nullptr) {
    // Without a cover the trip still has to happen: the island changes at once.
    pc::Log::Warning("BlackPanel \"" + Object().Path() +
                     "\" has no image to fade; the island changes without a fade");
    Arrived();
    return;
  }
  // Going dark again while the last fade-out runs: that fade gives way and the new one
  // starts from the alpha it reached.
  fadeOut_.Kill();
  // A second departure while the screen is still going dark is the same passage: one
  // island further, not two.
  if (fadeIn_.IsActive()) return;
  FadeIn(*cover);
}

void BlackPanel::FadeIn(pc::UIGraphic& cover) {
  pc::Ref<BlackPanel> self(this);
  fadeIn_ = pc::FadeTo(cover, 1.0f, kFadeSeconds).SetEase(pc::Ease::Linear).OnComplete([self] {
    if (self) self->Arrived();
  });
}

void BlackPanel::Arrived() {
  Msg::MsgDispatcher::SendLogicMsg(this, Msg::MsgRegisterName::GoNextIsland);
  if (auto* cover = GetComponent<pc::UIGraphic>()) {
    fadeOut_ = pc::FadeTo(*cover, 0.0f, kFadeSeconds).SetEase(pc::Ease::Linear);
  }
}

void BlackPanel::Register(pc::ComponentRegistry& r) {
  r.Register<BlackPanel>("BlackPanel").Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
}

}  // namespace Pebblecove::GameLogic::UI
