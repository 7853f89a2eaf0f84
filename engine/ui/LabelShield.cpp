/*
 * Works out how visible a world label stays near guarded parts of the screen. Shields are gathered
 * as screen rectangles with a fade band in pixels, and a label's own screen rectangle is then
 * measured against them, the strictest shield winning. World boxes and labels go through the same
 * bounds helper, which fails when a point is behind the camera.
 */
#include "engine/ui/LabelShield.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"

namespace pc {
namespace {

// The bounds of points on the screen; false when one lies behind the camera.
bool ScreenBounds(const Camera& camera, const Vec3* points, int count, ScreenRect& out) {
  // The bounds start inside out, so the first point sets both corners.
  out.min = Vec2(1e30f);
  out.max = Vec2(-1e30f);
  for (int i = 0; i < count; ++i) {
    const Vec3 s = camera.WorldToScreen(points[i]);
    // The bounds are only partly grown here, so callers must discard them on false.
    if (s.z <= 0.0f) return false;
    out.min = glm::min(out.min, Vec2(s));
    out.max = glm::max(out.max, Vec2(s));
  }
  return true;
}

// Gap between two rectangles, 0 when they touch or overlap.
float Gap(const ScreenRect& a, const ScreenRect& b) {
  // On each axis at most one difference is positive; gaps of 3 across and 4 up give 5.
  const float dx = std::max({0.0f, b.min.x - a.max.x, a.min.x - b.max.x});
  const float dy = std::max({0.0f, b.min.y - a.max.y, a.min.y - b.max.y});
  return std::sqrt(dx * dx + dy * dy);
}

// Gap needs min no greater than max on both axes, so swapped corners are put in order.
ScreenRect Normalised(const ScreenRect& r) {
  return {glm::min(r.min, r.max), glm::max(r.min, r.max)};
}

}  // namespace

std::vector<ShieldRect> CollectLabelShields(World& world, const Camera& camera, Vec2 screenSize) {
  std::vector<ShieldRect> out;
  for (const LabelShield* shield : world.FindComponents<LabelShield>()) {
    if (!shield->IsActiveAndEnabled()) continue;
    ShieldRect guarded;
    guarded.minAlpha = std::clamp(shield->minAlpha, 0.0f, 1.0f);
    guarded.band = std::max(0.0f, shield->fadeBand) * screenSize.y;
    const SceneObject& object = shield->Object();
    if (object.GetComponent<UIRect>() != nullptr) {
      guarded.rect = Normalised(UIRect::Placement(object).rect);
    } else {
      const Transform& t = object.GetTransform();
      Vec3 corners[8];
      for (int k = 0; k < 8; ++k) {
        // The three low bits of k pick the side on x, y and z: k = 5 gives (0.5, -0.5, 0.5).
        const Vec3 sign{(k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f};
        corners[k] = t.TransformPoint(shield->center + sign * shield->size);
      }
      if (!ScreenBounds(camera, corners, 8, guarded.rect)) continue;
    }
    out.push_back(guarded);
  }
  return out;
}

float LabelFade(const ScreenRect& label, const std::vector<ShieldRect>& shields) {
  float alpha = 1.0f;
  for (const ShieldRect& shield : shields) {
    const float gap = Gap(label, shield.rect);
    const float t =
        shield.band > 0.0f ? std::clamp(gap / shield.band, 0.0f, 1.0f) : (gap > 0.0f ? 1.0f : 0.0f);
    // Eased, so that a label drifting towards the HUD thins out smoothly.
    const float eased = t * t * (3.0f - 2.0f * t);
    // Halfway through the band, eased is 0.5, so a minAlpha of 0.2 gives 0.6.
    alpha = std::min(alpha, shield.minAlpha + (1.0f - shield.minAlpha) * eased);
  }
  return alpha;
}

// If any corner is behind the camera, the result is a point so far away that its gap to an
// on-screen shield leaves the label at full alpha.
ScreenRect LabelScreenRect(const Camera& camera, Vec3 position, Vec2 halfSize) {
  const Transform& view = camera.GetTransform();
  const Vec3 right = view.Right() * halfSize.x;
  const Vec3 up = view.Up() * halfSize.y;
  const Vec3 corners[4] = {position - right - up, position + right - up, position + right + up,
                           position - right + up};
  ScreenRect rect;
  // Behind the camera it is not drawn at all: nothing to fade.
  if (!ScreenBounds(camera, corners, 4, rect)) return {Vec2(-1e30f), Vec2(-1e30f)};
  return rect;
}

}  // namespace pc
