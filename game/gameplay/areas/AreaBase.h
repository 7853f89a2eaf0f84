#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/common/GameEnums.h"
#include "game/gameplay/areas/IArea.h"

namespace Pebblecove::GameLogic {

// Base of every trigger zone of an island. The character drives it through IArea; the
// island calls ShowUnLockProcess when it is built; the quit pass turns into OnQuit.
class AreaBase : public pc::Component, public IArea {
 public:
  AreaType areaType = AreaType::Upgrade;
  AreaLockState areaLockState = AreaLockState::Locked;
  pc::Ref<pc::SceneObject> sellMan;
  // The character that touched the area first; never replaced.
  pc::Ref<CharacterCtr> characterCtr;
  pc::Ref<pc::SceneObject> chest;
  // Catches still to be had here; only ponds and grasslands set it.
  int32_t resAmount = 0;

  void OnEnterArea(CharacterCtr* data) override;
  void OnExitArea() override {}
  void OnStayArea(CharacterCtr* /*data*/) override {}
  virtual void UnlockedArea() { areaLockState = AreaLockState::UnLock; }
  // Saves what the area must remember.
  virtual void OnQuit() {}
  // At island start: restores what the area saved.
  virtual void ShowUnLockProcess() {}

 protected:
  void OnApplicationQuit() final { OnQuit(); }
};

}  // namespace Pebblecove::GameLogic
