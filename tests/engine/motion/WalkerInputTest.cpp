/*
 * Checks how WalkerInput picks a direction and filters it. A joystick that implements
 * DirectionSource comes first, and the value from SetDirection is the fallback. RawDirection
 * passes the stick's value on untouched, while Axes applies the dead zone to each axis separately.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/motion/DirectionSource.h"
#include "engine/motion/WalkerInput.h"

namespace {

// Needs both bases: the joystick field accepts any Component, and the direction is read through
// DirectionSource.
class Stick : public pc::Component, public pc::DirectionSource {
 public:
  pc::Vec2 direction{0.0f};
  pc::Vec2 Direction() const override { return direction; }
};

struct AxisCase {
  pc::Vec2 raw;
  float deadZone;
  pc::Vec2 expected;
};

TEST(WalkerInputTest, EachAxisInsideTheDeadZoneReadsZero) {
  // Kept values are not rescaled, so exact comparison works: with a zone of 0.2, 0.9 stays 0.9 and
  // does not become (0.9 - 0.2) / 0.8 = 0.875.
  const AxisCase cases[] = {
      {{0.19f, 0.19f}, 0.2f, {0, 0}},        // moving on screen, yet nothing for the walker
      {{0.2f, -0.2f}, 0.2f, {0.2f, -0.2f}},  // at the threshold: kept
      {{-0.1f, 0.9f}, 0.2f, {0, 0.9f}},
      {{0.5f, 0.3f}, 0.4f, {0.5f, 0}},  // a scene's own threshold
      {{0.01f, -0.01f}, 0.0f, {0.01f, -0.01f}},
  };
  pc::World world;
  Stick& stick = world.CreateObject("Joystick").AddComponent<Stick>();
  auto& input = world.CreateObject("Player").AddComponent<pc::WalkerInput>();
  input.joystick = &stick;
  for (const AxisCase& c : cases) {
    stick.direction = c.raw;
    input.deadZone = c.deadZone;
    EXPECT_EQ(input.RawDirection(), c.raw);
    EXPECT_EQ(input.Axes(), c.expected) << c.raw.x << ", " << c.raw.y << " / " << c.deadZone;
  }
}

TEST(WalkerInputTest, WithoutAJoystickTheDirectionFromCodeSteersAndJumpIsNeverPressed) {
  pc::World world;
  auto& input = world.CreateObject("Player").AddComponent<pc::WalkerInput>();
  EXPECT_FALSE(input.JumpPressed());
  input.SetDirection({0.7f, 0.1f});
  // The dead zone filters directions set by code too: 0.1 drops to 0 and 0.7 passes.
  EXPECT_EQ(input.Axes(), pc::Vec2(0.7f, 0.0f));
  input.SetJumpTest([] { return true; });
  EXPECT_TRUE(input.JumpPressed());
}

TEST(WalkerInputTest, AJoystickThatGivesNoDirectionWarnsOnceAndFallsBack) {
  pc::World world;
  auto& notAStick = world.CreateObject("Panel").AddComponent<pc::Component>();
  auto& input = world.CreateObject("Player").AddComponent<pc::WalkerInput>();
  input.joystick = &notAStick;
  input.SetDirection({0, 1});
  pc::LogCapture log;
  // The capture is already open for the first read, and the second read must not add another line.
  EXPECT_EQ(input.Axes(), pc::Vec2(0, 1));
  EXPECT_EQ(input.Axes(), pc::Vec2(0, 1));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text,
            "WalkerInput on \"Player\": joystick on \"Panel\" gives no direction; using the "
            "direction set by code");
}

TEST(WalkerInputTest, AJoystickDestroyedWithItsObjectLeavesTheCodeDirection) {
  pc::World world;
  pc::SceneObject& pad = world.CreateObject("Joystick");
  Stick& stick = pad.AddComponent<Stick>();
  stick.direction = {1, 0};
  auto& input = world.CreateObject("Player").AddComponent<pc::WalkerInput>();
  input.joystick = &stick;
  EXPECT_EQ(input.Axes(), pc::Vec2(1, 0));
  world.Destroy(pad);
  world.Frame(1.0f / 60.0f);
  // No direction was set by code, so the fallback is zero; the stick's last (1, 0) must not
  // linger.
  EXPECT_EQ(input.Axes(), pc::Vec2(0, 0));
}

}  // namespace
