/*
 * Turns pointer drags, a script direction and arrow keys into one direction inside the unit
 * circle. A press records the holding pointer and the centre, drags measure from that centre, and
 * release or disabling clears the hold. The three sources are stored apart and ranked only when
 * the direction is read, so letting go falls back at once to the script or the keys.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"

namespace pc {
namespace {

Vec2 ClampToUnitCircle(Vec2 v) {
  const float length = glm::length(v);
  // Shorter vectors keep their length, so a slight push stays slight; (3, 4) has length 5 and
  // becomes (0.6, 0.8). The test also keeps a zero vector from being divided by zero.
  return length > 1.0f ? v / length : v;
}

bool UnderJoystickCanvas(const SceneObject& object) {
  for (const SceneObject* at = &object; at != nullptr; at = at->Parent()) {
    if (at->CompareTag("UIRootJoystick")) return true;
  }
  return false;
}

}  // namespace

Joystick* Joystick::Find(World& world) {
  const UIEventSystem* system = world.GetSystem<UIEventSystem>();
  std::vector<Joystick*> live;
  if (system != nullptr) {
    live = system->Joysticks();
  } else {
    for (Joystick* joystick : world.FindComponents<Joystick>()) {
      if (joystick->IsActiveAndEnabled()) live.push_back(joystick);
    }
  }
  for (Joystick* joystick : live) {
    if (UnderJoystickCanvas(joystick->Object())) return joystick;
  }
  return live.empty() ? nullptr : live.front();
}

void Joystick::OnEnabled() {
  if (UIEventSystem* system = GetWorld().GetSystem<UIEventSystem>()) system->AddJoystick(*this);
}

void Joystick::OnCreated() {
  Transform& t = GetTransform();
  if (Transform* base = t.Find("Base")) base_ = base->Object().GetComponent<UIRect>();
  Transform* handle = t.Find("Base/Handle");
  if (handle == nullptr) handle = t.Find("Handle");
  if (handle != nullptr) handle_ = handle->Object().GetComponent<UIRect>();
  ShowBase(false);
}

// No activation changes here: the world is walking the hierarchy. The base hides at the
// next ReadKeys.
void Joystick::OnDisabled() {
  if (UIEventSystem* system = GetWorld().GetSystem<UIEventSystem>()) system->RemoveJoystick(*this);
  heldBy_.reset();
  pointerDirection_ = Vec2(0.0f);
}

Vec2 Joystick::Direction() const {
  if (heldBy_) return pointerDirection_;
  if (scriptDirection_ != Vec2(0.0f)) return scriptDirection_;
  return keyDirection_;
}

void Joystick::SetScriptDirection(Vec2 direction) {
  scriptGiven_ = direction;
  scriptDirection_ = ClampToUnitCircle(direction);
}

float Joystick::PixelsPerUnit() const {
  const Vec2 scale = UIRect::Placement(Object()).SafeScale();
  return (scale.x + scale.y) * 0.5f;
}

void Joystick::BeginDrag(const PointerEventData& data) {
  // The first pointer keeps the joystick; a second finger cannot move the centre until the first
  // is released.
  if (heldBy_) return;
  heldBy_ = data.pointerId;
  pressPosition_ = data.position;
  pointerDirection_ = Vec2(0.0f);
  if (base_) base_->SetScreenPivotPosition(data.position);
  if (handle_) handle_->SetScreenPivotPosition(data.position);
  ShowBase(true);
}

void Joystick::Drag(const PointerEventData& data) {
  if (!heldBy_ || *heldBy_ != data.pointerId) return;
  const float pixelsPerUnit = PixelsPerUnit();
  // Pixels become canvas units to match radius: at 2 pixels per unit and radius 100, a 100-pixel
  // drag is 50 units and gives 0.5.
  const Vec2 offset = (data.position - pressPosition_) / pixelsPerUnit;
  // A zero or negative radius would divide by zero or reverse the direction.
  const float r = glm::max(radius, 1e-3f);
  pointerDirection_ = ClampToUnitCircle(offset / r);
  if (handle_)
    handle_->SetScreenPivotPosition(pressPosition_ + pointerDirection_ * r * pixelsPerUnit);
}

void Joystick::EndDrag(const PointerEventData& data) {
  if (!heldBy_ || *heldBy_ != data.pointerId) return;
  heldBy_.reset();
  pointerDirection_ = Vec2(0.0f);
  ShowBase(false);
}

void Joystick::ShowBase(bool shown) {
  // Without a base, the handle is shown and hidden by itself.
  UIRect* shownPart = base_ ? base_.Get() : handle_.Get();
  if (shownPart != nullptr && shownPart->Object().ActiveSelf() != shown) {
    shownPart->Object().SetActive(shown);
  }
}

void Joystick::ReadKeys(const InputState& input) {
  const auto axis = [&](const char* negative, const char* positive) {
    return (input.GetKey(positive) ? 1.0f : 0.0f) - (input.GetKey(negative) ? 1.0f : 0.0f);
  };
  // Opposite keys cancel out, and Right with Up gives (1, 1), shortened to about (0.71, 0.71) so
  // that diagonals are no faster.
  keyDirection_ = ClampToUnitCircle({axis("Left", "Right"), axis("Down", "Up")});
  if (!heldBy_) ShowBase(false);
}

}  // namespace pc
