#pragma once

#include <vector>

#include "engine/ui/UIRect.h"

namespace pc {

class UIGraphic;
class World;

// A graphic with the placement of its object, for one frame's drawing or hit tests.
struct PlacedGraphic {
  UIGraphic* graphic = nullptr;
  UIPlacement placement;
};

enum class CanvasWalk {
  Drawing,         // every live graphic
  PointerTargets,  // graphics that take pointers; the joystick's parts never do
};

// Live graphics of every active root canvas, bottom first: canvases in sortOrder (equal
// orders in the order they became live), inside a canvas parents before children and earlier
// siblings before later ones. Rectangles are placed top-down on the way, once each.
std::vector<PlacedGraphic> WalkCanvases(World& world, CanvasWalk mode);

}  // namespace pc
