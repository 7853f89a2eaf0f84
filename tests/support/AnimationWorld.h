#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/World.h"

namespace pctest {

// A tiny character model in code: "Model" with "Body" (holding "Head") and "ArmL", and an
// animation player on "Model"; clips are made in memory.
class AnimationWorld {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  AnimationWorld() {
    pc::InstallAnimation(world);
    model = &world.CreateObject("Model");
    body = &world.CreateObject("Body", model);
    head = &world.CreateObject("Head", body);
    arm = &world.CreateObject("ArmL", model);
    head->GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
  }

  pc::AnimationSystem& System() { return *world.GetSystem<pc::AnimationSystem>(); }
  pc::AnimationPlayer& AddPlayer() {
    return *(player = &model->AddComponent<pc::AnimationPlayer>());
  }

  // A clip that nods the head to `pitch` degrees at its middle and lifts the body by `lift`.
  void AddClip(const std::string& name, float length, bool loop, float pitch = 0.0f,
               float lift = 0.0f) {
    const float half = length / 2.0f;
    System().Clips().AddJson(
        name, {{"length", length},
               {"loop", loop},
               {"tracks",
                {{{"part", "Head"},
                  {"property", "rotation"},
                  {"keys", {{0, {0, 0, 0}}, {half, {pitch, 0, 0}}, {length, {0, 0, 0}}}}},
                 {{"part", "Body"},
                  {"property", "position"},
                  {"keys", {{0, {0, 0, 0}}, {half, {0, lift, 0}}, {length, {0, 0, 0}}}}}}}});
  }

  // Steps whole frames covering `seconds`.
  void Run(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) world.Frame(kFrame);
  }

  pc::World world;
  pc::SceneObject* model = nullptr;
  pc::SceneObject* body = nullptr;
  pc::SceneObject* head = nullptr;
  pc::SceneObject* arm = nullptr;
  pc::AnimationPlayer* player = nullptr;
};

}  // namespace pctest
