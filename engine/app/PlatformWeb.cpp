// The game as a web page: the browser calls a frame per animation frame, the save folder is
// kept in the browser's storage, the canvas fills the page. The page (web/shell.html) calls
// the functions exported at the end of this file.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/GameSession.h"
#include "engine/app/Platform.h"
#include "engine/app/Window.h"
#include "engine/app/WindowedRun.h"
#include "engine/core/World.h"
#include "engine/render/FrameStats.h"

// EM_ASM's JavaScript names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace pc {

const bool kLoopBlocks = false;
const bool kBackgroundCommits = false;

namespace {

// The running game, for the browser's frame callbacks and the page's calls. It outlives
// RunGame's stack, which the browser's loop leaves behind.
std::unique_ptr<WindowedRun> g_run;

// Whether play was paused at the last frame the page was told of (-1: not told yet).
int g_toldPaused = -1;

void AnimationFrame() {
  if (g_run->Step()) {
    // The page keeps the screen awake while the game is played, not behind its title or pause.
    const int paused = g_run->Session().GetWorld().PlayPaused() ? 1 : 0;
    if (paused != g_toldPaused) {
      g_toldPaused = paused;
      EM_ASM(
          {
            if (Module.onPlayPaused) Module.onPlayPaused(!!$0);
          },
          paused);
    }
    return;
  }
  emscripten_cancel_main_loop();
  const int status = g_run->Finish();
  EM_ASM(
      {
        if (Module.onGameEnded) Module.onGameEnded($0);
      },
      status);
}

// The page's answer to a call: kept until the next call of the same kind.
const char* Answer(std::string& keep, const nlohmann::json& value) {
  keep = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return keep.c_str();
}

nlohmann::json Figures(const FrameStats& stats) {
  return {{"frames", stats.Count()},
          {"medianMs", stats.Median() * 1000.0},
          {"p95Ms", stats.Percentile(95.0) * 1000.0},
          {"p99Ms", stats.Percentile(99.0) * 1000.0}};
}

}  // namespace

int RunWindowedLoop(std::unique_ptr<WindowedRun> run) {
  g_run = std::move(run);
  // clang-format off
  EM_ASM({ if (Module.onGameStarted) Module.onGameStarted(); });
  // clang-format on
  // The browser paces the frames (requestAnimationFrame); this call does not come back.
  emscripten_set_main_loop(AnimationFrame, 0, 1);
  return 0;
}

std::optional<std::filesystem::path> PlatformSaveDir() {
  // The page mounts its lasting folder here before the game starts.
  return std::filesystem::path("/save");
}

void AdjustWindowSettings(WindowSettings& settings) {
  // The canvas's size comes from the page's layout (it fills the browser window's safe area);
  // this is its size before the first layout change.
  settings.width = EM_ASM_INT({
    var box = Module.canvas ? Module.canvas.getBoundingClientRect() : null;
    return Math.max(1, (box && box.width > 0 ? box.width : window.innerWidth) | 0);
  });
  settings.height = EM_ASM_INT({
    var box = Module.canvas ? Module.canvas.getBoundingClientRect() : null;
    return Math.max(1, (box && box.height > 0 ? box.height : window.innerHeight) | 0);
  });
  settings.mustFitScreen = false;
}

bool DisplayMayExist() { return true; }

// The browser's GL is the browser's.
void PrepareGraphicsDriver() {}

void SaveLanded() {
  // clang-format off
  EM_ASM({ if (Module.onSaveLanded) Module.onSaveLanded(); });
  // clang-format on
}

// The page's tabs settle among themselves which one plays on the save.
bool ClaimSaveFolder(const std::filesystem::path& /*folder*/, std::string& /*error*/) {
  return true;
}

}  // namespace pc

extern "C" {

// The game's state as the desktop's --dump-state writes it, as JSON text; "null" before the
// game runs.
EMSCRIPTEN_KEEPALIVE const char* pebblecove_state() {
  static std::string keep;
  if (!pc::g_run || pc::g_run->Finished()) return pc::Answer(keep, nullptr);
  return pc::Answer(keep, pc::g_run->Session().DumpState());
}

// Frame times kept with the frameStats flag: between frames and worked within them.
EMSCRIPTEN_KEEPALIVE const char* pebblecove_frame_stats() {
  static std::string keep;
  if (!pc::g_run) return pc::Answer(keep, nullptr);
  return pc::Answer(
      keep, {{"interval", pc::Figures(pc::g_run->Stats())},
             {"work", pc::Figures(pc::g_run->WorkStats())},
             {"checkpoints", pc::g_run->Session().CheckpointCount()},
             {"slowestCheckpointMs", pc::g_run->Session().LongestCheckpointSeconds() * 1000.0}});
}

// The page is hidden or closing: no frame may follow, so the game pauses and saves now. 1 when
// the save landed (or there is no game), 0 when it could not be written.
EMSCRIPTEN_KEEPALIVE int pebblecove_enter_background() {
  if (!pc::g_run) return 1;
  return pc::g_run->EnterBackground() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void pebblecove_leave_background() {
  if (pc::g_run) pc::g_run->LeaveBackground();
}

// The page's "Save recording": everything recorded so far is written out to the recording's
// file, which the page then offers as a download. 1 when there is a recording.
EMSCRIPTEN_KEEPALIVE int pebblecove_flush_recording() {
  if (!pc::g_run) return 0;
  return pc::g_run->Session().FlushRecording() ? 1 : 0;
}

}  // extern "C"
