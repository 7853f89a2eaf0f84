#include "game/gameplay/levels/LevelBase.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelStageMgr.h"

namespace Pebblecove::GameLogic::Level {

namespace {
constexpr const char* kFirstIslandName = "Level0";
}

void LevelBase::OnStartLevel() {
  // The guide arrow hangs under the player's "ArrowParent"; activating that object switches
  // it on. It leads the first island's way of goals, and guides freely on every other island.
  if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
    const bool firstIsland = Object().Name() == kFirstIslandName;
    if (firstIsland) characterCtr = player->GetComponent<CharacterCtr>();
    pc::Transform* arrowParent = player->GetTransform().Find("ArrowParent");
    Arrow* arrow = arrowParent != nullptr ? arrowParent->Object().GetComponent<Arrow>() : nullptr;
    if (arrow == nullptr) {
      // Parked on a goal of the island before, the arrow is away from the player.
      if (Mgr::GameMgr* game = Mgr::GameMgr::Instance(); game != nullptr && game->arrow) {
        arrow = dynamic_cast<Arrow*>(game->arrow.Get());
      }
    }
    if (arrow != nullptr) {
      // Off the goal it sat on before the old island, and that goal with it, goes.
      arrow->ComeHome();
      arrow->SetIsland(Object());
      if (firstIsland) {
        arrow->SetGoals(arrowArea);
      } else {
        arrow->GuideFreely(Object());
      }
      arrow->Object().SetActive(true);
      // Before the areas restore: a goal that an area hides again when restored (the net
      // stand, once bought) must not be shown by the arrow afterwards.
      if (firstIsland) arrow->RestoreRevealedGoals();
    } else if (arrowParent != nullptr) {
      pc::Log::Warning(arrowParent->Object().Path() +
                       " has no Arrow component; the island has no guide arrow");
      arrowParent->Object().SetActive(true);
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
