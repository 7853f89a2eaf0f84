/*
 * Checks the on-screen joystick as pointers, arrow keys and a script direction drive it. The
 * fixture builds one canvas with a button and another with a joystick area that holds a base and a
 * handle. Tests queue pointer or key events, call Frame so that they take effect, and then read
 * the direction, the holder and the rectangles. Pointer positions are in screen pixels while
 * element sizes are in canvas units, so kPixelsPerUnit converts between them.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiTestScene.h"

namespace {

using pc::Vec2;

// A joystick of radius 100 canvas units on a landscape screen scaled by its height
// (0.5625 pixels per unit, so the radius is 56.25 pixels), and one button in a corner.
class JoystickTest : public testing::Test {
 protected:
  static constexpr float kPixelsPerUnit = 0.5625f;
  static constexpr float kRadiusPixels = 100.0f * kPixelsPerUnit;

  JoystickTest() {
    pc::Screen::Of(world_).SetSize({1920, 1080});
    pc::SceneObject& ui = scene_.MakeCanvas("UIRoot");
    // A match of 1 scales the canvas by the screen's height alone: 1080 pixels at 0.5625 pixels
    // per unit make it 1920 units high.
    ui.GetComponent<pc::Canvas>()->matchWidthOrHeight = 1.0f;
    scene_.MakeElement(ui, "Button", {0, 0}, {200, 200});

    pc::SceneObject& canvas = scene_.MakeCanvas("JoystickCanvas", 1);
    canvas.SetTag("UIRootJoystick");
    canvas.GetComponent<pc::Canvas>()->matchWidthOrHeight = 1.0f;
    pc::SceneObject& area = scene_.MakeElement(canvas, "Joystick", {0, 0}, {0, 0}, false);
    // The element has no size of its own; moving its upper anchor to the far corner stretches it
    // over the canvas, so a press anywhere on free space can start a drag.
    area.GetComponent<pc::UIRect>()->anchorMax = Vec2(1.0f);
    pc::SceneObject& base = scene_.MakeElement(area, "Base", {0, 0}, {200, 200});
    // With the pivot in the middle, placing the base at the press point centres it there.
    base.GetComponent<pc::UIRect>()->pivot = Vec2(0.5f);
    pc::SceneObject& handle = scene_.MakeElement(base, "Handle", {0, 0}, {80, 80});
    auto& handleRect = *handle.GetComponent<pc::UIRect>();
    // Anchored and pivoted at the middle of the base, so the handle's offset from the base is the
    // drag itself, with zero at rest.
    handleRect.anchorMin = handleRect.anchorMax = handleRect.pivot = Vec2(0.5f);
    base_ = &base;
    handle_ = &handleRect;
    joystick_ = &area.AddComponent<pc::Joystick>();
  }

  pc::World world_;
  // Built from world_, so it has to stay declared after it.
  pctest::UiTestScene scene_{world_};
  pc::Joystick* joystick_ = nullptr;
  pc::SceneObject* base_ = nullptr;
  pc::UIRect* handle_ = nullptr;
};

TEST_F(JoystickTest, DirectionIsTheHandleOffsetOverTheRadiusInsideTheUnitCircle) {
  struct Case {
    const char* name;
    Vec2 drag;  // pixels from the press point
    Vec2 direction;
  };
  // The last drag is 5 radii long (3 across, 4 up). Clamping shortens it to length 1 and keeps its
  // direction, which gives (0.6, 0.8).
  const Case cases[] = {
      {"dead centre", {0, 0}, {0, 0}},
      {"half the radius up", {0, kRadiusPixels * 0.5f}, {0, 0.5f}},
      {"half the radius left", {-kRadiusPixels * 0.5f, 0}, {-0.5f, 0}},
      {"beyond the radius, clamped", {kRadiusPixels * 3, kRadiusPixels * 4}, {0.6f, 0.8f}},
  };
  // Well clear of the button, which covers only 200 * 0.5625 = 112.5 pixels from its corner.
  const Vec2 press{1200, 500};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_.Press(press, 0);
    scene_.Move(press + c.drag, 0);
    scene_.Frame();
    EXPECT_TRUE(joystick_->IsHeld());
    EXPECT_NEAR(joystick_->Direction().x, c.direction.x, 1e-4f);
    EXPECT_NEAR(joystick_->Direction().y, c.direction.y, 1e-4f);
    // The base sits where the pointer went down; the handle stays on the rim at most.
    EXPECT_TRUE(base_->ActiveSelf());
    const Vec2 handleCentre = handle_->ScreenRectangle().Center();
    EXPECT_NEAR(handleCentre.x, press.x + c.direction.x * kRadiusPixels, 1e-3f);
    EXPECT_NEAR(handleCentre.y, press.y + c.direction.y * kRadiusPixels, 1e-3f);
    scene_.Release(press + c.drag, 0);
    scene_.Frame();
    EXPECT_FALSE(joystick_->IsHeld());
    EXPECT_EQ(joystick_->Direction(), Vec2(0.0f));
    EXPECT_FALSE(base_->ActiveSelf());
  }
}

TEST_F(JoystickTest, APointerOnAUiElementLeavesTheJoystickAlone) {
  scene_.Press({50, 50}, 0);
  // The pointer went down on the button and has now slid off it onto free space. What counts is
  // where it was pressed, so it still must not take the joystick.
  scene_.Move({400, 50}, 0);
  scene_.Frame();
  EXPECT_FALSE(joystick_->IsHeld());
  EXPECT_EQ(joystick_->Direction(), Vec2(0.0f));
  // A second finger on empty space takes it; the first one moving changes nothing.
  scene_.Press({1000, 500}, 1);
  scene_.Move({1000, 500 + kRadiusPixels}, 1);
  scene_.Move({900, 50}, 0);
  scene_.Frame();
  // The holder is reported by pointer id, so the first finger's later move cannot steer.
  EXPECT_EQ(joystick_->HeldBy(), 1);
  EXPECT_NEAR(joystick_->Direction().y, 1.0f, 1e-4f);
}

TEST_F(JoystickTest, ArrowKeysDriveItWhileNoPointerHoldsIt) {
  auto& input = scene_.Input();
  input.Push(pc::InputEvent::KeyDown("Up"));
  scene_.Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0, 1));
  input.Push(pc::InputEvent::KeyDown("Right"));
  scene_.Frame();
  // Two keys would add up to (1, 1); the result is brought back to length 1, so diagonals are no
  // faster than straight directions.
  EXPECT_NEAR(joystick_->Direction().x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(joystick_->Direction().y, std::sqrt(0.5f), 1e-5f);
  // Left and right together cancel; a held pointer wins over the keys.
  input.Push(pc::InputEvent::KeyDown("Left"));
  scene_.Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0, 1));
  scene_.Press({1200, 500}, 0);
  scene_.Move({1200, 500 - kRadiusPixels}, 0);
  scene_.Frame();
  EXPECT_NEAR(joystick_->Direction().y, -1.0f, 1e-4f);
  // The keys were down all through the drag. They are let go together with the pointer, otherwise
  // the direction would fall back to theirs instead of to zero.
  for (const char* key : {"Up", "Right", "Left"}) input.Push(pc::InputEvent::KeyUp(key));
  scene_.Release({1200, 500 - kRadiusPixels}, 0);
  scene_.Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0.0f));
}

TEST_F(JoystickTest, AScriptDirectionHoldsUntilReplacedAndIsClamped) {
  // The vector has length 5 and is clamped to length 1 like a drag.
  joystick_->SetScriptDirection({3, 4});
  scene_.Frame();
  EXPECT_NEAR(joystick_->Direction().x, 0.6f, 1e-5f);
  EXPECT_NEAR(joystick_->Direction().y, 0.8f, 1e-5f);
  // A zero script direction hands control back, so the arrow key is heard again.
  joystick_->SetScriptDirection({0, 0});
  scene_.Input().Push(pc::InputEvent::KeyDown("Down"));
  scene_.Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0, -1));
}

TEST_F(JoystickTest, HidingTheJoystickMidDragLetsGoOfIt) {
  scene_.Press({1200, 500}, 0);
  scene_.Move({1200, 600}, 0);
  scene_.Frame();
  // The parent of the joystick area is its canvas, so this hides the joystick through an ancestor
  // and not directly.
  joystick_->Object().GetTransform().Parent()->Object().SetActive(false);
  // No frame runs in between: the hold and the direction must be cleared during SetActive itself.
  // Find must also pass over a joystick that is hidden.
  EXPECT_FALSE(joystick_->IsHeld());
  EXPECT_EQ(joystick_->Direction(), Vec2(0.0f));
  EXPECT_EQ(pc::Joystick::Find(world_), nullptr);
}

}  // namespace
