/*
 * Turns raw input events into down, up, click, hover and selection calls on UI handlers, or into
 * joystick drags. Each event goes through Handle, which looks up the state kept for its pointer
 * id, builds the event data from it and then picks the press, move or release path. A press
 * settles who owns the pointer until release: the element hit, or a free joystick if nothing was
 * hit. After the frame's events, the selected object gets its update and the joysticks read the
 * keys. Targets are held as Refs between events because handlers may destroy objects.
 */
#include "engine/ui/UIEventSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace pc {
namespace {

using Handlers = std::vector<std::pair<Ref<Component>, PointerHandler*>>;

// Enabled handlers on one object that take `kind`. Refs let a call that disables or
// destroys a later handler stop it from being called.
Handlers HandlersOn(const SceneObject& object, uint32_t kind) {
  Handlers found;
  // An inactive object takes nothing, so bubbling passes over it to its parent.
  if (!object.ActiveInHierarchy()) return found;
  for (const auto& c : object.Components()) {
    auto* handler = dynamic_cast<PointerHandler*>(c.get());
    if (handler != nullptr && c->IsActiveAndEnabled() &&
        (handler->HandledPointerEvents() & kind) != 0) {
      found.emplace_back(Ref<Component>(c.get()), handler);
    }
  }
  return found;
}

// The nearest object from `start` up that takes `kind`.
SceneObject* BubbleTarget(SceneObject* start, uint32_t kind) {
  for (SceneObject* at = start; at != nullptr; at = at->Parent()) {
    if (!HandlersOn(*at, kind).empty()) return at;
  }
  return nullptr;
}

// The handler list is fixed before the first call, so a handler added by one of these calls waits
// for the next event. Each one is checked again just before its turn.
void Send(SceneObject* object, uint32_t kind, const PointerEventData& data,
          void (PointerHandler::*hook)(const PointerEventData&)) {
  if (object == nullptr) return;
  for (auto& [component, handler] : HandlersOn(*object, kind)) {
    if (component && component->IsActiveAndEnabled()) (handler->*hook)(data);
  }
}

void Bubble(SceneObject* start, uint32_t kind, const PointerEventData& data,
            void (PointerHandler::*hook)(const PointerEventData&)) {
  Send(BubbleTarget(start, kind), kind, data, hook);
}

// The object itself first, its root last; empty for nullptr.
std::vector<SceneObject*> Chain(SceneObject* object) {
  std::vector<SceneObject*> chain;
  for (SceneObject* at = object; at != nullptr; at = at->Parent()) chain.push_back(at);
  return chain;
}

}  // namespace

SceneObject* UIEventSystem::Hit(World& world, Vec2 screenPixels) const {
  const std::vector<PlacedGraphic> targets = WalkCanvases(world, CanvasWalk::PointerTargets);
  // Walked from the back because the topmost graphic comes last. The first rectangle containing
  // the point wins, edges included.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (it->placement.rect.Contains(screenPixels)) return &it->graphic->Object();
  }
  return nullptr;
}

std::vector<Canvas*> UIEventSystem::Canvases() const {
  std::vector<Canvas*> live;
  for (const Ref<Canvas>& c : canvases_) {
    if (c) live.push_back(c.Get());
  }
  return live;
}

void UIEventSystem::OnInput(World& world) {
  InputState* input = world.GetSystem<InputState>();
  if (input == nullptr) return;
  for (const InputEvent& event : input->FrameEvents()) Handle(world, event);

  if (SceneObject* selected = selected_.Get()) {
    if (selected->ActiveInHierarchy()) {
      // No pointer is behind this call: position and delta stay (0, 0), and only the hit element
      // is filled in.
      PointerEventData data;
      data.hit = selected;
      Send(selected, kUpdateSelectedEvent, data, &PointerHandler::OnUpdateSelected);
    } else {
      // An object that was turned off loses the selection here without a deselect event.
      selected_.Reset();
    }
  }
  // By index over the kept list: no list is made for it every frame.
  for (size_t i = 0; i < joysticks_.size(); ++i) {
    Joystick* joystick = joysticks_[i].Get();
    if (joystick != nullptr && joystick->IsActiveAndEnabled()) joystick->ReadKeys(*input);
  }
}

void UIEventSystem::AddCanvas(Canvas& canvas) {
  // Signing in twice keeps the first place in the list, and with it the stacking order.
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
    canvases_.emplace_back(&canvas);
}

void UIEventSystem::RemoveCanvas(Canvas& canvas) {
  // Entries whose canvas is already gone are swept out at the same time.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

void UIEventSystem::AddJoystick(Joystick& joystick) {
  if (std::find(joysticks_.begin(), joysticks_.end(), &joystick) == joysticks_.end()) {
    joysticks_.emplace_back(&joystick);
  }
}

void UIEventSystem::RemoveJoystick(Joystick& joystick) {
  std::erase_if(joysticks_, [&](const Ref<Joystick>& j) { return !j || j.Get() == &joystick; });
}

std::vector<Joystick*> UIEventSystem::Joysticks() const {
  std::vector<Joystick*> live;
  for (const Ref<Joystick>& j : joysticks_) {
    if (j && j->IsActiveAndEnabled()) live.push_back(j.Get());
  }
  return live;
}

// Has to run before the state takes the new position, since delta is measured against the old one:
// from (100, 50) to (104, 47) gives (4, -3). While the pointer is down, the press position and
// button come from the press, not from this event.
PointerEventData UIEventSystem::MakeData(const PointerState& state, const InputEvent& event) const {
  PointerEventData data;
  data.position = event.position;
  data.delta = event.position - state.position;
  data.pressPosition = state.down ? state.pressPosition : event.position;
  data.pointerId = event.pointerId;
  data.button = state.down ? state.button : event.button;
  data.pressed = state.pressed;
  return data;
}

void UIEventSystem::Handle(World& world, const InputEvent& event) {
  if (event.kind == InputEvent::Kind::KeyDown || event.kind == InputEvent::Kind::KeyUp) return;
  // Creates a fresh state the first time a pointer id is seen.
  PointerState& state = pointers_[event.pointerId];
  PointerEventData data = MakeData(state, event);
  // Only the left mouse button (and any touch) presses UI elements.
  const bool pressButton = event.button == 0;
  switch (event.kind) {
    case InputEvent::Kind::PointerDown:
      // A further down event from a pointer already held is ignored, so the first press keeps its
      // target.
      if (state.down || !pressButton) break;
      PointerDown(world, state, data);
      break;
    case InputEvent::Kind::PointerMove:
      state.position = event.position;
      // A pointer driving the joystick hovers nothing, even when it slides over an element.
      if (state.onJoystick) {
        if (Joystick* joystick = state.joystick.Get()) joystick->Drag(data);
      } else if (event.pointerId == kMousePointerId || state.down) {
        SceneObject* hit = Hit(world, event.position);
        data.hit = hit;
        UpdateHover(state, hit, data);
      }
      break;
    case InputEvent::Kind::PointerUp:
      if (!state.down || !pressButton) break;
      PointerUp(world, state, data);
      break;
    default:
      break;
  }
  // A lifted finger is gone: it hovers nothing.
  if (event.pointerId != kMousePointerId && !state.down) pointers_.erase(event.pointerId);
}

void UIEventSystem::PointerDown(World& world, PointerState& state, PointerEventData& data) {
  state.down = true;
  state.position = data.position;
  state.pressPosition = data.position;
  state.button = data.button;
  data.pressPosition = data.position;
  SceneObject* hit = Hit(world, data.position);
  data.hit = hit;
  UpdateHover(state, hit, data);
  // A press on empty space clears the selection whether or not a joystick takes it. If another
  // pointer holds the joystick, this one drives nothing and its moves only update hover.
  if (hit == nullptr) {
    SetSelected(nullptr, data);
    Joystick* joystick = Joystick::Find(world);
    if (joystick != nullptr && !joystick->IsHeld()) {
      state.onJoystick = true;
      state.joystick = joystick;
      joystick->BeginDrag(data);
    }
    return;
  }
  state.pressed = hit;
  data.pressed = hit;
  // Chosen before any down handler runs, so changes those handlers make to the tree do not alter
  // which object may be clicked.
  state.clickTarget = BubbleTarget(hit, kPointerClickEvent);
  Bubble(hit, kPointerDownEvent, data, &PointerHandler::OnPointerDown);
  SetSelected(SelectTarget(hit), data);
}

void UIEventSystem::PointerUp(World& world, PointerState& state, PointerEventData& data) {
  state.down = false;
  state.position = data.position;
  // The joystick path ends here: no element is sent an up or a click.
  if (state.onJoystick) {
    state.onJoystick = false;
    if (Joystick* joystick = state.joystick.Get()) joystick->EndDrag(data);
    state.joystick.Reset();
    return;
  }
  SceneObject* hit = Hit(world, data.position);
  data.hit = hit;
  SceneObject* pressed = state.pressed.Get();
  SceneObject* clickTarget = state.clickTarget.Get();
  // Cleared before the handlers are called, so the press is already over in the state when they
  // run.
  state.pressed.Reset();
  state.clickTarget.Reset();
  // The up event starts from the element that was pressed, wherever the pointer is now; data.hit
  // tells where that is.
  if (pressed != nullptr) Bubble(pressed, kPointerUpEvent, data, &PointerHandler::OnPointerUp);
  // Compares the objects that take the click, not the graphics hit: pressing a button's label and
  // releasing on its background still clicks, while releasing outside the button does not.
  if (clickTarget != nullptr && BubbleTarget(hit, kPointerClickEvent) == clickTarget) {
    Send(clickTarget, kPointerClickEvent, data, &PointerHandler::OnPointerClick);
  }
  if (data.pointerId != kMousePointerId) {
    UpdateHover(state, nullptr, data);
  } else {
    // Tested again because the up and click handlers may have opened, closed or moved elements
    // under the mouse.
    UpdateHover(state, Hit(world, data.position), data);
  }
}

// Exit and enter events stop at the first ancestor both chains share. Going from a label in a
// button to an image beside that button in the same panel sends exit to the label and button and
// enter to the image, while the panel hears nothing.
void UIEventSystem::UpdateHover(PointerState& state, SceneObject* hit,
                                const PointerEventData& data) {
  SceneObject* old = state.hovered.Get();
  if (old == hit) return;
  state.hovered = hit;
  const std::vector<SceneObject*> oldChain = Chain(old);
  const std::vector<SceneObject*> newChain = Chain(hit);
  auto inChain = [](const std::vector<SceneObject*>& chain, SceneObject* o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
  };
  for (SceneObject* o : oldChain) {
    if (inChain(newChain, o)) break;
    Send(o, kPointerExitEvent, data, &PointerHandler::OnPointerExit);
  }
  for (SceneObject* o : newChain) {
    if (inChain(oldChain, o)) break;
    Send(o, kPointerEnterEvent, data, &PointerHandler::OnPointerEnter);
  }
}

SceneObject* UIEventSystem::SelectTarget(SceneObject* hit) {
  for (SceneObject* at = hit; at != nullptr; at = at->Parent()) {
    // Buttons do not take select events, so they are looked for by type. One that is not
    // interactable is passed over and the search goes on to its parents.
    const UIButton* button = at->GetComponent<UIButton>();
    if (button != nullptr && button->IsActiveAndEnabled() && button->interactable) return at;
    if (!HandlersOn(*at, kSelectEvent).empty()) return at;
  }
  return nullptr;
}

void UIEventSystem::SetSelected(SceneObject* object, const PointerEventData& data) {
  SceneObject* old = selected_.Get();
  if (old == object) return;
  // Set before the events go out, so a handler that calls Selected() sees the new object. Deselect
  // comes before select.
  selected_ = object;
  if (old != nullptr) Send(old, kDeselectEvent, data, &PointerHandler::OnDeselect);
  if (object != nullptr) Send(object, kSelectEvent, data, &PointerHandler::OnSelect);
}

}  // namespace pc
