#include "game/gameplay/levels/LevelStageBase.h"

#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/LevelsMgr.h"

namespace Pebblecove::GameLogic::Level {

void Level_Stage_3::OnStartStage() {
  LevelStageBase::OnStartStage();
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) {
    if (LevelBase* level = levels->GetLevel()) level->OnFinishedLevel();
  }
  // The win panel opens here once the panel manager is part of the game.
}

}  // namespace Pebblecove::GameLogic::Level
