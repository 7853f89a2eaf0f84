/*
 * Flattens the UI trees into one list of graphics with their placements. WalkCanvases picks and
 * orders the root canvases, then Collect descends each tree, deriving a child's rectangle from its
 * parent's. Drawing and hit tests share this walk, and the mode decides what is left out.
 */
#include "engine/ui/CanvasWalk.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIGraphic.h"

namespace pc {
namespace {

void Collect(const SceneObject& object, const UIPlacement& placement, CanvasWalk mode,
             std::vector<PlacedGraphic>& out) {
  // Ends the descent, so the whole subtree is skipped. A graphic rejected in the loop below is
  // left out alone, and its children are still visited.
  if (!object.ActiveInHierarchy()) return;
  // The joystick's base and handle are drawn over everything but never catch a pointer.
  if (mode == CanvasWalk::PointerTargets && object.GetComponent<Joystick>() != nullptr) return;
  for (const auto& c : object.Components()) {
    auto* graphic = dynamic_cast<UIGraphic*>(c.get());
    if (graphic == nullptr || !graphic->IsActiveAndEnabled()) continue;
    if (mode == CanvasWalk::PointerTargets && !graphic->raycastTarget) continue;
    out.push_back({graphic, placement});
  }
  for (const auto& child : object.Children()) {
    Collect(*child, UIRect::PlaceIn(*child, placement), mode, out);
  }
}

}  // namespace

std::vector<PlacedGraphic> WalkCanvases(World& world, CanvasWalk mode) {
  std::vector<Canvas*> canvases;
  if (const UIEventSystem* system = world.GetSystem<UIEventSystem>()) {
    canvases = system->Canvases();
  } else {
    canvases = world.FindComponents<Canvas>();
  }
  // Nested canvases are reached through their root, so keeping them here would list their graphics
  // twice.
  std::erase_if(canvases, [](const Canvas* c) { return !c->IsActiveAndEnabled() || !c->IsRoot(); });
  // The sort must be stable, or canvases with equal sortOrder could swap places.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<PlacedGraphic> placed;
  for (Canvas* canvas : canvases) {
    Collect(canvas->Object(), UIRect::Placement(canvas->Object()), mode, placed);
  }
  return placed;
}

}  // namespace pc
