/*
 * Finds the colliders overlapping a sphere on each physics step and applies an inverted explosion
 * to their bodies, with layers, offset, radius and strength taken from the registered fields.
 */
#include "game/common/Magnetic.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

void Magnetic::OnPhysicsStep() {
  auto* physics = GetWorld().GetSystem<pc::PhysicsSystem>();
  if (physics == nullptr) return;
  const pc::Vec3 centre = GetTransform().Position() + m_Position;
  const auto mask = static_cast<uint32_t>(m_MagneticLayers);
  for (pc::Collider* collider : physics->OverlapSphere(centre, m_Radius, mask)) {
    // Looked up on the collider's own object; a collider with no body there is skipped.
    auto* body = collider->Object().GetComponent<pc::RigidBody>();
    if (body == nullptr) continue;
    pc::Log::Debug(collider->Object().Name());
    // The minus turns the outward push into a pull: m_Force 10 goes in as -10.
    body->AddExplosionForce(-m_Force, GetTransform().Position() + m_Position, m_Radius);
  }
}

void Magnetic::Register(pc::ComponentRegistry& r) {
  r.Register<Magnetic>("Magnetic")
      .Field("m_MagneticLayers", &Magnetic::m_MagneticLayers)
      .Field("m_Position", &Magnetic::m_Position)
      .Field("m_Radius", &Magnetic::m_Radius)
      .Field("m_Force", &Magnetic::m_Force);
}
