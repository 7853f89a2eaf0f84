#include "game/gameplay/levels/LevelBase.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/LevelStageMgr.h"

namespace Pebblecove::GameLogic::Level {

namespace {
constexpr const char* kFirstIslandName = "Level0";
}

void LevelBase::OnStartLevel() {
  if (Object().Name() == kFirstIslandName) {
    // The guide arrow leads the way on the first island only. It hangs under the player's
    // "ArrowParent"; activating that object switches the arrow on.
    if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
      characterCtr = player->GetComponent<CharacterCtr>();
      if (pc::Transform* arrowParent = player->GetTransform().Find("ArrowParent")) {
        auto* arrow = arrowParent->Object().GetComponent<Arrow>();
        if (arrow != nullptr) {
          arrow->SetGoals(arrowArea);
        } else {
          pc::Log::Warning(arrowParent->Object().Path() +
                           " has no Arrow component; the first island has no guide arrow");
        }
        arrowParent->Object().SetActive(true);
        // Before the areas restore: a goal that an area hides again when restored (the net
        // stand, once bought) must not be shown by the arrow afterwards.
        if (arrow != nullptr) arrow->RestoreRevealedGoals();
      }
    }
  }
  for (const auto& area : areaBases) {
    if (area) area->ShowUnLockProcess();
  }
}

void LevelBase::OnFinishedLevel() {
  if (auto* effect = Helper::TransformHelper::FindDeepTransform<pc::SceneObject>(GetTransform(),
                                                                                 "WinEffect")) {
    effect->SetActive(true);
  }
}

void LevelBase::SaveWhatWasOpened() {
  for (AreaBase* area : Object().GetComponentsInChildren<AreaBase>()) {
    if (area->SavedWhenLeft()) area->OnQuit();
  }
  for (Chest* chest : Object().GetComponentsInChildren<Chest>()) chest->SaveOpened();
}

void LevelBase::SetLevelTubeEnemy() { Mgr::LevelStageMgr::Instance().SetStage(this); }

void LevelBase::Register(pc::ComponentRegistry& r) {
  r.Register<LevelBase>("LevelBase")
      .Field("arrowArea", &LevelBase::arrowArea)
      .Field("areaBases", &LevelBase::areaBases)
      .Field("islandName", &LevelBase::islandName);
}

}  // namespace Pebblecove::GameLogic::Level
