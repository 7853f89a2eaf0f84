#include <cstdlib>

#include "engine/app/Platform.h"
#include "engine/app/Window.h"
#include "engine/app/WindowedRun.h"

namespace pc {

const bool kLoopBlocks = true;
const bool kBackgroundCommits = true;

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

void SaveLanded() {}

}  // namespace pc
