/*
 * Makes the physics usable from content and from a world: one function binds component and field
 * names to members, the other creates the system that simulates those components.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace pc {

namespace {
constexpr Vec3 kEarthGravity{0.0f, -9.81f, 0.0f};
}

void RegisterPhysicsComponents(ComponentRegistry& r) {
  // Collider fields are bound to getter and setter pairs, so a value written through the registry
  // also reaches FieldsChanged and the physics learns of it. The strings are the names content
  // uses, so renaming one breaks content that holds it.
  r.Register<BoxCollider>("BoxCollider")
      .Field("isTrigger", &BoxCollider::IsTrigger, &BoxCollider::SetIsTrigger)
      .Field("center", &BoxCollider::Center, &BoxCollider::SetCenter)
      .Field("size", &BoxCollider::Size, &BoxCollider::SetSize);
  r.Register<CapsuleCollider>("CapsuleCollider")
      .Field("isTrigger", &CapsuleCollider::IsTrigger, &CapsuleCollider::SetIsTrigger)
      .Field("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter)
      .Field("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius)
      .Field("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight);
  r.Register<SphereCollider>("SphereCollider")
      .Field("isTrigger", &SphereCollider::IsTrigger, &SphereCollider::SetIsTrigger)
      .Field("center", &SphereCollider::Center, &SphereCollider::SetCenter)
      .Field("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
  // These are plain members: writing one notifies nobody.
  r.Register<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("drag", &RigidBody::drag)
      .Field("freezeRotation", &RigidBody::freezeRotation);
}

void InstallPhysics(World& world) {
  // A second call changes nothing, not even a gravity set since the first.
  if (world.GetSystem<PhysicsSystem>() != nullptr) return;
  world.AddSystem<PhysicsSystem>(world).SetGravity(kEarthGravity);
}

}  // namespace pc
