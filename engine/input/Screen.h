#pragma once

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace pc {

// The surface the game is shown on, in pixels. Pointer positions, canvases and cameras all
// read their size from here. Headless runs use a virtual portrait phone screen; the windowed
// runner sets the window's drawable size.
class Screen : public EngineSystem {
 public:
  static constexpr Vec2 kHeadlessSize{1080.0f, 1920.0f};

  // The world's screen; installs a headless one the first time it is asked for.
  static Screen& Of(World& world);

  Vec2 Size() const { return size_; }
  float Width() const { return size_.x; }
  float Height() const { return size_.y; }
  // Sizes below one pixel are raised to one, so that nothing divides by zero.
  void SetSize(Vec2 size);

  // Pointer positions are screen pixels with the origin at the bottom-left corner and y up,
  // like viewport coordinates. Windows report y down from the top: this converts.
  Vec2 FromTopLeft(Vec2 topLeftPixels) const {
    return {topLeftPixels.x, size_.y - topLeftPixels.y};
  }

 private:
  Vec2 size_ = kHeadlessSize;
};

}  // namespace pc
