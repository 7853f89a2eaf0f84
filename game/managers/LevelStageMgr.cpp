/*
 * Collects the stages of the current island and steps through them by index. SetStage has to run
 * first for each new island. StartNextStage starts the stage at the index, while GoNextStage
 * finishes it and advances without starting the one after.
 */
#include "game/managers/LevelStageMgr.h"

#include "game/gameplay/levels/LevelBase.h"
#include "game/gameplay/levels/LevelStageBase.h"
#include "game/managers/LevelsMgr.h"

namespace Mgr {

using Pebblecove::GameLogic::Level::LevelBase;
using Pebblecove::GameLogic::Level::LevelStageBase;

// The list and index are cleared before the null check, so passing no level also drops the
// previous island's stages.
void LevelStageMgr::SetStage(LevelBase* level) {
  levelStages.clear();
  currentStageIndex = 0;
  if (level == nullptr) return;
  pc::Transform& root = level->GetTransform();
  for (int i = 0; i < root.ChildCount(); ++i) {
    // Sibling order under the root becomes stage order; children without a stage component are
    // skipped.
    if (auto* stage = root.GetChild(i)->Object().GetComponent<LevelStageBase>()) {
      levelStages.emplace_back(stage);
    }
  }
}

void LevelStageMgr::SetCurrentLevelStage(LevelBase* /*level*/) { StartNextStage(); }

void LevelStageMgr::StartNextStage() {
  if (!HasCurrent()) return;
  if (auto* stage = levelStages[static_cast<size_t>(currentStageIndex)].Get())
    stage->OnStartStage();
}

void LevelStageMgr::GoNextStage() {
  if (!HasCurrent()) return;
  if (auto* stage = levelStages[static_cast<size_t>(currentStageIndex)].Get()) {
    stage->OnFinishedStage();
  }
  // With three stages, finishing index 2 gives 3, which ends the island. HasCurrent is false from
  // then on, so further calls do nothing until SetStage runs again.
  currentStageIndex += 1;
  if (currentStageIndex >= static_cast<int>(levelStages.size())) {
    if (LevelsMgr* levels = LevelsMgr::Instance()) {
      if (LevelBase* level = levels->GetLevel()) level->OnFinishedLevel();
    }
  }
}

}  // namespace Mgr
