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
  r.Register<BoxCollider>("BoxCollider")
      .Field("isTrigger", &BoxCollider::isTrigger)
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  r.Register<CapsuleCollider>("CapsuleCollider")
      .Field("isTrigger", &CapsuleCollider::isTrigger)
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height);
  r.Register<SphereCollider>("SphereCollider")
      .Field("isTrigger", &SphereCollider::isTrigger)
      .Field("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius);
  r.Register<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("drag", &RigidBody::drag)
      .Field("freezeRotation", &RigidBody::freezeRotation);
}

void InstallPhysics(World& world) {
  if (world.GetSystem<PhysicsSystem>() != nullptr) return;
  world.AddSystem<PhysicsSystem>(world).SetGravity(kEarthGravity);
}

}  // namespace pc
