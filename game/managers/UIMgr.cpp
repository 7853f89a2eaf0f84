/*
 * Keeps one table of template paths by panel kind and one of the panels already built. The
 * constructor runs Init, so the paths are ready before any open, while Attach must come before the
 * first open if the panel is to get a parent. OpenPanel asks Panel first and turns to the path
 * table, Root and ResourceMgr only on a miss. Either way OnStartPanel receives the arguments, and
 * Close answers it with OnEndPanel.
 */
#include "game/managers/UIMgr.h"

#include "engine/core/World.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/ResourceMgr.h"

namespace Mgr {

pc::Transform* UIMgr::Root() {
  // The flag is set only once a world is attached, so an earlier call doesn't use up the search;
  // after that, a missing root stays null.
  if (!rootLookedUp_ && world_ != nullptr) {
    rootLookedUp_ = true;
    pc::SceneObject* root = world_->FindWithTag("UIRoot");
    UIRoot = root != nullptr ? &root->GetTransform() : nullptr;
  }
  return UIRoot.Get();
}

void UIMgr::Init() {
  dictionaryPanel.clear();
  dictionaryPanel[PanelType::PanelLose] = "Prefabs/UI/LosePanel";
  dictionaryPanel[PanelType::PanelWin] = "Prefabs/UI/WinPanel";
  dictionaryPanel[PanelType::PanelMain] = "Prefabs/UI/MainPanel";
  dictionaryPanel[PanelType::CharacterDataPanel] = "Prefabs/UI/CharacterDataPanel";
  dictionaryPanel[PanelType::UpgradePanel] = "Prefabs/UI/UpgradePanel";
  dictionaryPanel[PanelType::GoNextLevelPanel] = "Prefabs/UI/GoNextLevelPanel";
  dictionaryPanel[PanelType::UnlockAreaPanel] = "Prefabs/UI/UnlockAreaPanel";
  dictionaryPanel[PanelType::BlackPanel] = "Prefabs/UI/BlackPanel";
  dictionaryPanel[PanelType::FreePanel] = "Prefabs/UI/FreePanel";
  dictionaryPanel[PanelType::TitlePanel] = "Prefabs/UI/TitlePanel";
  dictionaryPanel[PanelType::PauseButtonPanel] = "Prefabs/UI/PauseButtonPanel";
  dictionaryPanel[PanelType::PausePanel] = "Prefabs/UI/PausePanel";
  dictionaryPanel[PanelType::SettingsPanel] = "Prefabs/UI/SettingsPanel";
  dictionaryPanel[PanelType::ConfirmPanel] = "Prefabs/UI/ConfirmPanel";
}

UIMgr::PanelBase* UIMgr::Panel(PanelType panelType) const {
  // Uses find because operator[] would add an empty entry for a panel that was merely asked about.
  auto it = activePanel.find(panelType);
  return it != activePanel.end() ? it->second.Get() : nullptr;
}

void UIMgr::OpenPanel(PanelType panelType, const Msg::MsgArgs& args) {
  if (PanelBase* panel = Panel(panelType)) {
    panel->Object().SetActive(true);
    panel->OnStartPanel(args);
    return;
  }
  auto path = dictionaryPanel.find(panelType);
  if (path == dictionaryPanel.end()) return;
  pc::SceneObject* built = ResourceMgr::Instance().CreateSceneObject(path->second, Root(), false);
  if (built == nullptr) return;
  auto* panel = built->GetComponent<PanelBase>();
  if (panel == nullptr) return;
  panel->OnStartPanel(args);
  activePanel[panelType] = panel;
}

void UIMgr::Close(PanelType panelType) {
  PanelBase* panel = Panel(panelType);
  if (panel == nullptr) return;
  // The object is already inactive when OnEndPanel runs.
  panel->Object().SetActive(false);
  panel->OnEndPanel();
}

}  // namespace Mgr
