#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/PointerHandler.h"

namespace pc {

class InputState;
class Joystick;
class UIGraphic;

// Routes the frame's pointer events to UI elements, right after the input state has taken
// them in. The element under a pointer is the topmost graphic that takes pointers
// (raycastTarget, active and enabled): root canvases in sortOrder, and inside a canvas later
// siblings and children over earlier ones. A pointer that goes down on no element drives
// the on-screen joystick until it goes up. Arrow keys reach the joystick here too.
class UIEventSystem : public EngineSystem {
 public:
  void OnInput(World& world) override;

  // The topmost element under a screen point, or nullptr.
  SceneObject* Hit(World& world, Vec2 screenPixels) const;
  // Every graphic that takes pointers, bottom first.
  std::vector<UIGraphic*> PointerTargets(World& world) const;

  SceneObject* Selected() const { return selected_.Get(); }
  void SetSelected(SceneObject* object, const PointerEventData& data);

 private:
  struct PointerState {
    Vec2 position{0.0f};
    Vec2 pressPosition{0.0f};
    int button = 0;
    bool down = false;
    bool onJoystick = false;
    Ref<SceneObject> hovered;
    Ref<SceneObject> pressed;
    Ref<SceneObject> clickTarget;
    Ref<Joystick> joystick;
  };

  void Handle(World& world, const InputEvent& event);
  void PointerDown(World& world, PointerState& state, PointerEventData& data);
  void PointerUp(World& world, PointerState& state, PointerEventData& data);
  void UpdateHover(PointerState& state, SceneObject* hit, const PointerEventData& data);
  PointerEventData MakeData(const PointerState& state, const InputEvent& event) const;
  static SceneObject* SelectTarget(SceneObject* hit);

  std::map<int, PointerState> pointers_;
  Ref<SceneObject> selected_;
};

}  // namespace pc
