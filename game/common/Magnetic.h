#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {
class ComponentRegistry;
}

// Pulls every rigid body of the chosen layers inside a sphere towards the sphere's centre,
// on every physics step.
class Magnetic : public pc::Component {
 public:
  static void Register(pc::ComponentRegistry& registry);

  Magnetic() { UseHooks(pc::kPhysicsStepHook); }

  int32_t m_MagneticLayers = 0;  // layer mask: bit n = layer n
  pc::Vec3 m_Position{0.0f};     // centre, offset in world axes from the object
  float m_Radius = 0.0f;
  float m_Force = 0.0f;

 protected:
  void OnPhysicsStep() override;
};
