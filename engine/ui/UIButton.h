#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/PointerHandler.h"

namespace pc {

// A pressable element. On a click (down and up on it) while it is interactable and enabled,
// it runs its template bindings in order, then the listeners code added. Its graphic (an
// image on the same object, usually) is what the pointer hits.
class UIButton : public Component, public PointerHandler {
 public:
  bool interactable = true;
  std::vector<ClickBinding> onClick;

  bool Interactable() const { return interactable; }
  void SetInteractable(bool value);
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }

  // For drawing: held down by a pointer that is still over it; a pointer over it.
  bool Pressed() const { return pressed_ && hovered_; }
  bool Hovered() const { return hovered_; }
  // The colour its image is drawn in: darker while pressed, faded while not interactable.
  Color Tint(Color base) const;
  // What a click runs; also for code that presses the button without a pointer.
  void Click();

  uint32_t HandledPointerEvents() const override;
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnPointerClick(const PointerEventData& data) override;
  void OnPointerEnter(const PointerEventData& data) override;
  void OnPointerExit(const PointerEventData& data) override;

 protected:
  void OnDisabled() override;

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
  bool hovered_ = false;
};

// Told of every button press in its world before the button's own bindings run: for what
// every press does alike, such as its sound.
class ButtonPresses : public EngineSystem {
 public:
  using Listener = std::function<void(UIButton& button)>;
  using Handle = int;

  // The world's; installs one the first time it is asked for.
  static ButtonPresses& Of(World& world);

  Handle Listen(Listener listener);
  void Unlisten(Handle handle);
  void Tell(UIButton& button);

 private:
  struct Entry {
    Handle handle = 0;
    Listener call;
  };
  std::vector<Entry> listeners_;
  Handle next_ = 1;
};

}  // namespace pc
