/*
 * Keeps a button's press state and runs its clicks. Pointer events set the pressed and hovered
 * flags that Tint reads, while a click takes the same path from a pointer or from code: world-wide
 * listeners, then template bindings, then the button's own listeners. Each list is copied before
 * it is walked, so a callback may change the original.
 */
#include "engine/ui/UIButton.h"

namespace pc {

void UIButton::SetInteractable(bool value) {
  interactable = value;
  if (!value) pressed_ = false;
}

Color UIButton::Tint(Color base) const {
  constexpr float kPressedShade = 0.78f;
  constexpr float kDisabledShade = 0.7f;
  constexpr float kDisabledAlpha = 0.5f;
  if (!interactable) {
    return {base.r * kDisabledShade, base.g * kDisabledShade, base.b * kDisabledShade,
            base.a * kDisabledAlpha};
  }
  if (Pressed())
    return {base.r * kPressedShade, base.g * kPressedShade, base.b * kPressedShade, base.a};
  return base;
}

void UIButton::Click() {
  // Checked once per click: a callback that disables the button does not stop the remaining ones.
  if (!interactable || !IsActiveAndEnabled()) return;
  if (auto* presses = GetWorld().GetSystem<ButtonPresses>()) presses->Tell(*this);
  // A binding may open or close panels, even this one: walk copies.
  const std::vector<ClickBinding> bindings = onClick;
  for (const ClickBinding& binding : bindings) binding.Invoke();
  // Copied only after the bindings have run, so a listener added by a binding already runs in this
  // click.
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& listener : listeners) listener();
}

uint32_t UIButton::HandledPointerEvents() const {
  return kPointerDownEvent | kPointerUpEvent | kPointerClickEvent | kPointerEnterEvent |
         kPointerExitEvent;
}

void UIButton::OnPointerDown(const PointerEventData& /*data*/) { pressed_ = interactable; }

void UIButton::OnPointerUp(const PointerEventData& /*data*/) { pressed_ = false; }

void UIButton::OnPointerClick(const PointerEventData& /*data*/) { Click(); }

void UIButton::OnPointerEnter(const PointerEventData& /*data*/) { hovered_ = true; }

void UIButton::OnPointerExit(const PointerEventData& /*data*/) { hovered_ = false; }

// Clears both flags so that the button does not come back drawn as pressed or hovered.
void UIButton::OnDisabled() {
  pressed_ = false;
  hovered_ = false;
}

ButtonPresses& ButtonPresses::Of(World& world) {
  if (auto* presses = world.GetSystem<ButtonPresses>()) return *presses;
  return world.AddSystem<ButtonPresses>();
}

ButtonPresses::Handle ButtonPresses::Listen(Listener listener) {
  listeners_.push_back({next_, std::move(listener)});
  // Handles count up and are not reused, so a stale one removes nothing.
  return next_++;
}

void ButtonPresses::Unlisten(Handle handle) {
  std::erase_if(listeners_, [handle](const Entry& entry) { return entry.handle == handle; });
}

void ButtonPresses::Tell(UIButton& button) {
  const std::vector<Entry> listeners = listeners_;
  for (const Entry& entry : listeners) entry.call(button);
}

}  // namespace pc
