#pragma once

namespace pc {

class ComponentRegistry;
class World;

// Colliders and rigid bodies, for content to name (the movement controller's components are
// engine/motion's: RegisterMotionComponents).
void RegisterPhysicsComponents(ComponentRegistry& registry);
// Adds the PhysicsSystem to the world with the usual gravity (9.81 downwards).
void InstallPhysics(World& world);

}  // namespace pc
