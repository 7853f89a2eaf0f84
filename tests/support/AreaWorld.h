#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameWorld.h"

namespace pctest {

// Stands a character in an area without physics: Enter/Exit call the area's contact
// operations, and every physics step in between calls OnStayArea, as the character's
// persisting contact would (so the step is the real 0.02 s).
class AreaDriver : public pc::Component {
 public:
  AreaDriver() { UseHooks(pc::kPhysicsStepHook); }

  pc::Ref<Pebblecove::GameLogic::AreaBase> area;
  pc::Ref<Pebblecove::GameLogic::CharacterCtr> character;
  int stays = 0;

  void Enter() {
    inside_ = true;
    area->OnEnterArea(character.Get());
  }
  void Exit() {
    inside_ = false;
    area->OnExitArea();
  }

 protected:
  void OnPhysicsStep() override {
    if (!inside_ || !area || !character) return;
    ++stays;
    area->OnStayArea(character.Get());
  }

 private:
  bool inside_ = false;
};

struct CharacterOptions {
  bool physics = false;   // rigid body and capsule, for real contacts
  bool walker = false;    // with physics: the movement controller and its mover
  bool arrows = false;    // carries "ArrowParent/Arrows"
  bool netActive = true;  // the insect net object is shown
  int backPackCatch = 5;  // fish and insects per backpack-mode catch
};

// A world with a character (pocket, net, backpack, joystick) and areas built from template
// JSON in code.
class AreaWorldTest : public GameWorldTest {
 protected:
  using CharacterCtr = Pebblecove::GameLogic::CharacterCtr;

  CharacterCtr& MakeCharacter(const CharacterOptions& options = {}) {
    nlohmann::json components = nlohmann::json::array();
    if (options.physics) {
      components.push_back(
          {{"type", "RigidBody"}, {"useGravity", false}, {"freezeRotation", true}});
      components.push_back(
          {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}});
      if (options.walker) {
        components.push_back({{"type", "WalkerInput"}});
        components.push_back({{"type", "WalkerMover"}});
        components.push_back({{"type", "Walker"}, {"gravity", 0}});
      }
    }
    components.push_back({{"type", "CharacterCtr"},
                          {"fishPocket", "FishPocket"},
                          {"insectNet", "InsectNet"},
                          {"backPack", "BackPack"}});
    nlohmann::json children = {
        {{"name", "FishPocket"},
         {"transform", {{"position", {0, 1, -0.4}}}},
         {"components", {{{"type", "FishPocket"}}}},
         {"children", {{{"name", "Pos"}, {"transform", {{"position", {0.3, 0.5, 0}}}}}}}},
        {{"name", "InsectNet"},
         {"active", options.netActive},
         {"transform", {{"position", {0.5, 1, 0}}}},
         {"components", {{{"type", "InsectNet"}}}},
         {"children", {{{"name", "Position"}, {"transform", {{"position", {0, 1, 0}}}}}}}},
        {{"name", "BackPack"},
         {"components",
          {{{"type", "BackPack"},
            {"transFish", "BackPack/FishStack"},
            {"transInsect", "BackPack/InsectStack"},
            {"fishCount", options.backPackCatch},
            {"insectCount", options.backPackCatch}}}},
         {"children", {{{"name", "FishStack"}}, {{"name", "InsectStack"}}}}},
    };
    if (options.arrows) {
      children.push_back({{"name", "ArrowParent"}, {"children", {{{"name", "Arrows"}}}}});
    }
    pc::SceneObject* root = Build("CharacterFixture", {{"name", "Player"},
                                                       {"tag", "Player"},
                                                       {"transform", {{"position", {0, 0, -20}}}},
                                                       {"components", components},
                                                       {"children", children}});
    root->SetName("Player");
    character_ = root->GetComponent<CharacterCtr>();
    joystick_ = &world_->CreateObject("Joystick").AddComponent<pc::Joystick>();
    character_->moveJoystick = pc::Ref<pc::Joystick>(joystick_);
    return *character_;
  }

  // Builds an area tree under the name `name` (the save key of ponds and grasslands, the
  // root of a shop).
  pc::SceneObject* MakeArea(const std::string& name, nlohmann::json json) {
    pc::SceneObject* root = Build(name + "Fixture", std::move(json));
    root->SetName(name);
    return root;
  }

  template <class A>
  AreaDriver& Drive(A& area) {
    auto& driver = world_->CreateObject("Driver").AddComponent<AreaDriver>();
    driver.area = pc::Ref<Pebblecove::GameLogic::AreaBase>(&area);
    driver.character = pc::Ref<CharacterCtr>(character_);
    return driver;
  }

  // Root objects named `name`: the flying props live at the root.
  int RootsNamed(const std::string& name) const {
    int n = 0;
    for (const auto& root : world_->Roots()) n += root->Name() == name ? 1 : 0;
    return n;
  }
  // Runs frames for `seconds`, writing down the time whenever the number of root objects
  // named `name` grows.
  std::vector<double> LaunchTimes(const std::string& name, double seconds) {
    std::vector<double> times;
    int seen = RootsNamed(name);
    const double until = world_->Time() + seconds;
    while (world_->Time() + 1e-9 < until) {
      world_->Frame(kFrame);
      for (int now = RootsNamed(name); seen < now; ++seen) times.push_back(world_->Time());
    }
    return times;
  }
  // The largest x scale the fish pocket reaches over `seconds`.
  float PocketPeak(double seconds) {
    float peak = character_->fishPocket->GetTransform().LocalScale().x;
    const double until = world_->Time() + seconds;
    while (world_->Time() + 1e-9 < until) {
      world_->Frame(kFrame);
      peak = std::max(peak, character_->fishPocket->GetTransform().LocalScale().x);
    }
    return peak;
  }
  void SetPocketMode() {
    character_->carryType = CarryType::Creel;
    character_->fishPocket->GetTransform().SetLocalScale(pc::Vec3(1.0f));
  }
  void SetBackpackMode() { character_->carryType = CarryType::NonCreel; }

  static void Send(std::string_view name) { Msg::MsgDispatcher::SendLogicMsg(nullptr, name); }

  CharacterCtr* character_ = nullptr;
  pc::Joystick* joystick_ = nullptr;
};

// "Label" child JSON with a white 3D text.
inline nlohmann::json LabelJson(const std::string& name = "Label") {
  return {{"name", name},
          {"components", {{{"type", "TextLabel3D"}, {"text", "?"}, {"color", {1, 1, 1, 1}}}}}};
}

// A pond: trigger, label, a hidden effect and three water visuals.
inline nlohmann::json PondJson(const std::string& name, int fishCount) {
  return {{"name", name},
          {"tag", "Area"},
          {"components",
           {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
            {{"type", "FishPondArea"},
             {"fishCount", fishCount},
             {"textMesh", "Label"},
             {"effect", "Effect"}}}},
          {"children",
           {LabelJson(),
            {{"name", "Effect"}, {"active", false}},
            {{"name", "Water"},
             {"children", {{{"name", "Surface"}}, {{"name", "Lily1"}}, {{"name", "Lily2"}}}}}}}};
}

// A grassland: trigger, label and two butterflies.
inline nlohmann::json GrasslandJson(const std::string& name, int insectCount) {
  return {{"name", name},
          {"tag", "Area"},
          {"components",
           {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
            {{"type", "GrasslandArea"}, {"insectCount", insectCount}, {"textMesh", "Label"}}}},
          {"children",
           {LabelJson(),
            {{"name", "Butterfly"}, {"children", {{{"name", "Wing1"}}, {{"name", "Wing2"}}}}}}}};
}

// Shown direct children of `object`'s child `holder`; -1 if the holder itself is hidden.
inline int ChildrenShown(const pc::SceneObject& object, std::string_view holder) {
  const pc::Transform* parent = object.GetTransform().Find(holder);
  if (parent == nullptr || !parent->Object().ActiveSelf()) return -1;
  int shown = 0;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    shown += parent->GetChild(i)->Object().ActiveSelf() ? 1 : 0;
  }
  return shown;
}

}  // namespace pctest
