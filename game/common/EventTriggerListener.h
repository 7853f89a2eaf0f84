#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/PointerHandler.h"

// Turns pointer events on a UI element into plain callbacks that receive the element's
// object. Assigning a field replaces the earlier callback.
class EventTriggerListener : public pc::Component, public pc::PointerHandler {
 public:
  using VoidDelegate = std::function<void(pc::SceneObject* go)>;

  VoidDelegate onClick;
  VoidDelegate onDown;
  VoidDelegate onEnter;
  VoidDelegate onExit;
  VoidDelegate onUp;
  VoidDelegate onSelect;
  VoidDelegate onUpdateSelect;

  // The listener on `go`, added if it has none.
  static EventTriggerListener* Get(pc::SceneObject* go);

  void OnPointerClick(const pc::PointerEventData& data) override;
  void OnPointerDown(const pc::PointerEventData& data) override;
  void OnPointerEnter(const pc::PointerEventData& data) override;
  void OnPointerExit(const pc::PointerEventData& data) override;
  void OnPointerUp(const pc::PointerEventData& data) override;
  void OnSelect(const pc::PointerEventData& data) override;
  void OnUpdateSelected(const pc::PointerEventData& data) override;

 private:
  void Fire(const VoidDelegate& callback) {
    if (callback) callback(&Object());
  }
};
