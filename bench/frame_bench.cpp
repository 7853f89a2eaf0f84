// Frames of the busiest island headless with the built-in player playing: the real game session
// on the real content folder, as `--headless --autoplay` runs it. Counts the heap allocations of
// each frame with a counting operator new of this program's own, and tells apart the frames in
// which nothing is in flight (no tween, no delayed call, no checkpoint): those should allocate
// nothing at all.
//
// With FRAME_BENCH_TRACE set, it also prints where the quiet frames (with "all": all frames)
// allocated, one call stack per line as "binary(+offset)" addresses, most frequent first
// (`addr2line -f -C -e` reads them).
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string_view>
#include <vector>

#include "engine/app/GameSession.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameComponents.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

// Call stacks of allocations while tracing, in a fixed store (taking them must not allocate
// through operator new; backtrace itself only uses malloc).
constexpr int kTraceDepth = 12;
constexpr int kTraceCapacity = 4096;
struct Trace {
  void* frames[kTraceDepth];
  int depth = 0;
};
Trace gTraces[kTraceCapacity];
int gTraceCount = 0;
bool gTracing = false;
thread_local bool tInTrace = false;

void* Allocate(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gTracing && !tInTrace && gTraceCount < kTraceCapacity) {
    tInTrace = true;
    Trace& trace = gTraces[gTraceCount++];
    trace.depth = backtrace(trace.frames, kTraceDepth);
    tInTrace = false;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto alignment = static_cast<std::size_t>(align);
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every global form, so no allocation of the game slips past the count.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBusiestIsland = 1;      // the island with the most objects
constexpr double kWarmUpSeconds = 60;  // pools, caches and the first catches settle

// The game on island `island`, fresh otherwise, played by the built-in player.
std::unique_ptr<pc::GameSession> StartOnIsland(const std::filesystem::path& saveDir, int island,
                                               std::string& error) {
  std::filesystem::remove_all(saveDir);
  std::filesystem::create_directories(saveDir);
  {
    auto save = pc::SaveStore::Open(saveDir, &error);
    if (!save) return nullptr;
    save->SetInt("CurrentLevelIndex", island);
    save->SetBool("IsFirstEnterGame", true);
  }
  pc::Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = 1;
  options.contentDir = PEBBLECOVE_CONTENT_DIR;
  options.saveDir = saveDir;
  auto session = pc::GameSession::Create(options, Pebblecove::MakeGameHooks(), error);
  if (!session || !session->Boot()) return nullptr;
  return session;
}

// Nothing moving through the air and nothing waiting to happen: no tween or sequence running,
// no timed routine pending.
bool Quiet(pc::World& world) {
  const pc::TweenSystem& tweens = pc::TweenSystem::Of(world);
  return tweens.ActiveTweenCount() == 0 && tweens.ActiveSequenceCount() == 0 &&
         world.PendingRoutineCount() == 0;
}

// Prints the traced stacks, grouped, most frequent first.
void PrintTraces() {
  gTracing = false;
  std::map<std::vector<void*>, int> counts;
  for (int i = 0; i < gTraceCount; ++i) {
    const Trace& t = gTraces[i];
    // Frame 0 is Allocate, 1 is operator new: start at the caller.
    std::vector<void*> key(t.frames + std::min(2, t.depth), t.frames + t.depth);
    ++counts[key];
  }
  std::vector<std::pair<int, std::vector<void*>>> sorted;
  for (auto& [stack, count] : counts) sorted.emplace_back(count, stack);
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [count, stack] : sorted) {
    std::fprintf(stderr, "== %d allocations from:\n", count);
    backtrace_symbols_fd(stack.data(), static_cast<int>(stack.size()), STDERR_FILENO);
  }
}

void BM_BusiestIslandFrame(benchmark::State& state) {
  const auto saveDir = std::filesystem::temp_directory_path() / "pebblecove-frame-bench";
  std::string error;
  auto session = StartOnIsland(saveDir, kBusiestIsland, error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  pc::World& world = session->GetWorld();
  session->RunFor(kWarmUpSeconds);

  uint64_t allAllocations = 0;
  uint64_t quietFrames = 0;
  uint64_t quietAllocations = 0;
  uint64_t quietFramesAllocating = 0;
  uint64_t mostInAQuietFrame = 0;
  const char* traceWhat = std::getenv("FRAME_BENCH_TRACE");
  const bool trace = traceWhat != nullptr;
  const bool traceAll = trace && std::string_view(traceWhat) == "all";
  for (auto _ : state) {
    const bool quietBefore = Quiet(world);
    const int checkpoints = session->CheckpointCount();
    const int tracedBefore = gTraceCount;
    gTracing = traceAll || (trace && quietBefore);
    const uint64_t before = gAllocations.load(std::memory_order_relaxed);
    session->Frame(kFrame);
    const uint64_t made = gAllocations.load(std::memory_order_relaxed) - before;
    gTracing = false;
    allAllocations += made;
    if (!quietBefore || !Quiet(world) || session->CheckpointCount() != checkpoints) {
      if (!traceAll) gTraceCount = tracedBefore;  // only quiet frames are traced
    } else {
      ++quietFrames;
      quietAllocations += made;
      if (made > 0) ++quietFramesAllocating;
      mostInAQuietFrame = std::max(mostInAQuietFrame, made);
    }
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["game_s_per_s"] =
      benchmark::Counter(frames * static_cast<double>(kFrame), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allAllocations) / frames;
  state.counters["quiet_frames"] = static_cast<double>(quietFrames);
  state.counters["quiet_allocs_per_frame"] =
      quietFrames > 0 ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames)
                      : 0.0;
  state.counters["quiet_frames_allocating"] = static_cast<double>(quietFramesAllocating);
  state.counters["quiet_most_allocs"] = static_cast<double>(mostInAQuietFrame);
  state.counters["objects"] = static_cast<double>([&] {
    size_t count = 0;
    auto countTree = [&](auto& self, const pc::SceneObject& o) -> void {
      ++count;
      for (const auto& child : o.Children()) self(self, *child);
    };
    for (const auto& root : world.Roots()) countTree(countTree, *root);
    return count;
  }());
  if (trace) PrintTraces();
  session.reset();
  std::filesystem::remove_all(saveDir);
}
// 100 s of game time after the warm-up; the same frames every run.
BENCHMARK(BM_BusiestIslandFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace

BENCHMARK_MAIN();
