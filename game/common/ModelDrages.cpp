/*
 * Drags an object by turning pointer pixels into world points at the object's depth from the main
 * camera. Pointer down stores the first point; each drag then moves the object by the difference
 * from the previous one, so a down must come first.
 */
#include "game/common/ModelDrages.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/scene/Camera.h"

pc::Vec3 ModelDrages::MyScreenPointToWorldPoint(pc::Vec3 ScreenPoint, const pc::Transform& target) {
  pc::World& world = target.Object().GetWorld();
  const pc::Camera* camera = pc::Camera::Main(world);
  if (camera == nullptr) return target.Position();
  const pc::Transform& view = camera->GetTransform();
  const pc::Vec3 toTarget = target.Position() - view.Position();
  // Depth runs along the view direction; an object behind the camera is treated as depth 0.
  const float depth = std::max(0.0f, glm::dot(toTarget, view.Forward()));
  const pc::Vec2 size = pc::Screen::Of(world).Size();
  return camera->ViewportToWorld({ScreenPoint.x / size.x, ScreenPoint.y / size.y, depth});
}

void ModelDrages::OnObjectPointerDown(pc::Vec2 screen) {
  startPos = MyScreenPointToWorldPoint(pc::Vec3(screen, 0.0f), GetTransform());
}

void ModelDrages::OnObjectPointerDrag(pc::Vec2 screen) {
  endPos = MyScreenPointToWorldPoint(pc::Vec3(screen, 0.0f), GetTransform());
  offset = endPos - startPos;
  GetTransform().SetPosition(GetTransform().Position() + offset);
  // The next drag measures from here; otherwise earlier movement would be added again.
  startPos = endPos;
}
