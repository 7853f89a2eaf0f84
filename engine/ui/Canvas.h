#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

// The root of a screen-space UI tree. Its rectangle is the whole screen; everything under it
// is laid out in canvas units, which the scaler maps to pixels so that a layout made for the
// reference resolution fits any screen.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  // 0 scales with the screen's width, 1 with its height; values between blend the two
  // (on a log scale, so a half-way canvas neither grows nor shrinks on average).
  float matchWidthOrHeight = 0.0f;
  // Higher draws on top and takes pointers first.
  int sortOrder = 0;

  // Screen pixels per canvas unit for the world's current screen size.
  float ScaleFactor() const;
  static float ScaleFactorFor(Vec2 screenSize, Vec2 reference, float matchWidthOrHeight);

  // A canvas with no canvas above it; nested canvases lay out as plain rectangles.
  bool IsRoot() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace pc
