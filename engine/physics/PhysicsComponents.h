#pragma once

namespace pc {

class ComponentRegistry;
class World;

// Colliders, rigid bodies and the movement controller's components, for content to name.
void RegisterPhysicsComponents(ComponentRegistry& registry);
// Adds the PhysicsSystem to the world with the usual gravity (9.81 downwards).
void InstallPhysics(World& world);

}  // namespace pc
