#include "game/common/GameStart.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/app/Analytics.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/LevelStageMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/managers/Settings.h"
#include "game/managers/UIMgr.h"

namespace {
constexpr const char* kFirstEnterKey = "IsFirstEnterGame";
constexpr const char* kLevelIndexKey = "CurrentLevelIndex";
// The scene that holds the journey: islands, player, panels. The boot scene (the game
// manager, the sound) stays as it is over a start over.
constexpr int kGameSceneIndex = 1;

bool IsOpen(PanelType type) {
  auto* panel = Mgr::UIMgr::Instance().Panel(type);
  return panel != nullptr && panel->Object().ActiveInHierarchy();
}
}  // namespace

bool GameStart::IsSettingKey(std::string_view key) {
  for (const Mgr::Settings::Kind kind : Mgr::Settings::kKinds) {
    if (key == Mgr::Settings::KeyOf(kind)) return true;
  }
  return false;
}

bool GameStart::SaveInProgress(Mgr::SaveMgr& save) {
  return save.LoadDataOr<bool>(kFirstEnterKey, false) ||
         save.LoadDataOr<int>(kLevelIndexKey, 0) > 0;
}

void GameStart::OnCreated() { instance_ = pc::Ref<GameStart>(this); }

void GameStart::OnStarted() {
  pc::World& world = GetWorld();
  // After a start over the old scene is gone by now: what the managers kept of it goes too,
  // before the new island registers its areas and stages.
  const bool startedOver = std::exchange(startedOver_, false);
  if (startedOver) {
    Mgr::AreaMgr::ResetInstance();
    Mgr::LevelStageMgr::ResetInstance();
    Mgr::UIMgr::ResetInstance();
    Mgr::UIMgr::Instance().Attach(world);
  }
  // Before anything is heard or shown: the music, the effects and the buzz follow them.
  Mgr::Settings::Instance().Load();
  // Read before the island is built: nothing of this run is in the save yet.
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) journeyInProgress_ = SaveInProgress(*save);
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) levels->StartLevel();
  // The game start sits before the player in the scene, so the panel listens before the
  // character and its carriers start and report their restored amounts.
  Mgr::UIMgr::Instance().OpenPanel(PanelType::CharacterDataPanel);
  if (world.Menus()) {
    pc::Ref<GameStart> self(this);
    world.SetPauseHandler([self](pc::PauseAsk ask) {
      if (self) self->AnswerPause(ask);
    });
    if (world.TitleAtStart() && !startedOver) {
      // The island stands still behind the title; its sound may play on.
      onTitle_ = true;
      world.SetPlayPaused(true, /*hushed=*/false);
      Mgr::UIMgr::Instance().OpenPanel(PanelType::TitlePanel);
    } else {
      Mgr::UIMgr::Instance().OpenPanel(PanelType::PauseButtonPanel);
    }
  }
  if (pc::SaveStore* store = world.Save()) {
    pc::RecordGameStart(store->Path().parent_path());
  }
}

void GameStart::OnDestroyed() {
  pc::World& world = GetWorld();
  if (world.Menus()) {
    world.SetPauseHandler({});
    world.SetPlayPaused(false);
  }
}

void GameStart::BeginJourney() {
  if (!onTitle_) return;
  onTitle_ = false;
  journeyInProgress_ = true;
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  ui.Close(PanelType::ConfirmPanel);
  ui.Close(PanelType::SettingsPanel);
  ui.Close(PanelType::TitlePanel);
  ui.OpenPanel(PanelType::PauseButtonPanel);
  GetWorld().SetPlayPaused(false);
}

void GameStart::Pause() {
  if (onTitle_ || paused_ || !GetWorld().Menus()) return;
  paused_ = true;
  GetWorld().SetPlayPaused(true);
  Mgr::UIMgr::Instance().OpenPanel(PanelType::PausePanel);
}

void GameStart::Resume() {
  if (!paused_) return;
  paused_ = false;
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  ui.Close(PanelType::ConfirmPanel);
  ui.Close(PanelType::SettingsPanel);
  ui.Close(PanelType::PausePanel);
  GetWorld().SetPlayPaused(false);
}

void GameStart::StartOver() {
  pc::World& world = GetWorld();
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) {
    if (pc::SaveStore* store = world.Save()) {
      for (const pc::SaveEntry& entry : store->Entries()) {
        if (!IsSettingKey(entry.key)) save->DeleteKey(entry.key);
      }
    }
  }
  // The old scene goes at the end of this frame, before the checkpoint that lands the
  // emptied save, so none of its components writes its journey back.
  startedOver_ = true;
  onTitle_ = false;
  paused_ = false;
  world.SetPlayPaused(false);
  world.ReloadScene(kGameSceneIndex);
  world.RequestCheckpoint();
}

bool GameStart::CloseTopMenu() {
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  for (PanelType type : {PanelType::ConfirmPanel, PanelType::SettingsPanel}) {
    if (IsOpen(type)) {
      ui.Close(type);
      return true;
    }
  }
  return false;
}

void GameStart::AnswerPause(pc::PauseAsk ask) {
  const bool key = ask == pc::PauseAsk::Key;
  if (onTitle_) {
    // The title waits already; Escape only backs out of what is open over it.
    if (key) CloseTopMenu();
    return;
  }
  if (paused_) {
    // Focus coming and going leaves the pause panel up until Resume.
    if (key && !CloseTopMenu()) Resume();
    return;
  }
  Pause();
}

void GameStart::OnApplicationQuit() {
  // Closed before the game was shown, or on the title before a journey began: the next run
  // is still the first one.
  if (!HasStarted() || onTitle_) return;
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) save->SaveData(kFirstEnterKey, true);
}
