#include "game/common/GameStart.h"

#include "engine/app/Analytics.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/SaveMgr.h"

namespace {
constexpr const char* kFirstEnterKey = "IsFirstEnterGame";
}

void GameStart::OnStarted() {
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) levels->StartLevel();
  // The status panel opens here, through the panel manager, once panels are part of the game.
  if (pc::SaveStore* store = GetWorld().Save()) {
    pc::RecordGameStart(store->Path().parent_path());
  }
}

void GameStart::OnApplicationQuit() {
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) save->SaveData(kFirstEnterKey, true);
}
