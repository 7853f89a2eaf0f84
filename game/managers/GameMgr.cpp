/*
 * Brings in the game scene at boot and lends its own object to delayed calls, so that they run as
 * engine routines.
 */
#include "game/managers/GameMgr.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/managers/AudioCtr.h"

namespace Mgr {

namespace {
constexpr int kGameSceneIndex = 1;
}

void GameMgr::OnCreated() {
  pc::World& world = GetWorld();
  if (!instance_) {
    instance_ = pc::Ref<GameMgr>(this);
  } else {
    world.MarkSurvivesSceneLoads(GetTransform().Root().Object());
  }
  // Started from the boot scene alone: bring in the game scene beside it.
  if (world.SceneCount() == 1) world.LoadScene(kGameSceneIndex, true);
  camMoveSpeed = 1.0f;
}

void GameMgr::DelayExeIEnumerator(float timer, std::function<void()> action) {
  // The action is moved into the routine because the caller's copy may be gone when the timer
  // ends; an empty one is let through and does nothing.
  GetWorld().StartRoutine(*this, timer, [action = std::move(action)] {
    if (action) action();
  });
}

void GameMgr::Register(pc::ComponentRegistry& r) {
  r.Register<GameMgr>("GameMgr").Field("audioCtr", &GameMgr::audioCtr);
}

}  // namespace Mgr
