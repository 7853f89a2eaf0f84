/*
 * Feeds hand-made SDL axis events to ControllerStick and checks the direction the game's Joystick
 * reports after a frame. Handle takes the raw axis values, and the Joystick in the same world
 * picks up the tilt when World::Frame runs. The constructor therefore installs the UI and creates
 * the Joystick before any test runs a frame.
 */
#include <gtest/gtest.h>

#include "engine/app/ControllerStick.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiModule.h"

namespace {

// Axis events made by hand: no controller is needed to translate them.
SDL_Event Axis(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

class ControllerStickTest : public testing::Test {
 protected:
  ControllerStickTest() {
    pc::InstallUi(world_);
    world_.CreateObject("Joystick").AddComponent<pc::Joystick>();
  }
  void Frame() { world_.Frame(1.0f / 60.0f); }
  const pc::Joystick& Joystick() { return *pc::Joystick::Find(world_); }

  // Declared before stick_, which is constructed with a reference to it.
  pc::World world_;
  pc::ControllerStick stick_{world_};
};

TEST_F(ControllerStickTest, TiltDrivesTheJoystickInsideTheUnitCircle) {
  stick_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  stick_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed away from the player
  Frame();
  // Both axes at full tilt would give (1, 1), which is 1.41 long. The length is cut to 1 and the
  // diagonal kept, so x and y are each about 0.71. SDL counts the vertical axis downwards, hence
  // the positive y for a negative raw value.
  const pc::Vec2 d = Joystick().Direction();
  EXPECT_NEAR(glm::length(d), 1.0f, 1e-4f);
  EXPECT_NEAR(d.x, d.y, 1e-4f);
  EXPECT_GT(d.y, 0.0f) << "away from the player is forward";

  stick_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTY, 0));
  stick_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, -16384));
  Frame();
  EXPECT_NEAR(Joystick().Direction().x, -0.5f, 1e-3f) << "half a tilt walks at half speed";
}

TEST_F(ControllerStickTest, CentredStickGivesTheJoystickBackToTheKeys) {
  stick_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  Frame();
  stick_.Handle(Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768));  // the other stick changes nothing
  // Read from the stick itself, without a frame in between, so a right-stick event that leaked in
  // would show at once.
  EXPECT_EQ(stick_.Direction(), pc::Vec2(1.0f, 0.0f));
  stick_.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 1500));  // resting noise, inside the dead zone
  pc::InputState::Of(world_).Push(pc::InputEvent::KeyDown("Left"));
  Frame();
  EXPECT_EQ(Joystick().Direction(), pc::Vec2(-1.0f, 0.0f));
}

}  // namespace
