#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/app/Platform.h"
#include "engine/app/Window.h"
#include "engine/app/WindowedRun.h"
#include "engine/core/Log.h"
#include "engine/save/SaveFolderLock.h"

namespace pc {

const bool kLoopBlocks = true;
const bool kBackgroundCommits = true;

namespace {
// The most drawing threads the software renderer takes.
constexpr int kMaxSoftwareDrawingThreads = 16;
}  // namespace

int RunWindowedLoop(std::unique_ptr<WindowedRun> run) {
  while (run->Step()) {
  }
  return run->Finish();
}

std::optional<std::filesystem::path> PlatformSaveDir() { return std::nullopt; }

void AdjustWindowSettings(WindowSettings& /*settings*/) {}

bool DisplayMayExist() {
  for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

void PrepareGraphicsDriver() {
  // Without a GPU, Mesa's software renderer draws with one thread per core the game may run
  // on, and each frame waits for the last of them. A thread put aside for a moment (the
  // game's own thread, the X server) then leaves its share of the frame standing while the
  // others idle. One thread more than the cores keeps every core drawing to the frame's end:
  // on two cores the 95th-percentile frame is a tenth to a quarter shorter. A setting the
  // player made stands; any other driver ignores it.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
  const int threads = std::clamp(CPU_COUNT(&cores) + 1, 2, kMaxSoftwareDrawingThreads);
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), /*overwrite=*/0);
}

void SaveLanded() {}

bool ClaimSaveFolder(const std::filesystem::path& folder, std::string& error) {
  // Held until the process ends; the system lets go of it then, however it ends.
  static std::unique_ptr<SaveFolderLock> claim;
  std::string why;
  switch (SaveFolderLock::Acquire(folder, &claim, &why)) {
    case SaveFolderLock::Outcome::Held:
      return true;
    case SaveFolderLock::Outcome::InUse:
      error = why;
      return false;
    case SaveFolderLock::Outcome::Unguarded:
      break;
  }
  if (!why.empty()) Log::Warning(why + "; a second game on this save would go unnoticed");
  return true;
}

}  // namespace pc
