/*
 * Turns the frame's pointer events into calls on handlers of the 3D object a pointer went down on.
 * A down event outside the UI becomes an entry in presses_, moves update only the entry's
 * position, and the up event notifies the object and removes the entry. Entries left after the
 * event loop get one drag call each, so a press and release within one frame produces no drag.
 */
#include "engine/ui/ObjectPointerRouter.h"

#include <vector>

#include "engine/input/InputState.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/Camera.h"
#include "engine/ui/UIEventSystem.h"

namespace pc {

namespace {
constexpr float kPickDistance = 1000.0f;
}

SceneObject* ObjectPointerRouter::PickObject(World& world, Vec2 screen) const {
  Camera* camera = Camera::Main(world);
  auto* physics = world.GetSystem<PhysicsSystem>();
  if (camera == nullptr || physics == nullptr) return nullptr;
  const ViewRay ray = camera->ScreenPointToRay(screen);
  RaycastHit hit;
  if (!physics->Raycast(ray.origin, ray.direction, kPickDistance, &hit) ||
      hit.collider == nullptr) {
    return nullptr;
  }
  return &hit.collider->Object();
}

template <class Fn>
void ObjectPointerRouter::ForEachHandler(SceneObject& object, Fn&& fn) {
  // Collected first: a handler may add or remove components.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : object.Components()) {
    if (dynamic_cast<ObjectPointerHandler*>(c.get()) != nullptr) handlers.emplace_back(c.get());
  }
  for (const auto& ref : handlers) {
    Component* c = ref.Get();
    // An earlier handler may have destroyed or disabled this component, hence the second check.
    // The cast needs no null test because only components that passed it were collected.
    if (c != nullptr && c->IsActiveAndEnabled()) fn(*dynamic_cast<ObjectPointerHandler*>(c));
  }
}

void ObjectPointerRouter::OnInput(World& world) {
  const InputState& input = InputState::Of(world);
  const UIEventSystem* ui = world.GetSystem<UIEventSystem>();
  for (const InputEvent& e : input.FrameEvents()) {
    if (e.kind == InputEvent::Kind::PointerDown) {
      // Without a UI event system every press goes on to the 3D pick.
      if (ui != nullptr && ui->Hit(world, e.position) != nullptr) continue;
      SceneObject* object = PickObject(world, e.position);
      if (object == nullptr) continue;
      presses_[e.pointerId] = {object, e.position};
      ForEachHandler(*object, [&](ObjectPointerHandler& h) { h.OnObjectPointerDown(e.position); });
    } else if (e.kind == InputEvent::Kind::PointerMove) {
      auto it = presses_.find(e.pointerId);
      // Several moves in one frame collapse into one drag: x going 10, 14, 20 gives a single call
      // with 20.
      if (it != presses_.end()) it->second.at = e.position;
    } else if (e.kind == InputEvent::Kind::PointerUp) {
      auto it = presses_.find(e.pointerId);
      if (it == presses_.end()) continue;
      if (SceneObject* object = it->second.object.Get()) {
        ForEachHandler(*object, [&](ObjectPointerHandler& h) { h.OnObjectPointerUp(e.position); });
      }
      presses_.erase(it);
    }
  }
  // Drags run every frame the pointer stays down, moved or not.
  for (auto it = presses_.begin(); it != presses_.end();) {
    SceneObject* object = it->second.object.Get();
    // The object was destroyed while held; its entry goes without an up call.
    if (object == nullptr) {
      it = presses_.erase(it);
      continue;
    }
    const Vec2 at = it->second.at;
    ForEachHandler(*object, [&](ObjectPointerHandler& h) { h.OnObjectPointerDrag(at); });
    ++it;
  }
}

}  // namespace pc
