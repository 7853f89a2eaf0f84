/*
 * Gives tween tests a world whose constructor installs the tween system and whose time moves only
 * when a test calls Step, plus a rotation comparison that tolerates small rounding differences.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tweens.h"

namespace pctest {

// A world with the tween system and a hand-stepped clock.
class TweenFixture : public testing::Test {
 protected:
  TweenFixture() { pc::InstallTweens(world_); }

  pc::Transform& Make(const std::string& name, pc::Vec3 position = pc::Vec3(0.0f)) {
    pc::SceneObject& object = world_.CreateObject(name);
    object.GetTransform().SetPosition(position);
    return object.GetTransform();
  }
  void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) world_.Frame(dt);
  }
  pc::TweenSystem& Tweens() { return pc::TweenSystem::Of(world_); }

  pc::World world_;
  std::vector<std::string> events_;
};

// Same orientation, whatever Euler angles produced it.
inline testing::AssertionResult SameRotation(pc::Quat a, pc::Quat b) {
  // Quaternions q and -q are the same rotation, so the sign of the dot product is dropped; 0.9999
  // allows about 1.6 degrees of difference.
  const float dot = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  if (dot > 0.9999f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "rotations differ (|dot| " << dot << ")";
}

}  // namespace pctest
