#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace pc {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA, each channel 0..1.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

// Axes of the world: +X right, +Y up, +Z forward. Euler angles are degrees applied
// roll (Z) first, then pitch (X), then yaw (Y), so a yaw of +90 turns forward (+Z) to +X.
Quat QuatFromEuler(Vec3 degrees);
// Returns angles in [0, 360).
Vec3 EulerFromQuat(Quat q);

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

}  // namespace pc
