// Headless start of the real game until its first frame has run: content check, save file,
// boot scene, game scene, island build; and the look at the islands alone.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/app/GameSession.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "game/GameComponents.h"
#include "game/managers/IslandCheck.h"

namespace {

void BM_BootToFirstFrame(benchmark::State& state) {
  const auto saveDir = std::filesystem::temp_directory_path() / "pebblecove-boot-bench";
  pc::Options options;
  options.headless = true;
  options.contentDir = PEBBLECOVE_CONTENT_DIR;
  options.saveDir = saveDir;
  for (auto _ : state) {
    std::string error;
    auto session = pc::GameSession::Create(options, Pebblecove::MakeGameHooks(), error);
    if (!session || !session->Boot()) {
      state.SkipWithError(error.c_str());
      break;
    }
    session->Frame();  // boot scene runs, game scene loads at the end of the frame
    session->Frame();  // game scene starts: the island is built
    benchmark::DoNotOptimize(session.get());
  }
  std::filesystem::remove_all(saveDir);
}
BENCHMARK(BM_BootToFirstFrame)->Unit(benchmark::kMillisecond);

// The part of the start that looks at the islands, on content already read.
void BM_IslandCheck(benchmark::State& state) {
  pc::ComponentRegistry registry;
  Pebblecove::RegisterGameComponents(registry);
  pc::ContentLibrary content(PEBBLECOVE_CONTENT_DIR, registry);
  if (!content.ValidateAll().empty()) {
    state.SkipWithError("the content does not read");
    return;
  }
  for (auto _ : state) {
    std::vector<std::string> problems = Mgr::CheckIslands(content);
    benchmark::DoNotOptimize(problems.data());
  }
}
BENCHMARK(BM_IslandCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
