// One tween update with 1,000, 10,000 and 100,000 move tweens running on distinct transforms:
// the frame budget of a screen full of flying coins and fish. Goal: 10,000 in at most 1 ms.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_TweenUpdate(benchmark::State& state) {
  pc::World world;
  pc::TweenSystem& tweens = pc::TweenSystem::Of(world);
  const int count = static_cast<int>(state.range(0));
  tweens.SetCapacity(count, 0);
  for (int i = 0; i < count; ++i) {
    pc::Transform& t = world.CreateObject("Coin").GetTransform();
    t.SetPosition({static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)});
    // Endless restarting loops keep every tween running however long the benchmark runs.
    pc::MoveTo(t, {0.0f, 5.0f, 0.0f}, 2.0f + static_cast<float>(i % 7) * 0.1f).SetLoops(-1);
  }
  for (auto _ : state) tweens.OnTweens(world, kFrame);
  benchmark::DoNotOptimize(world.Roots().back()->GetTransform().Position());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same with jumps under a parent: world-space writes through a parent transform.
void BM_TweenUpdateJumpsUnderParent(benchmark::State& state) {
  pc::World world;
  pc::TweenSystem& tweens = pc::TweenSystem::Of(world);
  const int count = static_cast<int>(state.range(0));
  pc::SceneObject& level = world.CreateObject("Level");
  level.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
  for (int i = 0; i < count; ++i) {
    pc::Transform& t = world.CreateObject("Fish", &level).GetTransform();
    pc::JumpTo(t, {0.0f, 1.0f, 5.0f}, 8.0f, 1, 1.0f).SetLoops(-1);
  }
  for (auto _ : state) tweens.OnTweens(world, kFrame);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenUpdateJumpsUnderParent)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
