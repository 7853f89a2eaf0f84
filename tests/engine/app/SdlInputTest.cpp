/*
 * Checks how SdlInput translates SDL events into the engine's own: key names, pointer events in
 * screen pixels, touches with small ids, and stick tilt for the Joystick. A test passes hand-made
 * events to Handle, runs one frame, then reads what InputState recorded for it. Screen size and
 * pixels per point enter the position results, so they are set before the events are handled.
 */
#include <gtest/gtest.h>

#include "engine/app/SdlInput.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiModule.h"

namespace {

using Kind = pc::InputEvent::Kind;

// SDL events made by hand: no window or device is needed to translate them.
class SdlInputTest : public testing::Test {
 protected:
  SdlInputTest() {
    pc::InstallUi(world_);
    // The position tests compute from this size, 200 pixels wide and 400 high.
    pc::Screen::Of(world_).SetSize({200.0f, 400.0f});
  }

  // Runs one frame and returns the input state's own list by reference, so a test should read it
  // before running another frame.
  const std::vector<pc::InputEvent>& Frame() {
    world_.Frame(1.0f / 60.0f);
    return pc::InputState::Of(world_).FrameEvents();
  }
  static SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
  }
  // SDL_Event is a union, and motion and button events keep their coordinates in different
  // members, so the one that matches the type has to be filled.
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                         Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return e;
  }
  // SDL gives touch positions as fractions of the window, from 0 to 1, where the mouse uses window
  // coordinates.
  static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event Axis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
  }

  pc::World world_;
  // Constructed with world_, so it has to be declared after it.
  pc::SdlInput input_{world_};
};

TEST_F(SdlInputTest, KeysArriveByNameAndRepeatsAreDropped) {
  input_.Handle(Key(SDL_KEYDOWN, SDLK_a));
  input_.Handle(Key(SDL_KEYDOWN, SDLK_a, 1));
  input_.Handle(Key(SDL_KEYDOWN, SDLK_LEFT));
  Frame();
  const pc::InputState& state = pc::InputState::Of(world_);
  EXPECT_TRUE(state.GetKeyDown("A"));
  EXPECT_TRUE(state.GetKey("Left"));
  // Three events went in and two came out: the repeated A was dropped.
  EXPECT_EQ(state.FrameEvents().size(), 2u);
  input_.Handle(Key(SDL_KEYUP, SDLK_a));
  Frame();
  EXPECT_TRUE(state.GetKeyUp("A"));
  EXPECT_TRUE(state.GetKey("Left"));
}

TEST_F(SdlInputTest, MouseBecomesThePointerInScreenPixelsFromTheBottom) {
  input_.SetPixelsPerPoint({2.0f, 2.0f});  // a high-DPI window of 100 x 200 points
  input_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  input_.Handle(Mouse(SDL_MOUSEMOTION, 30, 20));
  input_.Handle(Mouse(SDL_MOUSEBUTTONUP, 30, 20, SDL_BUTTON_RIGHT));
  input_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 30, 20, 7));  // a side button the game has no use for
  const auto& events = Frame();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::PointerDown);
  // Point (10, 20) at 2 pixels per point is pixel (20, 40) from the top. Counted from the bottom
  // of a 400-pixel screen, y is 400 - 40 = 360.
  EXPECT_EQ(events[0].position, pc::Vec2(20.0f, 360.0f));
  EXPECT_EQ(events[0].pointerId, pc::kMousePointerId);
  EXPECT_EQ(events[1].kind, Kind::PointerMove);
  EXPECT_EQ(events[1].position, pc::Vec2(60.0f, 360.0f));
  EXPECT_EQ(events[2].kind, Kind::PointerUp);
  // SDL numbers the right button 3, while the engine's number for it is 1.
  EXPECT_EQ(events[2].button, 1);
}

TEST_F(SdlInputTest, TouchesGetSmallIdsAndTheirMouseEchoIsIgnored) {
  input_.Handle(Finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f));
  // SDL can repeat a touch as a mouse event marked with this device id. Passing it on would turn
  // one touch into two pointers, so six events in give five out.
  input_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  input_.Handle(Finger(SDL_FINGERDOWN, 9002, 0.1f, 0.9f));
  input_.Handle(Finger(SDL_FINGERUP, 7001, 0.5f, 0.25f));
  input_.Handle(Finger(SDL_FINGERDOWN, 4003, 0.2f, 0.2f));  // takes the freed id
  input_.Handle(Finger(SDL_FINGERMOTION, 9002, 0.15f, 0.9f));
  const auto& events = Frame();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].pointerId, 0);
  // x is 0.5 * 200 = 100; y is 0.25 * 400 = 100 from the top, so 300 from the bottom.
  EXPECT_EQ(events[0].position, pc::Vec2(100.0f, 300.0f));
  EXPECT_EQ(events[1].pointerId, 1);
  EXPECT_EQ(events[2].kind, Kind::PointerUp);
  EXPECT_EQ(events[2].pointerId, 0);
  // SDL's finger 4003 reuses id 0, which the lifted finger 7001 gave back, while finger 9002 keeps
  // id 1 for as long as it is down.
  EXPECT_EQ(events[3].pointerId, 0);
  EXPECT_EQ(events[4].kind, Kind::PointerMove);
  EXPECT_EQ(events[4].pointerId, 1);
}

TEST_F(SdlInputTest, LeftStickDrivesTheJoystickUntilItIsCentred) {
  pc::SceneObject& holder = world_.CreateObject("Joystick");
  holder.AddComponent<pc::Joystick>();
  const pc::Joystick* joystick = pc::Joystick::Find(world_);
  ASSERT_NE(joystick, nullptr);

  input_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  input_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed away from the player
  Frame();
  // Full tilt on both axes is shortened from about 1.41 to 1, and the negative raw y comes out as
  // positive, which is forward.
  EXPECT_NEAR(glm::length(joystick->Direction()), 1.0f, 1e-4f);
  EXPECT_NEAR(joystick->Direction().x, joystick->Direction().y, 1e-4f);
  EXPECT_GT(joystick->Direction().y, 0.0f);

  input_.Handle(Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));  // the camera stick changes nothing
  // 1000 of 32767 is about 3 percent of the full tilt and counts as no tilt at all. Both axes have
  // to be at rest before the key can steer.
  input_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 1000));
  input_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTY, 0));
  // Resting stick noise is centred; the arrow keys take over again.
  input_.Handle(Key(SDL_KEYDOWN, SDLK_RIGHT));
  Frame();
  EXPECT_EQ(joystick->Direction(), pc::Vec2(1.0f, 0.0f));
}

}  // namespace
