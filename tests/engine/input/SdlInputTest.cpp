/*
 * Checks how SDL events are translated into the engine's own input events. Small helpers build SDL
 * events by hand, and each test passes them to Translate with the window and drawable sizes, so no
 * real window is needed. An event that should not reach the game gives an empty result. Finger ids
 * are remembered between calls, so the finger test depends on the order of its events.
 */
#include <gtest/gtest.h>

#include "engine/input/SdlInput.h"

namespace {

using pc::InputEvent;
using pc::Vec2;

// A high-DPI window: 540 x 960 points, 1080 x 1920 pixels.
const Vec2 kWindow{540, 960};
const Vec2 kDrawable{1080, 1920};

SDL_Event Key(uint32_t type, SDL_Keycode key, uint8_t repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}

// SDL_Event is a union, and motion and button events keep their coordinates in different members,
// so the type decides which to fill. A motion event ignores the button argument.
SDL_Event Mouse(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT, uint32_t which = 0) {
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

// Finger coordinates are fractions of the window from 0 to 1, unlike the mouse's, which are in
// points.
SDL_Event Finger(uint32_t type, int64_t finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(SdlInput, KeysGoByTheNamesTheGameUses) {
  pc::SdlInput sdl;
  const std::pair<SDL_Keycode, const char*> keys[] = {
      {SDLK_a, "A"},       {SDLK_s, "S"},           {SDLK_d, "D"},
      {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},   {SDLK_UP, "Up"},
      {SDLK_DOWN, "Down"}, {SDLK_ESCAPE, "Escape"}, {SDLK_F11, "F11"},
  };
  for (const auto& [code, name] : keys) {
    auto down = sdl.Translate(Key(SDL_KEYDOWN, code), kWindow, kDrawable);
    ASSERT_TRUE(down) << name;
    EXPECT_EQ(down->kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(down->key, name);
  }
  EXPECT_EQ(sdl.Translate(Key(SDL_KEYUP, SDLK_a), kWindow, kDrawable)->kind,
            InputEvent::Kind::KeyUp);
  // A repeat from a held key gives no event at all.
  EXPECT_FALSE(sdl.Translate(Key(SDL_KEYDOWN, SDLK_a, 1), kWindow, kDrawable));
}

TEST(SdlInput, TheMouseIsInDrawablePixelsFromTheBottomLeft) {
  pc::SdlInput sdl;
  auto down = sdl.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 100, 60), kWindow, kDrawable);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, InputEvent::Kind::PointerDown);
  EXPECT_EQ(down->pointerId, pc::kMousePointerId);
  // Points double to pixels, so (100, 60) becomes (200, 120) from the top, and 1920 - 120 = 1800
  // from the bottom.
  EXPECT_EQ(down->position, Vec2(200, 1800));
  EXPECT_EQ(
      sdl.Translate(Mouse(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_RIGHT), kWindow, kDrawable)->button,
      1);
  EXPECT_EQ(sdl.Translate(Mouse(SDL_MOUSEMOTION, 540, 960), kWindow, kDrawable)->position,
            Vec2(1080, 0));
  // SDL's copies of touches are not a second pointer.
  EXPECT_FALSE(sdl.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                             kWindow, kDrawable));
}

TEST(SdlInput, FingersTakeTheSmallestFreeId) {
  pc::SdlInput sdl;
  auto first = sdl.Translate(Finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f), kWindow, kDrawable);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pointerId, 0);
  // Half of 1080 is 540; a quarter of 1920 is 480 from the top, which is 1440 from the bottom.
  EXPECT_EQ(first->position, Vec2(540, 1440));
  EXPECT_EQ(sdl.Translate(Finger(SDL_FINGERDOWN, 9002, 0, 0), kWindow, kDrawable)->pointerId, 1);
  EXPECT_EQ(sdl.Translate(Finger(SDL_FINGERMOTION, 7001, 0, 0), kWindow, kDrawable)->pointerId, 0);
  auto up = sdl.Translate(Finger(SDL_FINGERUP, 7001, 0, 0), kWindow, kDrawable);
  EXPECT_EQ(up->kind, InputEvent::Kind::PointerUp);
  EXPECT_EQ(up->pointerId, 0);
  // Lifting the first finger freed id 0 while the second still holds 1, so a new finger gets 0 and
  // not 2.
  EXPECT_EQ(sdl.Translate(Finger(SDL_FINGERDOWN, 3003, 0, 0), kWindow, kDrawable)->pointerId, 0);
}

}  // namespace
