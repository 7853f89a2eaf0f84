/*
 * Binds the restart button when the panel opens; a press restarts the level, closes this panel and
 * opens the main one.
 */
#include "game/gameplay/ui/LosePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/common/EventTriggerListener.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic::UI {

void LosePanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  // The panel is built once and reopened, so a button that was found keeps its handler. One that
  // was not found is searched for again at the next opening.
  if (btnRestart) return;
  btnRestart =
      Helper::TransformHelper::FindDeepTransform<pc::Transform>(GetTransform(), "ButtonRestart");
  if (!btnRestart) {
    pc::Log::Warning("LosePanel \"" + Object().Path() +
                     "\" has no \"ButtonRestart\"; the level cannot be restarted from it");
    return;
  }
  // The handler is stored with the button, so it holds a Ref and does nothing once the panel is
  // gone.
  pc::Ref<LosePanel> self(this);
  EventTriggerListener::Get(&btnRestart->Object())->onClick = [self](pc::SceneObject* go) {
    if (self) self->OnClick(go);
  };
}

void LosePanel::OnClick(pc::SceneObject* /*go*/) {
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) levels->RestartLevel();
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  ui.Close(PanelType::PanelLose);
  ui.OpenPanel(PanelType::PanelMain);
}

void LosePanel::Register(pc::ComponentRegistry& r) {
  r.Register<LosePanel>("LosePanel").Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
}

}  // namespace Pebblecove::GameLogic::UI
