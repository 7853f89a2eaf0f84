// The animation phase of one frame with the character's two models (male and female), each
// a six-part model with a tool, on the shipped clips: the per-frame cost of the catch loop.
#include <benchmark/benchmark.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

pc::AnimationPlayer& BuildModel(pc::World& world, const char* name) {
  pc::SceneObject& model = world.CreateObject(name);
  pc::SceneObject& body = world.CreateObject("Body", &model);
  world.CreateObject("Head", &body);
  for (const char* limb : {"ArmL", "LegL", "LegR"}) world.CreateObject(limb, &body);
  pc::SceneObject& arm = world.CreateObject("ArmR", &body);
  world.CreateObject("Rod", &arm);
  world.CreateObject("Net", &arm);
  return model.AddComponent<pc::AnimationPlayer>();
}

struct TwoModels {
  pc::ComponentRegistry registry;
  pc::ContentLibrary content{PEBBLECOVE_CONTENT_DIR, registry};
  pc::World world{{.content = &content}};
  pc::AnimationPlayer* male = nullptr;
  pc::AnimationPlayer* female = nullptr;
  int64_t catches = 0;

  TwoModels() {
    pc::InstallAnimation(world);
    male = &BuildModel(world, "Male");
    female = &BuildModel(world, "Female");
  }
  pc::AnimationSystem& System() { return *world.GetSystem<pc::AnimationSystem>(); }

  // What the character's animation controller asks for on a still frame in a pond.
  void RequestFishing() {
    male->CrossFade("fishing", 0.25f);
    male->AddEvent(0.8f, [this] { ++catches; });
    female->CrossFade("fishing", 0.25f);
  }
};

// Advancing alone, both models fishing at full weight.
void BM_AdvanceTwoPlayers(benchmark::State& state) {
  TwoModels m;
  m.RequestFishing();
  for (int i = 0; i < 30; ++i) m.System().OnAnimation(m.world, kFrame);
  for (auto _ : state) m.System().OnAnimation(m.world, kFrame);
  benchmark::DoNotOptimize(m.catches);
}
BENCHMARK(BM_AdvanceTwoPlayers);

// The fishing request of every frame followed by the advance, as in the game.
void BM_RequestAndAdvanceTwoPlayers(benchmark::State& state) {
  TwoModels m;
  for (auto _ : state) {
    m.RequestFishing();
    m.System().OnAnimation(m.world, kFrame);
  }
  benchmark::DoNotOptimize(m.catches);
}
BENCHMARK(BM_RequestAndAdvanceTwoPlayers);

// Mid cross-fade from run to idle: two states blended on both models.
void BM_AdvanceTwoPlayersCrossFading(benchmark::State& state) {
  TwoModels m;
  m.male->Play("run");
  m.female->Play("womanRun");
  m.male->CrossFade("idle", 1e9f);  // stays mid-fade for the whole run
  m.female->CrossFade("idle", 1e9f);
  for (auto _ : state) m.System().OnAnimation(m.world, kFrame);
  benchmark::DoNotOptimize(m.catches);
}
BENCHMARK(BM_AdvanceTwoPlayersCrossFading);

}  // namespace

BENCHMARK_MAIN();
