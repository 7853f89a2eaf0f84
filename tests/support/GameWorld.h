#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "game/GameComponents.h"
#include "game/managers/GameMgr.h"
#include "game/managers/SaveMgr.h"
#include "support/MsgSpy.h"
#include "support/TempDir.h"

namespace pctest {

// A small world with the game's components and systems, the real content folder (props and
// panels), a save file of its own, the save and game managers, and a message spy.
class GameWorldTest : public testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  GameWorldTest() : content_(PEBBLECOVE_CONTENT_DIR, registry_) {
    Pebblecove::RegisterGameComponents(registry_);
  }
  ~GameWorldTest() override {
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  // Opens the save (keys written before this call are seen) and builds the world.
  pc::World& MakeWorld() {
    std::string error;
    save_ = pc::SaveStore::Open(saveDir_.Path(), &error);
    EXPECT_TRUE(save_) << error;
    world_ = std::make_unique<pc::World>(
        pc::WorldSettings{.content = &content_, .save = save_.get()});
    Pebblecove::InstallGame(*world_);
    pc::SceneObject& managers = world_->CreateObject("Managers");
    managers.AddComponent<Mgr::SaveMgr>();
    managers.AddComponent<Mgr::GameMgr>();
    spy_ = &world_->CreateObject("Spy").AddComponent<MsgSpy>();
    return *world_;
  }

  // Writes keys before the world exists (a previous run's save).
  std::unique_ptr<pc::SaveStore> OpenSave() {
    std::string error;
    return pc::SaveStore::Open(saveDir_.Path(), &error);
  }

  // Builds a tree from template JSON under `parent` (or at the root).
  pc::SceneObject* Build(const std::string& name, nlohmann::json json,
                         pc::Transform* parent = nullptr) {
    content_.AddTemplateJson(name, std::move(json));
    auto tmpl = content_.LoadTemplate(name);
    EXPECT_TRUE(tmpl) << name;
    return tmpl ? world_->Instantiate(*tmpl, parent) : nullptr;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_->Frame(kFrame);
  }
  void RunSeconds(double seconds) {
    const double until = world_->Time() + seconds;
    while (world_->Time() + 1e-9 < until) world_->Frame(kFrame);
  }

  TempDir saveDir_;
  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
  std::unique_ptr<pc::SaveStore> save_;
  std::unique_ptr<pc::World> world_;
  MsgSpy* spy_ = nullptr;
};

}  // namespace pctest
