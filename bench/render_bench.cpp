// Drawing the first island from the follow camera at the default portrait window size, into
// an offscreen window (Mesa's software renderer where there is no GPU), and the CPU side of
// it alone: the mesh generation done once per run.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/GameSession.h"
#include "engine/app/Window.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/GameComponents.h"

namespace {

void BM_DrawFirstIsland(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto window = pc::Window::Open(pc::WindowSettings{.vsync = false}, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto saveDir = std::filesystem::temp_directory_path() / "pebblecove-render-bench";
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
  session->Frame();
  session->Frame();
  for (auto _ : state) {
    renderer.Draw(world);
    glFinish();  // the frame is drawn, not only queued
  }
  session.reset();
  std::filesystem::remove_all(saveDir);
}
BENCHMARK(BM_DrawFirstIsland)->Unit(benchmark::kMillisecond)->UseRealTime();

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
