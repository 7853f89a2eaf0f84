/*
 * Wires the button that leads from a won level to the next one. The button is looked up by name on
 * each opening instead of being bound as a field, and its click runs OnClickNext.
 */
#include "game/gameplay/ui/WinPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIButton.h"
#include "game/common/EventTriggerListener.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic::UI {

void WinPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  btnNext = Helper::TransformHelper::FindDeepTransform<pc::UIButton>(GetTransform(), "ButtonNext");
  if (!btnNext) {
    pc::Log::Warning("WinPanel \"" + Object().Path() +
                     "\" has no \"ButtonNext\" button; the level cannot be left from it");
    return;
  }
  // Assigned, not added: opening again keeps a single callback.
  pc::Ref<WinPanel> self(this);
  // The callback belongs to the button's listener and may outlive the panel, so it holds a Ref and
  // tests it before the call instead of capturing a bare this.
  EventTriggerListener::Get(&btnNext->Object())->onClick = [self](pc::SceneObject* go) {
    if (self) self->OnClickNext(go);
  };
}

void WinPanel::OnClickNext(pc::SceneObject* /*go*/) {
  // Without a level manager no level is started, but the panels still change over, so the player
  // is not left on this one.
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) levels->StartNextLevel();
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  ui.Close(PanelType::PanelWin);
  ui.OpenPanel(PanelType::PanelMain);
}

void WinPanel::Register(pc::ComponentRegistry& r) {
  r.Register<WinPanel>("WinPanel").Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
}

}  // namespace Pebblecove::GameLogic::UI
