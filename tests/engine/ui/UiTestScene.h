/*
 * Support for UI tests: a scene builder that also feeds pointer input, and a component that
 * records the events reaching its object. Press, Move and Release only queue input; the world
 * handles it when Frame runs, and PointerLog then appends to a list the test compares in order.
 * Tap does the queueing and the frame in one call.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiModule.h"

namespace pctest {

// Writes every pointer event it receives as "<object>.<event>" into a shared list.
class PointerLog : public pc::Component, public pc::PointerHandler {
 public:
  // The list belongs to the caller and must outlive the component; with a null list nothing is
  // recorded.
  explicit PointerLog(std::vector<std::string>* out = nullptr,
                      uint32_t kinds = pc::kAllPointerEvents)
      : out_(out), kinds_(kinds) {}

  // Events left out of this mask are not taken here and can bubble to an ancestor: a log limited
  // to kPointerDownEvent on a panel records the press on a child that takes nothing, but no click.
  uint32_t HandledPointerEvents() const override { return kinds_; }
  void OnPointerDown(const pc::PointerEventData&) override { Note("down"); }
  void OnPointerUp(const pc::PointerEventData&) override { Note("up"); }
  void OnPointerClick(const pc::PointerEventData&) override { Note("click"); }
  void OnPointerEnter(const pc::PointerEventData&) override { Note("enter"); }
  void OnPointerExit(const pc::PointerEventData&) override { Note("exit"); }
  void OnSelect(const pc::PointerEventData&) override { Note("select"); }
  void OnDeselect(const pc::PointerEventData&) override { Note("deselect"); }
  void OnUpdateSelected(const pc::PointerEventData&) override { Note("updateSelected"); }

 private:
  void Note(const char* what) {
    if (out_ != nullptr) out_->push_back(Object().Name() + "." + what);
  }
  std::vector<std::string>* out_;
  uint32_t kinds_;
};

// A world with the UI installed and helpers to lay out rectangles in code. Elements are
// pinned to their parent's bottom-left corner, so `min` and `size` read as canvas units.
class UiTestScene {
 public:
  // Objects may already be in the world: a canvas created before this call still takes pointers.
  explicit UiTestScene(pc::World& world) : world_(world) { pc::InstallUi(world); }

  pc::SceneObject& MakeCanvas(const std::string& name, int sortOrder = 0) {
    pc::SceneObject& object = world_.CreateObject(name);
    object.AddComponent<pc::Canvas>().sortOrder = sortOrder;
    return object;
  }

  pc::SceneObject& MakeElement(pc::SceneObject& parent, const std::string& name, pc::Vec2 min,
                               pc::Vec2 size, bool image = true) {
    pc::SceneObject& object = world_.CreateObject(name, &parent);
    auto& rect = object.AddComponent<pc::UIRect>();
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the plain
    // size. Tests that need another layout overwrite these fields afterwards.
    rect.anchorMin = rect.anchorMax = rect.pivot = pc::Vec2(0.0f);
    rect.anchoredPosition = min;
    rect.sizeDelta = size;
    if (image) object.AddComponent<pc::UIImage>();
    return object;
  }

  pc::InputState& Input() { return pc::InputState::Of(world_); }
  void Frame() { world_.Frame(1.0f / 60.0f); }
  // The id tells pointers apart. Any other id acts as a finger, which leaves the element when
  // lifted, while the mouse stays over it after a release.
  void Press(pc::Vec2 at, int id = pc::kMousePointerId) {
    Input().Push(pc::InputEvent::PointerDown(at, id));
  }
  void Move(pc::Vec2 at, int id = pc::kMousePointerId) {
    Input().Push(pc::InputEvent::PointerMove(at, id));
  }
  void Release(pc::Vec2 at, int id = pc::kMousePointerId) {
    Input().Push(pc::InputEvent::PointerUp(at, id));
  }
  // Down and up at one point in one frame.
  void Tap(pc::Vec2 at, int id = pc::kMousePointerId) {
    Press(at, id);
    Release(at, id);
    Frame();
  }

 private:
  // Not owned: the world must outlive the scene, so fixtures declare it first.
  pc::World& world_;
};

}  // namespace pctest
