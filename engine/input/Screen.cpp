/*
 * Finds or installs the world's screen system and keeps its size at least one pixel.
 */
#include "engine/input/Screen.h"

namespace pc {

Screen& Screen::Of(World& world) {
  if (Screen* screen = world.GetSystem<Screen>()) return *screen;
  return world.AddSystem<Screen>();
}

void Screen::SetSize(Vec2 size) { size_ = glm::max(size, Vec2(1.0f)); }

}  // namespace pc
