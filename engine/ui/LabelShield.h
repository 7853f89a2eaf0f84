#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace pc {

class Camera;
class World;

// Keeps world labels (TextLabel3D) from drawing over what it marks. On a UI object (one with a
// UIRect) it guards that rectangle on the screen: the counters, the caption, a panel's bar. On
// any other object it guards the screen box of `size` about `center` (local to the object): the
// character, so that the price of the area it stands in does not hide it.
//
// A label whose screen rectangle comes within `fadeBand` (a share of the screen's height) of
// the guarded rectangle fades, down to `minAlpha` where the two overlap.
class LabelShield : public Component {
 public:
  float minAlpha = 0.0f;
  float fadeBand = 0.04f;
  Vec3 size{1.0f};
  Vec3 center{0.0f};
};

// A guarded rectangle of one frame.
struct ShieldRect {
  ScreenRect rect;
  float minAlpha = 0.0f;
  float band = 0.0f;  // screen pixels
};

// Every live shield's rectangle on the screen, seen through `camera`. A world shield behind the
// camera guards nothing.
std::vector<ShieldRect> CollectLabelShields(World& world, const Camera& camera, Vec2 screenSize);
// How much of a label with that screen rectangle shows, 0..1: the least any shield allows.
float LabelFade(const ScreenRect& label, const std::vector<ShieldRect>& shields);
// The screen rectangle of a label that faces the camera: centred on `position`, `halfSize`
// world units along the camera's right and up axes.
ScreenRect LabelScreenRect(const Camera& camera, Vec3 position, Vec2 halfSize);

}  // namespace pc
