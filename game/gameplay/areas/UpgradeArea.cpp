#include "game/gameplay/areas/UpgradeArea.h"

#include "engine/tween/Tweens.h"
#include "game/common/PanelType.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/managers/SaveMgr.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic {

std::string UpgradeArea::SaveKey() const {
  const pc::SceneObject* root = Object().Parent();
  return root != nullptr ? root->Name() : Object().Name();
}

void UpgradeArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  // Every contact opens it again, so the panel's level texts are fresh.
  Mgr::UIMgr::Instance().OpenPanel(PanelType::UpgradePanel,
                                   Msg::MsgArgs::Of(static_cast<pc::Component*>(data)));
}

void UpgradeArea::OnExitArea() {
  AreaBase::OnExitArea();
  Mgr::UIMgr::Instance().Close(PanelType::UpgradePanel);
}

void UpgradeArea::ShowUnLockProcess() {
  AreaBase::ShowUnLockProcess();
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save != nullptr && save->HasKey(SaveKey())) OnShowArae();
}

void UpgradeArea::OnStarted() {
  AreaBase::OnStarted();
  // An island that shows the stall from the start has opened it as surely as a restore or a
  // reveal does; left Locked it would save false and come back open, its boat popping up.
  areaLockState = AreaLockState::UnLock;
}

void UpgradeArea::OnShowArae() {
  if (pc::SceneObject* root = Object().Parent()) root->SetActive(true);
  if (boat) {
    boat->SetActive(true);
    pc::ScaleTo(boat->GetTransform(), boatScale, kBoatGrowth).SetEase(boatCurve);
  }
  areaLockState = AreaLockState::UnLock;
}

void UpgradeArea::OnQuit() {
  AreaBase::OnQuit();
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) {
    save->SaveData(SaveKey(), areaLockState == AreaLockState::UnLock);
  }
}

void UpgradeArea::Register(pc::ComponentRegistry& r) {
  RegisterArea<UpgradeArea>(r, "UpgradeArea")
      .Field("boat", &UpgradeArea::boat)
      .Field("boatScale", &UpgradeArea::boatScale)
      .Field("boatCurve", &UpgradeArea::boatCurve);
}

}  // namespace Pebblecove::GameLogic
