/*
 * Turns queued input events into per-frame keyboard, mouse and touch state. Each input phase
 * clears last frame's edges, polls the sources, then applies the queued events in order, so a
 * later event sees the held state left by earlier ones. Held keys, held buttons and live touches
 * carry over between frames, while the down and up flags last one frame.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace pc {

InputState& InputState::Of(World& world) {
  if (InputState* input = world.GetSystem<InputState>()) return *input;
  return world.AddSystem<InputState>();
}

InputSource& InputState::AddSource(std::unique_ptr<InputSource> source) {
  sources_.push_back(std::move(source));
  return *sources_.back();
}

void InputState::OnInput(World& world) {
  BeginFrame();
  // By index, because a source added during Poll can reallocate the vector; it is then polled in
  // this same pass.
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Poll(world, *this);
  // A source may push while we walk: take the queue first.
  std::vector<InputEvent> events;
  events.swap(queue_);
  for (const InputEvent& event : events) Apply(event);
  // Kept unfiltered: key repeats that Apply ignored are still in this list.
  frameEvents_ = std::move(events);
}

void InputState::BeginFrame() {
  keysDown_.clear();
  keysUp_.clear();
  buttonDown_.fill(false);
  buttonUp_.fill(false);
  // Must run before the phase reset below, which would turn ended touches back into stationary
  // ones that count as held.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
  for (Touch& t : touches_) t.phase = Touch::Phase::Stationary;
}

void InputState::Apply(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::KeyDown:
      // Key repeat from the window system is not a new press.
      if (keysHeld_.insert(event.key).second) keysDown_.insert(event.key);
      break;
    case InputEvent::Kind::KeyUp:
      // A release counts only if the key was held. Down and up in one frame leave it in both edge
      // sets but not in the held set.
      if (keysHeld_.erase(event.key) > 0) keysUp_.insert(event.key);
      break;
    case InputEvent::Kind::PointerDown:
    case InputEvent::Kind::PointerMove:
    case InputEvent::Kind::PointerUp:
      pointerPosition_ = event.position;
      if (event.pointerId == kMousePointerId) {
        ApplyMouse(event);
      } else {
        ApplyTouch(event);
      }
      break;
  }
}

void InputState::ApplyMouse(const InputEvent& event) {
  if (!ValidButton(event.button)) return;
  const auto b = static_cast<size_t>(event.button);
  if (event.kind == InputEvent::Kind::PointerDown && !mouseHeld_[b]) {
    mouseHeld_[b] = true;
    buttonDown_[b] = true;
  } else if (event.kind == InputEvent::Kind::PointerUp && mouseHeld_[b]) {
    mouseHeld_[b] = false;
    buttonUp_[b] = true;
  }
}

void InputState::ApplyTouch(const InputEvent& event) {
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.id == event.pointerId; });
  const bool live = it != touches_.end() && it->phase != Touch::Phase::Ended;
  switch (event.kind) {
    case InputEvent::Kind::PointerDown:
      if (live) return;
      // The same finger id went down again in the frame it lifted: the new touch replaces the
      // ended entry, and buttonUp_[0] stays set beside buttonDown_[0].
      if (it != touches_.end()) touches_.erase(it);
      touches_.push_back({event.pointerId, event.position, Touch::Phase::Began});
      buttonDown_[0] = true;
      break;
    case InputEvent::Kind::PointerMove:
      if (!live) return;
      it->position = event.position;
      // A touch that begins and moves in one frame stays Began, so readers don't miss its start.
      if (it->phase != Touch::Phase::Began) it->phase = Touch::Phase::Moved;
      break;
    case InputEvent::Kind::PointerUp:
      if (!live) return;
      it->position = event.position;
      it->phase = Touch::Phase::Ended;
      buttonUp_[0] = true;
      break;
    default:
      break;
  }
}

bool InputState::GetPointerButtonDown(int button) const {
  return ValidButton(button) && buttonDown_[static_cast<size_t>(button)];
}

bool InputState::GetPointerButton(int button) const {
  if (!ValidButton(button)) return false;
  if (mouseHeld_[static_cast<size_t>(button)]) return true;
  return button == 0 && std::any_of(touches_.begin(), touches_.end(),
                                    [](const Touch& t) { return t.phase != Touch::Phase::Ended; });
}

bool InputState::GetPointerButtonUp(int button) const {
  return ValidButton(button) && buttonUp_[static_cast<size_t>(button)];
}

}  // namespace pc
