/*
 * On opening, moves a flagged panel under the object tagged "UIRootJoystick"; without the flag or
 * that object, the panel stays where it is.
 */
#include "game/gameplay/ui/PanelBase.h"

#include "engine/core/World.h"
#include "engine/ui/UIRect.h"

namespace Pebblecove::GameLogic::UI {

void PanelBase::OnStartPanel(const Msg::MsgArgs& /*args*/) {
  if (!isUIRootJoystick) return;
  pc::SceneObject* joystickRoot = GetWorld().FindWithTag("UIRootJoystick");
  if (joystickRoot == nullptr) return;
  pc::Transform& t = GetTransform();
  t.SetParent(&joystickRoot->GetTransform(), false);
  // Reset after the move, because these values are relative to the new parent.
  if (auto* rect = GetComponent<pc::UIRect>()) rect->SetAnchoredPosition({0.0f, 0.0f});
  t.SetLocalScale(pc::Vec3(1.0f));
  t.SetLocalEulerAngles(pc::Vec3(0.0f));
}

}  // namespace Pebblecove::GameLogic::UI
