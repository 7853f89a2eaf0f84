#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/InputEvent.h"

namespace pc {

class SceneObject;

// What a pointer event carries. Positions are screen pixels, origin bottom-left.
struct PointerEventData {
  Vec2 position{0.0f};
  // Where this pointer went down (the current position for enter, exit and hover).
  Vec2 pressPosition{0.0f};
  // Movement since the pointer's previous event.
  Vec2 delta{0.0f};
  int pointerId = kMousePointerId;
  int button = 0;
  // The element the pointer hit (topmost graphic), and the one it went down on.
  Ref<SceneObject> hit;
  Ref<SceneObject> pressed;
};

enum PointerEventKind : uint32_t {
  kPointerDownEvent = 1u << 0,
  kPointerUpEvent = 1u << 1,
  kPointerClickEvent = 1u << 2,
  kPointerEnterEvent = 1u << 3,
  kPointerExitEvent = 1u << 4,
  kSelectEvent = 1u << 5,
  kDeselectEvent = 1u << 6,
  kUpdateSelectedEvent = 1u << 7,
  kAllPointerEvents = 0xffu,
};

// A component that takes pointer events on its object's UI element derives from this too.
// Events bubble: down, up and click go to the nearest object, from the hit element up
// through its parents, that has an enabled handler taking that kind (every such handler on
// that object gets it). Enter and exit go to each object the pointer comes into or leaves;
// select, deselect and update-selected to the selected object only.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;

  // The kinds this handler takes; an object whose handlers take none of a kind lets that
  // kind pass on to its parent.
  virtual uint32_t HandledPointerEvents() const { return kAllPointerEvents; }

  virtual void OnPointerDown(const PointerEventData& data) { (void)data; }
  virtual void OnPointerUp(const PointerEventData& data) { (void)data; }
  // Down and up on the same element.
  virtual void OnPointerClick(const PointerEventData& data) { (void)data; }
  virtual void OnPointerEnter(const PointerEventData& data) { (void)data; }
  virtual void OnPointerExit(const PointerEventData& data) { (void)data; }
  // When a pointer goes down on it (or inside it) and it becomes the selected object.
  virtual void OnSelect(const PointerEventData& data) { (void)data; }
  virtual void OnDeselect(const PointerEventData& data) { (void)data; }
  // Every frame while it is selected.
  virtual void OnUpdateSelected(const PointerEventData& data) { (void)data; }
};

}  // namespace pc
