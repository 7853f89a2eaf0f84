// The panel manager and the panel base on a small world with both canvas roots: building on
// first open, reuse, closing, and panels that move under the joystick canvas.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/UIMgr.h"
#include "support/GameWorld.h"

namespace {

using Mgr::UIMgr;
using Pebblecove::GameLogic::UI::CharacterDataPanel;
using Pebblecove::GameLogic::UI::PanelBase;

// Counts its starts and ends, and notes whether it was shown when each ran.
class ProbePanel : public PanelBase {
 public:
  // One entry for each call, so the length counts the calls and the values tell whether the panel
  // was active at that moment.
  std::vector<bool> shownAtStart;
  std::vector<bool> shownAtEnd;

  void OnStartPanel(const Msg::MsgArgs& args) override {
    PanelBase::OnStartPanel(args);
    shownAtStart.push_back(Object().ActiveSelf());
  }
  void OnEndPanel() override {
    PanelBase::OnEndPanel();
    shownAtEnd.push_back(Object().ActiveSelf());
  }
};

class UIMgrTest : public pctest::GameWorldTest {
 protected:
  // The type must be registered under the name that the template JSON uses, before any template
  // with it is built. The field is declared in PanelBase but is set on the probe through this
  // registration.
  UIMgrTest() {
    registry_.Register<ProbePanel>("ProbePanel")
        .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
  }

  void SetUp() override {
    MakeWorld();
    uiRoot_ =
        Build("UIRootFixture",
              {{"name", "UIRoot"}, {"tag", "UIRoot"}, {"components", {{{"type", "Canvas"}}}}});
    joystickRoot_ = Build("JoystickRootFixture", {{"name", "UIRootJoystick"},
                                                  {"tag", "UIRootJoystick"},
                                                  {"components", {{{"type", "Canvas"}}}}});
    // Copies are named "...(Clone)"; the panels are found by the roots' own names.
    uiRoot_->SetName("UIRoot");
    joystickRoot_->SetName("UIRootJoystick");
    Frames(1);
  }

  // A probe panel at a panel kind's path, placed off-centre, scaled and turned.
  void AddProbeTemplate(const std::string& path, bool underJoystick) {
    // Every value differs from the neutral one, so a joystick panel that ends up centred, unscaled
    // and unturned must have been reset. With neutral values the checks would pass without any
    // reset.
    content_.AddTemplateJson(
        path, {{"name", "ProbePanel"},
               {"rect", {{"anchoredPosition", {40, 50}}, {"sizeDelta", {200, 100}}}},
               {"transform", {{"scale", {2, 2, 2}}, {"rotation", {0, 0, 30}}}},
               {"components", {{{"type", "ProbePanel"}, {"isUIRootJoystick", underJoystick}}}}});
  }
  // Gives null both when the kind has no panel yet and when its panel is of another type.
  ProbePanel* Probe(PanelType kind) {
    return dynamic_cast<ProbePanel*>(UIMgr::Instance().Panel(kind));
  }
  // Counts direct children by exact name, which reveals a duplicate copy that a lookup by path
  // could hide.
  int ChildrenNamed(const pc::SceneObject& parent, const std::string& name) const {
    int n = 0;
    for (const auto& child : parent.Children()) n += child->Name() == name ? 1 : 0;
    return n;
  }

  pc::SceneObject* uiRoot_ = nullptr;
  pc::SceneObject* joystickRoot_ = nullptr;
};

TEST_F(UIMgrTest, FirstOpenBuildsTheStatusPanelUnderTheCanvasRootAndTheSecondReusesIt) {
  UIMgr& ui = UIMgr::Instance();
  EXPECT_EQ(ui.Panel(PanelType::CharacterDataPanel), nullptr);
  ui.OpenPanel(PanelType::CharacterDataPanel);
  auto* panel = dynamic_cast<CharacterDataPanel*>(ui.Panel(PanelType::CharacterDataPanel));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(&panel->Object(), world_->FindByPath("UIRoot/CharacterDataPanel(Clone)"));
  EXPECT_TRUE(panel->Object().ActiveSelf());
  EXPECT_EQ(panel->levelName->Text(), "ISLAND 1");  // its start ran

  // The wrong text can only disappear if the panel's start runs again, which tells a real restart
  // from merely showing the panel.
  panel->levelName->SetText("stale");
  ui.OpenPanel(PanelType::CharacterDataPanel);
  EXPECT_EQ(ui.Panel(PanelType::CharacterDataPanel), panel);
  EXPECT_EQ(ChildrenNamed(*uiRoot_, "CharacterDataPanel(Clone)"), 1);
  EXPECT_EQ(panel->levelName->Text(), "ISLAND 1");  // and ran again
}

TEST_F(UIMgrTest, CloseHidesAndEndsEveryTimeAndOpenShowsBeforeStarting) {
  AddProbeTemplate("Prefabs/UI/UpgradePanel", false);
  UIMgr& ui = UIMgr::Instance();
  // Closing must not build the panel just to hide it, hence the checks for no panel and no
  // children under the root.
  ui.Close(PanelType::UpgradePanel);  // never opened: nothing happens
  EXPECT_EQ(Probe(PanelType::UpgradePanel), nullptr);
  EXPECT_EQ(uiRoot_->Children().size(), 0u);

  ui.OpenPanel(PanelType::UpgradePanel);
  ProbePanel* panel = Probe(PanelType::UpgradePanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Object().Parent(), uiRoot_);
  ui.Close(PanelType::UpgradePanel);
  // The second close finds the panel already hidden and still runs its end, so a panel's
  // OnEndPanel has to bear being called twice in a row.
  ui.Close(PanelType::UpgradePanel);
  EXPECT_FALSE(panel->Object().ActiveSelf());
  EXPECT_EQ(panel->shownAtEnd, (std::vector<bool>{false, false}));  // hidden first, then ended
  EXPECT_EQ(Probe(PanelType::UpgradePanel), panel);                 // kept

  ui.OpenPanel(PanelType::UpgradePanel);
  ui.OpenPanel(PanelType::UpgradePanel);  // opening a shown panel starts it again
  // Three entries: one from the first opening further up, one from reopening after the closes, and
  // one from opening while already shown.
  EXPECT_EQ(panel->shownAtStart, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(ChildrenNamed(*uiRoot_, "ProbePanel(Clone)"), 1);
}

TEST_F(UIMgrTest, JoystickPanelIsCentredUnscaledAndUnturnedUnderTheJoystickCanvasOnEveryOpen) {
  AddProbeTemplate("Prefabs/UI/FreePanel", true);
  UIMgr& ui = UIMgr::Instance();
  // The first pass checks the reset against the template's own offset, scale and turn. The second
  // checks it against the changes made at the end of the first, so placing the panel only when it
  // is built would fail there.
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    ui.OpenPanel(PanelType::FreePanel);
    ProbePanel* panel = Probe(PanelType::FreePanel);
    ASSERT_NE(panel, nullptr);
    pc::Transform& t = panel->GetTransform();
    EXPECT_EQ(panel->Object().Parent(), joystickRoot_);
    EXPECT_EQ(panel->GetComponent<pc::UIRect>()->AnchoredPosition(), pc::Vec2(0.0f));
    EXPECT_EQ(t.LocalScale(), pc::Vec3(1.0f));
    EXPECT_NEAR(glm::length(t.LocalEulerAngles()), 0.0f, 1e-4f);

    // Moved about while shown; the next open puts it back.
    ui.Close(PanelType::FreePanel);
    // Put under the other canvas root, so the next open has to restore the parent as well as the
    // position, scale and rotation.
    t.SetParent(&uiRoot_->GetTransform(), false);
    panel->GetComponent<pc::UIRect>()->SetAnchoredPosition({-30.0f, 12.0f});
    t.SetLocalScale(pc::Vec3(0.5f));
    t.SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
  }
}

TEST_F(UIMgrTest, KindsWithoutPathOrTemplateBuildNothingAndAMissingTemplateIsTriedAgain) {
  UIMgr& ui = UIMgr::Instance();
  // Points the kind at a path that has no template yet, which keeps the failure apart from that of
  // a kind with no path at all.
  ui.dictionaryPanel[PanelType::PanelLose] = "Prefabs/UI/NotYetMadePanel";
  {
    // The capture sits in its own scope, so it ends before the later one begins and the two cases
    // do not share log lines.
    pc::LogCapture log;
    ui.OpenPanel(PanelType::PanelLose);  // no such template in the content folder
    EXPECT_FALSE(log.Lines().empty());
  }
  EXPECT_EQ(ui.Panel(PanelType::PanelLose), nullptr);
  EXPECT_EQ(uiRoot_->Children().size(), 0u);
  AddProbeTemplate("Prefabs/UI/NotYetMadePanel", false);
  // The earlier failure must not be remembered: once the template exists, the same call builds the
  // panel.
  ui.OpenPanel(PanelType::PanelLose);
  ASSERT_NE(Probe(PanelType::PanelLose), nullptr);

  // The template is added all the same, so the missing path alone explains why nothing is built.
  // Unlike a missing template, this case leaves no line in the log.
  ui.dictionaryPanel.erase(PanelType::BlackPanel);
  AddProbeTemplate("Prefabs/UI/BlackPanel", false);
  pc::LogCapture log;
  ui.OpenPanel(PanelType::BlackPanel);
  EXPECT_EQ(ui.Panel(PanelType::BlackPanel), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
