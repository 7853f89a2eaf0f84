/*
 * Ends an island: the level in play, if there is one, gets its win effect first, and the win panel
 * then opens with whatever arguments the caller passed in.
 */
#include "game/gameplay/levels/LevelStageBase.h"

#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic::Level {

void Level_Stage_3::OnStartStage() { StartStage(Msg::MsgArgs()); }

void Level_Stage_3::StartStage(const Msg::MsgArgs& winArgs) {
  LevelStageBase::OnStartStage();
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) {
    if (LevelBase* level = levels->GetLevel()) level->OnFinishedLevel();
  }
  Mgr::UIMgr::Instance().OpenPanel(PanelType::PanelWin, winArgs);
}

}  // namespace Pebblecove::GameLogic::Level
