/*
 * Works out how many pixels a canvas unit covers, and tells the world's UIEventSystem, if there is
 * one, when a canvas becomes live or stops being so.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/UIEventSystem.h"

namespace pc {

// The ratios are blended as logarithms: for a 1080x1920 reference, a 2160x1920 screen and a match
// of 0.5, the logs 1 and 0 average to 0.5, a factor of about 1.41. Raising the reference to at
// least 1 avoids a division by zero.
float Canvas::ScaleFactorFor(Vec2 screenSize, Vec2 reference, float matchWidthOrHeight) {
  const Vec2 ref = glm::max(reference, Vec2(1.0f));
  const float match = glm::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logWidth = std::log2(screenSize.x / ref.x);
  const float logHeight = std::log2(screenSize.y / ref.y);
  return std::exp2(glm::mix(logWidth, logHeight, match));
}

float Canvas::ScaleFactor() const {
  return ScaleFactorFor(Screen::Of(GetWorld()).Size(), referenceResolution, matchWidthOrHeight);
}

// A disabled canvas higher up still counts.
bool Canvas::IsRoot() const {
  for (const SceneObject* at = Object().Parent(); at != nullptr; at = at->Parent()) {
    if (at->GetComponent<Canvas>() != nullptr) return false;
  }
  return true;
}

void Canvas::OnEnabled() {
  if (UIEventSystem* system = GetWorld().GetSystem<UIEventSystem>()) system->AddCanvas(*this);
}

void Canvas::OnDisabled() {
  if (UIEventSystem* system = GetWorld().GetSystem<UIEventSystem>()) system->RemoveCanvas(*this);
}

}  // namespace pc
