#include "game/GameComponents.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/Audio.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiModule.h"
#include "game/common/GameStart.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/gameplay/levels/LevelStageBase.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelStageMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgDispatcher.h"

namespace Pebblecove {

namespace {

void RegisterEngineComponents(pc::ComponentRegistry& r) {
  r.Register<pc::AudioSource>("AudioSource")
      .Field("clip", &pc::AudioSource::clip)
      .Field("length", &pc::AudioSource::length)
      .Field("volume", &pc::AudioSource::volume)
      .Field("loop", &pc::AudioSource::loop);
  pc::RegisterRenderComponents(r);
  pc::RegisterAnimationComponents(r);
  pc::RegisterUiComponents(r);
  pc::RegisterPhysicsComponents(r);
}

void RegisterManagers(pc::ComponentRegistry& r) {
  r.Register<Mgr::GameMgr>("GameMgr").Field("audioCtr", &Mgr::GameMgr::audioCtr);
  r.Register<Mgr::SaveMgr>("SaveMgr");
  r.Register<Mgr::LevelsMgr>("LevelsMgr")
      .Field("startLevel", &Mgr::LevelsMgr::startLevel)
      .Field("levelsGo", &Mgr::LevelsMgr::levelsGo);
  r.Register<Mgr::AudioCtr>("AudioCtr")
      .Field("audioSources", &Mgr::AudioCtr::audioSources)
      .Field("audioClips", &Mgr::AudioCtr::audioClips);
  r.Register<GameStart>("GameStart");
}

void RegisterLevels(pc::ComponentRegistry& r) {
  using namespace Pebblecove::GameLogic::Level;
  r.Register<LevelBase>("LevelBase").Field("arrowArea", &LevelBase::arrowArea);
  r.Register<Level_Stage_1>("Level_Stage_1");
  r.Register<Level_Stage_2>("Level_Stage_2");
  r.Register<Level_Stage_3>("Level_Stage_3");
}

}  // namespace

void RegisterGameComponents(pc::ComponentRegistry& registry) {
  RegisterEngineComponents(registry);
  RegisterManagers(registry);
  RegisterLevels(registry);
}

void InstallGame(pc::World& world) {
  pc::InstallUi(world);
  world.AddSystem<pc::AudioSystem>(std::make_unique<pc::SilentAudioBackend>());
  pc::InstallTweens(world);
  pc::InstallAnimation(world);
  pc::InstallPhysics(world);
  Mgr::ResourceMgr::Instance().Attach(world);
}

void ShutdownGame() {
  Msg::MsgDispatcher::Reset();
  Mgr::ResourceMgr::ResetInstance();
  Mgr::LevelStageMgr::ResetInstance();
}

void DumpGameState(pc::World& /*world*/, nlohmann::json& state) {
  nlohmann::json level = nlohmann::json::object();
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) {
    level["index"] = levels->currentLevelIndex;
    pc::SceneObject* root = levels->currentLevelGo.Get();
    level["root"] = root != nullptr ? nlohmann::json(root->Name()) : nlohmann::json(nullptr);
  }
  state["level"] = level;
}

pc::GameHooks MakeGameHooks() {
  return {.registerComponents = RegisterGameComponents,
          .install = InstallGame,
          .dumpState = DumpGameState,
          .shutdown = ShutdownGame};
}

}  // namespace Pebblecove
