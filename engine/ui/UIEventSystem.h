#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIRect.h"

namespace pc {

class Canvas;
class Joystick;

// Routes the frame's pointer events to UI elements, right after the input state has taken
// them in. The element under a pointer is the topmost graphic that takes pointers
// (raycastTarget, active and enabled): root canvases in sortOrder, and inside a canvas later
// siblings and children over earlier ones. A pointer that goes down on no element drives
// the on-screen joystick until it goes up. Arrow keys reach the joystick here too.
// Canvases and joysticks sign in with it when they become live (InstallUi signs in those
// that were live before it).
class UIEventSystem : public EngineSystem {
 public:
  void OnInput(World& world) override;

  // The topmost element under a screen point, or nullptr.
  SceneObject* Hit(World& world, Vec2 screenPixels) const;

  SceneObject* Selected() const { return selected_.Get(); }
  void SetSelected(SceneObject* object, const PointerEventData& data);

  // Canvases and joysticks say when they are live, so that no frame has to search the scene for
  // them.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddJoystick(Joystick& joystick);
  void RemoveJoystick(Joystick& joystick);
  // Canvases that signed in (some may have been turned off since), and live joysticks, in
  // the order they became live.
  std::vector<Canvas*> Canvases() const;
  std::vector<Joystick*> Joysticks() const;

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
  // In the order they became live: canvases of one sort order stack in that order.
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<Joystick>> joysticks_;
  Ref<SceneObject> selected_;
};

}  // namespace pc
