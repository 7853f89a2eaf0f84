#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/managers/SingleBase.h"

namespace Pebblecove::GameLogic::Level {
class LevelBase;
class LevelStageBase;
}  // namespace Pebblecove::GameLogic::Level

namespace Mgr {

// The stages of the current island: stage components on the direct children of its root,
// collected at every build.
class LevelStageMgr : public SingleBase<LevelStageMgr> {
 public:
  std::vector<pc::Ref<Pebblecove::GameLogic::Level::LevelStageBase>> levelStages;
  int currentStageIndex = 0;

  void SetStage(Pebblecove::GameLogic::Level::LevelBase* level);
  void SetCurrentLevelStage(Pebblecove::GameLogic::Level::LevelBase* level);
  void StartNextStage();
  // Finishes the current stage and moves on; after the last one the island is finished.
  void GoNextStage();

 private:
  friend class SingleBase<LevelStageMgr>;
  LevelStageMgr() = default;
  bool HasCurrent() const {
    return currentStageIndex >= 0 && currentStageIndex < static_cast<int>(levelStages.size());
  }
};

}  // namespace Mgr
