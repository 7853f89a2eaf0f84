#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiTestScene.h"

namespace {

using pc::Vec2;
using Events = std::vector<std::string>;

// Portrait screen, one pixel per canvas unit. Two canvases: "Back" (sort 0) with a panel
// holding two overlapping buttons, and "Front" (sort 5) with a small popup over the panel.
class UIEventSystemTest : public testing::Test {
 protected:
  UIEventSystemTest() {
    pc::SceneObject& front = scene_.MakeCanvas("Front", 5);
    pc::SceneObject& back = scene_.MakeCanvas("Back", 0);
    panel_ = &scene_.MakeElement(back, "Panel", {0, 0}, {1080, 1000});
    first_ = &scene_.MakeElement(*panel_, "First", {100, 100}, {300, 200});
    second_ = &scene_.MakeElement(*panel_, "Second", {300, 100}, {300, 200});
    popup_ = &scene_.MakeElement(front, "Popup", {500, 250}, {200, 200});
    for (pc::SceneObject* o : {panel_, first_, second_, popup_})
      o->AddComponent<pctest::PointerLog>(&events_);
  }

  pc::SceneObject* HitAt(Vec2 p) { return world_.GetSystem<pc::UIEventSystem>()->Hit(world_, p); }

  pc::World world_;
  pctest::UiTestScene scene_{world_};
  Events events_;
  pc::SceneObject* panel_ = nullptr;
  pc::SceneObject* first_ = nullptr;
  pc::SceneObject* second_ = nullptr;
  pc::SceneObject* popup_ = nullptr;
};

TEST_F(UIEventSystemTest, TheTopmostElementTakesThePointer) {
  struct Case {
    Vec2 at;
    const char* expected;
  };
  const Case cases[] = {
      {{150, 150}, "First"},   // only the first button
      {{350, 150}, "Second"},  // both buttons: the later sibling is on top
      {{550, 280}, "Popup"},   // over the second button, on a canvas of higher sort order
      {{50, 50}, "Panel"},     // the panel behind the buttons
      {{50, 1500}, nullptr},   // nothing: the joystick's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected != nullptr ? c.expected : "nothing");
    pc::SceneObject* hit = HitAt(c.at);
    if (c.expected == nullptr) {
      EXPECT_EQ(hit, nullptr);
    } else {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->Name(), c.expected);
    }
  }
}

TEST_F(UIEventSystemTest, ElementsThatDoNotTakePointersAreSeenThrough) {
  second_->GetComponent<pc::UIImage>()->raycastTarget = false;
  EXPECT_EQ(HitAt({350, 150}), first_);
  first_->SetActive(false);
  EXPECT_EQ(HitAt({350, 150}), panel_);
  panel_->GetComponent<pc::UIImage>()->SetEnabled(false);
  EXPECT_EQ(HitAt({350, 150}), nullptr);
  popup_->GetComponent<pc::UIImage>()->SetEnabled(false);
  EXPECT_EQ(HitAt({550, 280}), nullptr);
}

TEST_F(UIEventSystemTest, PressAndReleaseOnOneElementClicksAndSelectsIt) {
  scene_.Tap({150, 150});
  // Selected from this frame on, so the frame ends with its first update.
  EXPECT_EQ(events_, (Events{"First.enter", "Panel.enter", "First.down", "First.select", "First.up",
                             "First.click", "First.updateSelected"}));
  events_.clear();
  scene_.Frame();
  scene_.Frame();
  EXPECT_EQ(events_, (Events{"First.updateSelected", "First.updateSelected"}));
}

TEST_F(UIEventSystemTest, ReleasingOverAnotherElementIsNoClick) {
  scene_.Press({150, 150});
  scene_.Frame();
  scene_.Move({450, 150});
  scene_.Release({450, 150});
  events_.clear();
  scene_.Frame();
  // The element that went down hears the release; neither is clicked.
  EXPECT_EQ(events_, (Events{"First.exit", "Second.enter", "First.up", "First.updateSelected"}));
}

TEST_F(UIEventSystemTest, TheMouseEntersAndLeavesElementsAsItMoves) {
  scene_.Move({150, 150});
  scene_.Frame();
  EXPECT_EQ(events_, (Events{"First.enter", "Panel.enter"}));
  events_.clear();
  scene_.Move({50, 50});    // still on the panel, off the button
  scene_.Move({550, 280});  // onto the popup of the other canvas
  scene_.Move({50, 1500});  // off everything
  scene_.Frame();
  EXPECT_EQ(events_, (Events{"First.exit", "Panel.exit", "Popup.enter", "Popup.exit"}));
}

TEST_F(UIEventSystemTest, ALiftedFingerLeavesTheElement) {
  scene_.Tap({550, 280}, 3);
  EXPECT_EQ(events_, (Events{"Popup.enter", "Popup.down", "Popup.select", "Popup.up", "Popup.click",
                             "Popup.exit", "Popup.updateSelected"}));
}

TEST_F(UIEventSystemTest, EventsBubbleToTheNearestObjectThatTakesThem) {
  // A label on the first button hears nothing itself; a panel that only takes down-presses.
  pc::SceneObject& label = scene_.MakeElement(*first_, "Label", {10, 10}, {50, 50}, false);
  label.AddComponent<pc::UIText>();
  first_->GetComponent<pctest::PointerLog>()->SetEnabled(false);
  panel_->GetComponent<pctest::PointerLog>()->SetEnabled(false);
  panel_->AddComponent<pctest::PointerLog>(&events_, pc::kPointerDownEvent);
  scene_.Tap({120, 120});
  EXPECT_EQ(events_, (Events{"Panel.down"}));
}

TEST_F(UIEventSystemTest, PressingAnotherElementMovesTheSelection) {
  scene_.Tap({150, 150});
  events_.clear();
  scene_.Tap({550, 280});
  EXPECT_EQ(events_,
            (Events{"First.exit", "Panel.exit", "Popup.enter", "Popup.down", "First.deselect",
                    "Popup.select", "Popup.up", "Popup.click", "Popup.updateSelected"}));
  events_.clear();
  // A press on nothing clears it.
  scene_.Tap({50, 1500});
  EXPECT_EQ(events_, (Events{"Popup.exit", "Popup.deselect"}));
}

TEST_F(UIEventSystemTest, AHandlerThatClosesItsPanelStopsTheRestOfTheClick) {
  struct Closer : pc::Component, pc::PointerHandler {
    uint32_t HandledPointerEvents() const override { return pc::kPointerDownEvent; }
    void OnPointerDown(const pc::PointerEventData&) override {
      Object().Parent()->SetActive(false);
    }
  };
  first_->AddComponent<Closer>();
  scene_.Tap({150, 150});
  // The log beside the closer ran first; after the panel closed nothing more reaches it.
  EXPECT_EQ(events_, (Events{"First.enter", "Panel.enter", "First.down"}));
  EXPECT_EQ(world_.GetSystem<pc::UIEventSystem>()->Selected(), nullptr);
}

}  // namespace

namespace {

TEST(UIEventSystemInstall, ACanvasLiveBeforeTheUiWasInstalledStillTakesPointers) {
  pc::World world;
  pc::SceneObject& canvas = world.CreateObject("UIRoot");
  canvas.AddComponent<pc::Canvas>();
  pc::SceneObject& button = world.CreateObject("Button", &canvas);
  auto& rect = button.AddComponent<pc::UIRect>();
  rect.anchorMin = rect.anchorMax = rect.pivot = pc::Vec2(0.0f);
  button.AddComponent<pc::UIImage>();
  pctest::UiTestScene scene(world);
  EXPECT_EQ(world.GetSystem<pc::UIEventSystem>()->Hit(world, {50, 50}), &button);
}

}  // namespace
