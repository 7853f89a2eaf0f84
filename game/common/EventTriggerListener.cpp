/*
 * Passes pointer events to the matching callbacks through Fire, which skips an empty callback and
 * hands over the listener's own object, not the event data. Get reuses an existing listener, so
 * callers asking for the same object share one set of callbacks.
 */
#include "game/common/EventTriggerListener.h"

EventTriggerListener* EventTriggerListener::Get(pc::SceneObject* go) {
  // A null object gives a null listener, so callers must check before assigning callbacks.
  if (go == nullptr) return nullptr;
  if (auto* listener = go->GetComponent<EventTriggerListener>()) return listener;
  return &go->AddComponent<EventTriggerListener>();
}

void EventTriggerListener::OnPointerClick(const pc::PointerEventData&) { Fire(onClick); }
void EventTriggerListener::OnPointerDown(const pc::PointerEventData&) { Fire(onDown); }
void EventTriggerListener::OnPointerEnter(const pc::PointerEventData&) { Fire(onEnter); }
void EventTriggerListener::OnPointerExit(const pc::PointerEventData&) { Fire(onExit); }
void EventTriggerListener::OnPointerUp(const pc::PointerEventData&) { Fire(onUp); }
void EventTriggerListener::OnSelect(const pc::PointerEventData&) { Fire(onSelect); }
void EventTriggerListener::OnUpdateSelected(const pc::PointerEventData&) { Fire(onUpdateSelect); }
