/*
 * Picks a world's main camera and converts points between world, viewport and screen space. The
 * conversions share one model: at a given depth the view is a rectangle of half height depth *
 * tan(fov / 2), and half width that times the aspect. The screen versions scale by the screen size
 * and go through the viewport ones, while the two matrices describe the same view for drawing.
 */
#include "engine/scene/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/input/Screen.h"

namespace pc {
namespace {

// Points on the camera plane itself have no direction; treat them as just in front.
constexpr float kMinDepth = 1e-6f;

// Keeps the sign, so a point barely behind the camera still projects as behind, and turns an exact
// 0 into +1e-6 so the division by the half extents stays finite.
float SafeDepth(float z) {
  if (std::abs(z) >= kMinDepth) return z;
  return z < 0.0f ? -kMinDepth : kMinDepth;
}

}  // namespace

Camera* Camera::Main(World& world) {
  // The world keeps its cameras (a handful) in a list of their own; scene order decides
  // between two that qualify alike.
  Camera* main = nullptr;
  // Used only when no camera is marked; once main is set this is no longer updated, as it can't be
  // returned any more.
  Camera* firstEnabled = nullptr;
  auto first = [&](Camera* best, Camera* candidate) {
    return best == nullptr || world.Precedes(candidate->Object(), best->Object()) ? candidate
                                                                                  : best;
  };
  for (Camera* camera : world.ComponentsOf<Camera>()) {
    if (!camera->IsActiveAndEnabled()) continue;
    if (camera->isMain || camera->Object().CompareTag("MainCamera")) {
      main = first(main, camera);
    } else if (main == nullptr) {
      firstEnabled = first(firstEnabled, camera);
    }
  }
  return main != nullptr ? main : firstEnabled;
}

Vec2 Camera::ScreenSize() const { return Screen::Of(GetWorld()).Size(); }

float Camera::Aspect() const {
  const Vec2 size = ScreenSize();
  return size.x / size.y;
}

float Camera::TanHalfFov() const { return std::tan(glm::radians(fieldOfView) * 0.5f); }

Vec3 Camera::WorldToViewport(Vec3 world) const {
  const Transform& t = GetTransform();
  const Vec3 view = glm::inverse(t.Rotation()) * (world - t.Position());
  const float depth = SafeDepth(view.z);
  const float halfHeight = depth * TanHalfFov();
  const float halfWidth = halfHeight * Aspect();
  // With a 60 degree view, depth 10 gives a half height of about 5.77, so view.y = 5.77 maps to 1.
  // Behind the camera the half extents are negative, which mirrors x and y; z goes out unclamped
  // so callers can test its sign.
  return {0.5f + 0.5f * view.x / halfWidth, 0.5f + 0.5f * view.y / halfHeight, view.z};
}

Vec3 Camera::ViewportToWorld(Vec3 viewport) const {
  const float depth = viewport.z;
  const float halfHeight = depth * TanHalfFov();
  const float halfWidth = halfHeight * Aspect();
  const Vec3 view{(viewport.x * 2.0f - 1.0f) * halfWidth, (viewport.y * 2.0f - 1.0f) * halfHeight,
                  depth};
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * view;
}

ViewRay Camera::ViewportPointToRay(Vec2 viewport) const {
  const Vec3 onNear = ViewportToWorld(Vec3(viewport, nearClip));
  // One unit deeper along the same viewport point; the difference of the two gives the direction.
  const Vec3 onFar = ViewportToWorld(Vec3(viewport, nearClip + 1.0f));
  return {onNear, glm::normalize(onFar - onNear)};
}

ViewRay Camera::ScreenPointToRay(Vec2 screenPixels) const {
  return ViewportPointToRay(screenPixels / ScreenSize());
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
  const Vec3 viewport = WorldToViewport(world);
  return {Vec2(viewport) * ScreenSize(), viewport.z};
}

Vec3 Camera::ScreenToWorld(Vec3 screenPixelsAndDepth) const {
  return ViewportToWorld({Vec2(screenPixelsAndDepth) / ScreenSize(), screenPixelsAndDepth.z});
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  const Mat4 pose = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

}  // namespace pc
