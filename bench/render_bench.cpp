// Drawing the first island from the follow camera into an offscreen window (Mesa's software
// renderer where there is no GPU), at the phone's portrait size and at twice it, with the
// player carrying no jars, 100 and 1,000 (of which the backpack shows its full stack); and the
// CPU side of it alone: the mesh generation done once per run.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/app/GameSession.h"
#include "engine/app/Window.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/save/SaveStore.h"
#include "game/GameComponents.h"

namespace {

// Frames run before drawing is timed: the jars of the save are on the back and the camera has
// settled behind the player.
constexpr int kWarmUpFrames = 30;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Arguments: window width, height (pixels), fish jars on the back, the scene's render scale in
// percent (fixed, as --render-scale does).
void BM_DrawFirstIsland(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int jars = static_cast<int>(state.range(2));
  const float scale = static_cast<float>(state.range(3)) / 100.0f;
  std::string error;
  auto window = pc::Window::Open(
      pc::WindowSettings{.title = "bench", .width = width, .height = height, .vsync = false},
      error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto saveDir = std::filesystem::temp_directory_path() / "pebblecove-render-bench";
  std::filesystem::remove_all(saveDir);
  {
    auto save = pc::SaveStore::Open(saveDir, &error);
    if (!save) {
      state.SkipWithError(error.c_str());
      return;
    }
    save->SetBool("IsFirstEnterGame", true);
    save->SetInt("BackPackFishAmount", jars);
  }
  pc::Options options;
  options.headless = true;
  options.contentDir = PEBBLECOVE_CONTENT_DIR;
  options.saveDir = saveDir;
  auto session = pc::GameSession::Create(options, Pebblecove::MakeGameHooks(), error);
  if (!session || !session->Boot()) {
    state.SkipWithError(error.c_str());
    return;
  }
  pc::World& world = session->GetWorld();
  pc::Screen::Of(world).SetSize(window->DrawableSize());
  pc::Renderer renderer;
  if (!renderer.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer.SetRenderScale(scale);
  for (int i = 0; i < kWarmUpFrames; ++i) session->Frame();
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    renderer.Draw(world);
    glFinish();  // the frame is drawn, not only queued
  }
  // The software renderer's threads too: steadier than the wall time on a shared machine.
  state.counters["cpu_ms"] = benchmark::Counter((ProcessCpuSeconds() - cpuBefore) * 1000.0 /
                                                static_cast<double>(state.iterations()));
  state.counters["pixels"] = window->DrawableSize().x * window->DrawableSize().y;
  session.reset();
  std::filesystem::remove_all(saveDir);
}
BENCHMARK(BM_DrawFirstIsland)
    ->ArgNames({"w", "h", "jars", "scale%"})
    ->Args({540, 960, 0, 100})
    ->Args({540, 960, 100, 100})
    ->Args({540, 960, 1000, 100})
    ->Args({1080, 1920, 0, 100})
    ->Args({1080, 1920, 100, 100})
    ->Args({1080, 1920, 1000, 100})
    ->Args({1080, 1920, 0, 70})
    ->Args({1080, 1920, 1000, 70})
    ->Args({1080, 1920, 0, 50})
    ->Args({1080, 1920, 1000, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GenerateAllMeshes(benchmark::State& state) {
  for (auto _ : state) {
    for (pc::MeshShape shape :
         {pc::MeshShape::Box, pc::MeshShape::Sphere, pc::MeshShape::Cylinder, pc::MeshShape::Cone,
          pc::MeshShape::Capsule, pc::MeshShape::Plane}) {
      benchmark::DoNotOptimize(pc::GenerateMesh(shape));
    }
  }
}
BENCHMARK(BM_GenerateAllMeshes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
