#pragma once

#include <map>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace pc {

class SceneObject;

// A component that wants pointer presses and drags on its own 3D object (found through its
// collider, by a ray from the main camera) derives from this too.
class ObjectPointerHandler {
 public:
  virtual ~ObjectPointerHandler() = default;
  // The pointer went down over the object; `screen` in pixels, origin bottom-left.
  virtual void OnObjectPointerDown(Vec2 screen) { (void)screen; }
  // Every frame while that pointer stays down, after the press.
  virtual void OnObjectPointerDrag(Vec2 screen) { (void)screen; }
  virtual void OnObjectPointerUp(Vec2 screen) { (void)screen; }
};

// Routes the frame's pointer events to handlers on 3D objects: a press casts a ray from the
// main camera and the nearest collider's object takes the pointer until it is released.
// Presses on UI elements stay with the UI.
class ObjectPointerRouter : public EngineSystem {
 public:
  void OnInput(World& world) override;

 private:
  struct Press {
    Ref<SceneObject> object;
    Vec2 at{0.0f};
  };
  SceneObject* PickObject(World& world, Vec2 screen) const;
  template <class Fn>
  static void ForEachHandler(SceneObject& object, Fn&& fn);

  std::map<int, Press> presses_;  // by pointer id
};

}  // namespace pc
