#include "game/common/GameStart.h"

#include "engine/app/Analytics.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/managers/Settings.h"
#include "game/managers/UIMgr.h"

namespace {
constexpr const char* kFirstEnterKey = "IsFirstEnterGame";
}

void GameStart::OnStarted() {
  // Before anything is heard or shown: the music, the effects and the buzz follow them.
  Mgr::Settings::Instance().Load();
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) levels->StartLevel();
  // The game start sits before the player in the scene, so the panel listens before the
  // character and its carriers start and report their restored amounts.
  Mgr::UIMgr::Instance().OpenPanel(PanelType::CharacterDataPanel);
  if (pc::SaveStore* store = GetWorld().Save()) {
    pc::RecordGameStart(store->Path().parent_path());
  }
}

void GameStart::OnApplicationQuit() {
  // Closed before the game was shown: the next run is still the first one.
  if (!HasStarted()) return;
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) save->SaveData(kFirstEnterKey, true);
}
