#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/UIRect.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"
#include "support/AreaWorld.h"

namespace pctest {

// An area world with the game's two canvas roots, "UIRoot" over "UIRootJoystick" (with its
// joystick), so that the real panel templates open through the panel manager and are pressed
// through the real pointer path.
class PanelWorldTest : public AreaWorldTest {
 protected:
  void MakeCanvases() {
    const nlohmann::json canvas = {
        {"type", "Canvas"}, {"referenceResolution", {1080, 1920}}, {"matchWidthOrHeight", 0.5}};
    nlohmann::json top = canvas;
    top["sortOrder"] = 1;
    uiRoot_ =
        Build("UIRootFixture", {{"name", "UIRoot"}, {"tag", "UIRoot"}, {"components", {top}}});
    joystickRoot_ =
        Build("UIRootJoystickFixture",
              {{"name", "UIRootJoystick"},
               {"tag", "UIRootJoystick"},
               {"components", {canvas}},
               {"children",
                {{{"name", "Joystick"},
                  {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                  {"components", {{{"type", "Joystick"}}}}}}}});
    // Copies are named "...(Clone)"; the panels are found under the roots' own names.
    uiRoot_->SetName("UIRoot");
    joystickRoot_->SetName("UIRootJoystick");
  }

  // A level manager over the given island templates (each root gets a LevelBase), with the
  // "Levels" object it builds them under; nothing is built yet.
  Mgr::LevelsMgr& MakeIslands(const std::vector<nlohmann::json>& islands) {
    nlohmann::json paths = nlohmann::json::array();
    for (size_t i = 0; i < islands.size(); ++i) {
      nlohmann::json island = islands[i];
      island["components"].push_back({{"type", "LevelBase"}});
      const std::string path = "Islands/Island" + std::to_string(i);
      content_.AddTemplateJson(path, std::move(island));
      paths.push_back(path);
    }
    world_->CreateObject("Levels");
    pc::SceneObject* managers = Build(
        "LevelsMgrFixture",
        {{"name", "LevelManager"}, {"components", {{{"type", "LevelsMgr"}, {"levelsGo", paths}}}}});
    return *managers->GetComponent<Mgr::LevelsMgr>();
  }
  // An island with a hidden "WinEffect" and the given children before it.
  static nlohmann::json IslandJson(nlohmann::json children = nlohmann::json::array()) {
    children.push_back({{"name", "WinEffect"}, {"active", false}});
    return {{"name", "Island"}, {"components", nlohmann::json::array()}, {"children", children}};
  }
  pc::SceneObject* WinEffect() const {
    Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance();
    pc::SceneObject* root = levels != nullptr ? levels->currentLevelGo.Get() : nullptr;
    pc::Transform* effect = root != nullptr ? root->GetTransform().Find("WinEffect") : nullptr;
    return effect != nullptr ? &effect->Object() : nullptr;
  }

  template <class P>
  P* Open(PanelType kind, const Msg::MsgArgs& args = Msg::MsgArgs()) {
    Mgr::UIMgr::Instance().OpenPanel(kind, args);
    return dynamic_cast<P*>(Mgr::UIMgr::Instance().Panel(kind));
  }
  bool Shown(PanelType kind) const {
    const auto* panel = Mgr::UIMgr::Instance().Panel(kind);
    return panel != nullptr && panel->Object().ActiveInHierarchy();
  }

  // Presses and releases a pointer on the middle of the element at `path`, as a finger would,
  // and runs the frame that delivers it.
  void Tap(const std::string& path) {
    pc::SceneObject* element = world_->FindByPath(path);
    ASSERT_NE(element, nullptr) << path;
    auto* rect = element->GetComponent<pc::UIRect>();
    ASSERT_NE(rect, nullptr) << path;
    TapAt(rect->ScreenRectangle().Center());
  }
  void TapAt(pc::Vec2 screen) {
    pc::InputState& input = pc::InputState::Of(*world_);
    input.Push(pc::InputEvent::PointerDown(screen));
    input.Push(pc::InputEvent::PointerUp(screen));
    Frames(1);
  }

  pc::SceneObject* uiRoot_ = nullptr;
  pc::SceneObject* joystickRoot_ = nullptr;
};

}  // namespace pctest
