#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

class World;

// A ray in world space; `direction` has unit length.
struct ViewRay {
  Vec3 origin{0.0f};
  Vec3 direction{kForward};
  Vec3 PointAt(float distance) const { return origin + direction * distance; }
};

// A perspective view from its object's transform: it looks along the transform's +Z with +Y
// up, and fills the whole screen (so its aspect is the screen's).
//
// Viewport coordinates: x 0..1 from the left edge to the right, y 0..1 from the bottom edge
// to the top, z the distance along the view direction (negative behind the camera).
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  // Marks the main camera when the scene does not tag it "MainCamera".
  bool isMain = false;

  // The first active and enabled camera tagged "MainCamera" or flagged `isMain`, in scene
  // order; failing that, the first active and enabled camera (while the follow camera is
  // switched off for a showcase flight, the showcase camera is the view). nullptr if none.
  static Camera* Main(World& world);

  float Aspect() const;
  Vec3 WorldToViewport(Vec3 world) const;
  // (x, y) in viewport coordinates, z = distance along the view direction.
  Vec3 ViewportToWorld(Vec3 viewport) const;
  // Starts on the near plane, through the viewport point.
  ViewRay ViewportPointToRay(Vec2 viewport) const;
  // Screen pixels, origin bottom-left (see Screen).
  ViewRay ScreenPointToRay(Vec2 screenPixels) const;
  Vec3 WorldToScreen(Vec3 world) const;
  Vec3 ScreenToWorld(Vec3 screenPixelsAndDepth) const;

  // For drawing: world to view space (+Z forward, so left-handed) and view to clip space
  // (OpenGL depth range -1..1).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;

 private:
  Vec2 ScreenSize() const;
  float TanHalfFov() const;
};

}  // namespace pc
