#include "game/gameplay/ui/MainPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UITweens.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic::UI {

void MainPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  finger = Helper::TransformHelper::FindDeepTransform<pc::UIImage>(GetTransform(), "Finger");
  pc::UIRect* rect = finger ? finger->GetComponent<pc::UIRect>() : nullptr;
  if (rect == nullptr) {
    pc::Log::Warning("MainPanel \"" + Object().Path() +
                     "\" has no \"Finger\" image with a rectangle; no hint is shown");
    return;
  }
  // One hint at a time: the loop of an earlier opening stops where it is.
  pc::KillTweensOf(*rect);
  rect->SetAnchoredPosition(kFingerFrom);
  pc::JumpAnchorTo(*rect, kFingerTo, kFingerHop, 1, kFingerSeconds).SetLoops(-1);
}

void MainPanel::OnPointerDown(const pc::PointerEventData& /*data*/) {
  // The hint keeps hopping while hidden; the next opening stops it.
  Mgr::UIMgr::Instance().Close(PanelType::PanelMain);
  pc::TweenSystem::Of(GetWorld()).SetCapacity(kTweenCapacity, kSequenceCapacity);
}

void MainPanel::Register(pc::ComponentRegistry& r) {
  r.Register<MainPanel>("MainPanel").Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
}

}  // namespace Pebblecove::GameLogic::UI
