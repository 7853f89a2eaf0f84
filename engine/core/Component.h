#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Ref.h"

namespace pc {

class SceneObject;
class Transform;
class World;
class Collider;

// The per-frame hooks a component takes part in; it says so in its constructor, and the
// world calls only those, so nothing runs every frame without a reason.
enum HookFlags : uint8_t {
  kNoHooks = 0,
  kFrameHook = 1 << 0,
  kPhysicsStepHook = 1 << 1,
  kLateFrameHook = 1 << 2,
};

// Behaviour attached to a scene object. The world calls the hooks below; each says what
// already exists when it runs.
class Component : public RefTarget {
 public:
  Component() = default;
  virtual ~Component() = default;

  SceneObject& Object() const { return *object_; }
  Transform& GetTransform() const;
  World& GetWorld() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in hierarchy, and its created hook has run.
  bool IsActiveAndEnabled() const { return live_; }
  bool HasStarted() const { return started_; }

  template <class T>
  T* GetComponent() const;

 protected:
  void UseHooks(uint8_t flags) { hooks_ = static_cast<uint8_t>(hooks_ | flags); }

  // Whole template or scene exists, every reference bound; runs once, when the object is
  // first active in hierarchy.
  virtual void OnCreated() {}
  // After created; again after every disable.
  virtual void OnEnabled() {}
  // When disabled, when the object leaves the active hierarchy, or before destruction.
  virtual void OnDisabled() {}
  // At the first start flush after the component became active and enabled; everything
  // created in the same build or scene load has run its created hook.
  virtual void OnStarted() {}
  // Frame phase, after the physics steps of the frame.
  virtual void OnFrame() {}
  // Inside each fixed 0.02 s physics step, before the simulation.
  virtual void OnPhysicsStep() {}
  // After tweens and animation of the frame (camera follow, turn-towards).
  virtual void OnLateFrame() {}
  // Trigger contacts, reported after a physics step; `other` is the other collider.
  virtual void OnContactBegin(Collider& other) { (void)other; }
  virtual void OnContactPersist(Collider& other) { (void)other; }
  virtual void OnContactEnd(Collider& other) { (void)other; }
  // End of the frame in which it was destroyed; only if created ran.
  virtual void OnDestroyed() {}
  // Orderly quit, before the scene is torn down; the save batch is open.
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  // Place in the world's list of every component, and the kept lists by type it is on (one
  // bit per list; see World::ComponentsOf).
  uint32_t worldSlot_ = UINT32_MAX;
  uint64_t typeLists_ = 0;
  uint8_t hooks_ = kNoHooks;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // enabled hook ran and disabled hook has not run since
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
};

}  // namespace pc

// Component::GetComponent is defined there, once SceneObject is complete.
#include "engine/core/SceneObject.h"
