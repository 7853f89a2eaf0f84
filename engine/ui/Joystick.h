#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/motion/DirectionSource.h"
#include "engine/ui/PointerHandler.h"

namespace pc {

class InputState;
class UIRect;
class World;

// The floating on-screen joystick. It sits on a rectangle inside the canvas tagged
// "UIRootJoystick" and takes every pointer that lands on no UI element: its base appears
// where the pointer goes down and the handle follows the pointer, at most `radius` canvas
// units away. The direction is the handle's offset over the radius, so it stays inside the
// unit circle. With no pointer on it, a script or autoplay direction drives it, and failing
// that the arrow keys (a desktop has no touch screen).
//
// Children for drawing: "Base" (shown while a pointer holds the joystick) and "Handle" (under
// the base, or beside it). Their graphics never take pointers.
class Joystick : public Component, public DirectionSource {
 public:
  float radius = 100.0f;

  // The joystick under the object tagged "UIRootJoystick", else any live one; nullptr if none.
  static Joystick* Find(World& world);

  Vec2 Direction() const override;
  bool IsHeld() const { return heldBy_.has_value(); }
  // Held until replaced; (0, 0) gives the keys back.
  void SetScriptDirection(Vec2 direction);
  // The direction last given, before it was kept inside the unit circle: a recording keeps
  // this, so that its replay gives the very same.
  Vec2 ScriptDirectionGiven() const { return scriptGiven_; }

  // --- fed by the UI event system
  void BeginDrag(const PointerEventData& data);
  void Drag(const PointerEventData& data);
  void EndDrag(const PointerEventData& data);
  std::optional<int> HeldBy() const { return heldBy_; }
  // Once a frame, after the pointer events of the frame.
  void ReadKeys(const InputState& input);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void ShowBase(bool shown);
  float PixelsPerUnit() const;

  Ref<UIRect> base_;
  Ref<UIRect> handle_;
  std::optional<int> heldBy_;
  Vec2 pressPosition_{0.0f};
  Vec2 pointerDirection_{0.0f};
  Vec2 scriptDirection_{0.0f};
  Vec2 scriptGiven_{0.0f};
  Vec2 keyDirection_{0.0f};
};

}  // namespace pc
