/*
 * Chooses which island to play, builds it from its template under the "Levels" object, and saves
 * its index when the application quits. StartLevel, StartNextLevel and RestartLevel differ only in
 * how they settle currentLevelIndex; all three then hand over to CloneLevel, which replaces the
 * standing island. StartLevel has to run before quitting can write an index.
 */
#include "game/managers/LevelsMgr.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/SaveMgr.h"

namespace Mgr {
namespace {
constexpr const char* kLevelIndexKey = "CurrentLevelIndex";
// With four islands the trip runs 0, 1, 2, 3, 1, 2, 3 and so on.
constexpr int kFirstRevisitedLevel = 1;
}  // namespace

void LevelsMgr::OnCreated() {
  if (!instance_) instance_ = pc::Ref<LevelsMgr>(this);
  LevelsParentGo = pc::Ref<pc::SceneObject>(GetWorld().Find("Levels"));
}

void LevelsMgr::StartLevel() {
  SaveMgr* save = SaveMgr::Instance();
  if (save != nullptr && save->HasKey(kLevelIndexKey)) {
    const int saved = save->LoadDataOr<int>(kLevelIndexKey, startLevel);
    if (IsValidIndex(saved)) {
      startLevel = saved;
    } else {
      // A save from a build with more islands, or a damaged one: start where a new game would.
      const int fallback = IsValidIndex(startLevel) ? startLevel : 0;
      pc::Log::Warning("Saved island index " + std::to_string(saved) + " is not one of the " +
                       std::to_string(levelsGo.size()) + " islands; starting island " +
                       std::to_string(fallback) + " instead");
      startLevel = fallback;
    }
  }
  // Reached with a bad value when nothing was saved and the content's startLevel is out of range.
  // With an empty list 0 is not valid either, and CloneLevel then warns and builds nothing.
  if (!IsValidIndex(startLevel)) startLevel = 0;
  currentLevelIndex = startLevel;
  indexRead_ = true;
  CloneLevel();
}

void LevelsMgr::StartNextLevel() {
  currentLevelIndex += 1;
  if (currentLevelIndex >= static_cast<int>(levelsGo.size())) {
    // With a single island there is no second one to wrap to.
    currentLevelIndex = levelsGo.size() >= 2 ? kFirstRevisitedLevel : 0;
  }
  CloneLevel();
}

void LevelsMgr::RestartLevel() { CloneLevel(); }

void LevelsMgr::OnStart() {
  if (auto* level = GetLevel()) level->OnStartLevel();
}

Pebblecove::GameLogic::Level::LevelBase* LevelsMgr::GetLevel() const {
  pc::SceneObject* root = currentLevelGo.Get();
  return root != nullptr ? root->GetComponent<Pebblecove::GameLogic::Level::LevelBase>() : nullptr;
}

void LevelsMgr::CloneLevel() {
  pc::SceneObject* parent = LevelsParentGo.Get();
  if (parent == nullptr) {
    pc::Log::Warning("LevelsMgr found no \"Levels\" object; no island is built");
    return;
  }
  pc::World& world = GetWorld();
  // The old island must save before its objects are marked for destruction and before
  // currentLevelGo is overwritten, as that reference is how its LevelBase is found. A restart
  // passes through here too.
  if (pc::SceneObject* old = currentLevelGo.Get()) {
    if (auto* level = old->GetComponent<Pebblecove::GameLogic::Level::LevelBase>()) {
      level->SaveWhatWasOpened();
    }
  }
  // Deferred: the old island's components see their destroyed hooks after the new one exists.
  for (const auto& child : parent->Children()) world.Destroy(*child);
  // The old children are already on their way out here, so a missing template leaves "Levels"
  // without an island. Resetting the reference makes GetLevel return null instead of the island
  // being destroyed.
  if (!IsValidIndex(currentLevelIndex) || !levelsGo[static_cast<size_t>(currentLevelIndex)]) {
    pc::Log::Warning("LevelsMgr has no island template " + std::to_string(currentLevelIndex));
    currentLevelGo.Reset();
    return;
  }
  const pc::Template& tmpl = *levelsGo[static_cast<size_t>(currentLevelIndex)].Get();
  pc::SceneObject* root = world.Instantiate(tmpl, &parent->GetTransform());
  if (root == nullptr) return;
  root->SetName("Level" + std::to_string(currentLevelIndex));
  // Set before the start-up calls below, so GetLevel already answers with the new island while
  // they run.
  currentLevelGo = pc::Ref<pc::SceneObject>(root);
  auto* level = root->GetComponent<Pebblecove::GameLogic::Level::LevelBase>();
  if (level == nullptr) {
    pc::Log::Warning("Island template \"" + tmpl.Name() + "\" has no LevelBase on its root");
    return;
  }
  level->SetLevelTubeEnemy();
  level->OnStartLevel();
  AudioCtr::CueIslandTune(currentLevelIndex);
}

void LevelsMgr::OnApplicationQuit() {
  // Closed while the game was still starting: the saved island is still the one to build.
  if (!indexRead_) return;
  if (SaveMgr* save = SaveMgr::Instance()) save->SaveData(kLevelIndexKey, currentLevelIndex);
}

void LevelsMgr::Register(pc::ComponentRegistry& r) {
  r.Register<LevelsMgr>("LevelsMgr")
      .Field("startLevel", &LevelsMgr::startLevel)
      .Field("levelsGo", &LevelsMgr::levelsGo);
}

}  // namespace Mgr
