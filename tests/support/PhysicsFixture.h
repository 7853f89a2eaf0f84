/*
 * Builds small physics scenes in code and logs their contacts as text. The helpers create objects
 * with colliders, Listen attaches a recorder to one of them, Steps advances the world, and contact
 * hooks append lines to the journal shared with Recorder. TakeJournal then hands those lines to
 * the test.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/Recorder.h"

namespace pctest {

// Writes "<label>.begin:<other object>", ".persist:" and ".end:" into the journal.
class ContactRecorder : public pc::Component {
 public:
  explicit ContactRecorder(std::string name) : label(std::move(name)) {}
  std::string label;

 protected:
  void Note(const char* phase, pc::Collider& other) {
    // With label "a" and a first touch on an object named "Floor", this writes "a.begin:Floor".
    Journal().push_back(label + "." + phase + ":" + other.Object().Name());
  }
  void OnContactBegin(pc::Collider& other) override { Note("begin", other); }
  void OnContactPersist(pc::Collider& other) override { Note("persist", other); }
  void OnContactEnd(pc::Collider& other) override { Note("end", other); }
};

// A world with physics installed and helpers to build tiny scenes in code. Frames are 0.02 s,
// so every frame is exactly one physics step.
class PhysicsFixture : public testing::Test {
 protected:
  static constexpr float kStep = pc::World::kPhysicsStep;

  PhysicsFixture() {
    // The journal is a static that outlives each fixture, so lines left by an earlier test would
    // otherwise show up in this one.
    Journal().clear();
    // Physics must be installed before the lookup below, which fetches the system from the world.
    pc::InstallPhysics(world_);
    physics_ = world_.GetSystem<pc::PhysicsSystem>();
  }

  pc::SceneObject& Object(const std::string& name, pc::Vec3 position) {
    pc::SceneObject& o = world_.CreateObject(name);
    o.GetTransform().SetPosition(position);
    return o;
  }
  pc::BoxCollider& Box(const std::string& name, pc::Vec3 position, pc::Vec3 size,
                       bool trigger = false) {
    pc::SceneObject& o = Object(name, position);
    auto& box = o.AddComponent<pc::BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return box;
  }
  // A dynamic ball of radius 0.5 that does not fall unless asked.
  pc::SphereCollider& Ball(const std::string& name, pc::Vec3 position, bool gravity = false) {
    pc::SceneObject& o = Object(name, position);
    // The radius is not set here, so the ball's size rests on the collider's default.
    auto& ball = o.AddComponent<pc::SphereCollider>();
    o.AddComponent<pc::RigidBody>().useGravity = gravity;
    return ball;
  }
  ContactRecorder& Listen(pc::Component& on, const std::string& label) {
    // The recorder goes on the object that owns the given component, so a collider returned by Box
    // or Ball can be passed directly.
    return on.Object().AddComponent<ContactRecorder>(label);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world_.Frame(kStep);
  }
  std::vector<std::string> TakeJournal() {
    std::vector<std::string> out;
    // Swapping with an empty vector also clears the journal, so the next call returns only lines
    // written since this one.
    out.swap(Journal());
    return out;
  }

  pc::World world_;
  pc::PhysicsSystem* physics_ = nullptr;
};

}  // namespace pctest
