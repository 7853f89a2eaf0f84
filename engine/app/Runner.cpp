#include "engine/app/Runner.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "engine/app/Platform.h"
#include "engine/app/ProgressLine.h"
#include "engine/app/Window.h"
#include "engine/app/WindowedRun.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTimes.h"
#include "engine/core/World.h"
#include "engine/input/Haptics.h"
#include "engine/input/Screen.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Renderer.h"
#include "engine/save/SaveStore.h"

namespace pc {
namespace {

std::atomic<bool> g_quitSignal{false};

void OnSignal(int /*signal*/) { g_quitSignal = true; }

int Fail(const std::string& message) {
  std::fprintf(stderr, "pebblecove: %s\n", message.c_str());
  return 2;
}

// Everything a flag names must be usable before the save file is touched.
std::string CheckFiles(const Options& options) {
  std::error_code ec;
  if (!options.script.empty() && !std::filesystem::is_regular_file(options.script, ec)) {
    return "cannot read script " + options.script.string();
  }
  if (!options.script.empty() && !std::ifstream(options.script)) {
    return "cannot read script " + options.script.string();
  }
  if (!options.dumpState.empty()) {
    const auto dir = std::filesystem::absolute(options.dumpState, ec).parent_path();
    if (!std::filesystem::is_directory(dir, ec)) {
      return "cannot write state dump " + options.dumpState.string() + ": no folder " +
             dir.string();
    }
  }
  if (!std::filesystem::is_directory(options.contentDir, ec)) {
    return "cannot read content folder " + options.contentDir.string();
  }
  // Last: the only check that leaves something behind, the report's folder.
  if (!options.report.empty()) {
    std::filesystem::create_directories(options.report, ec);
    if (!std::filesystem::is_directory(options.report, ec)) {
      return "cannot create report folder " + options.report.string();
    }
  }
  return {};
}

// Wall-clock seconds since the previous call (0 on the first).
class WallClock {
 public:
  double Lap() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double seconds = last_ == 0 ? 0.0
                                      : static_cast<double>(now - last_) /
                                            static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    return seconds;
  }

 private:
  Uint64 last_ = 0;
};

// A quit signal before the first frame: nobody has played, so there is nothing to keep. The
// quit pass would write the boot's state back and mark the game as played before; whatever
// the boot wrote is rolled back instead, and neither save nor dump is written.
int QuitBeforeTheFirstFrame(std::unique_ptr<GameSession> session) {
  if (SaveStore* save = session->Save(); save != nullptr && save->TakeHeldWrites()) {
    save->RollbackBatch();
  }
  session.reset();
  return 0;
}

}  // namespace

bool QuitSignalled() { return g_quitSignal.load(); }

void InstallQuitSignals() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);  // the terminal closed
  std::signal(SIGUSR1, SIG_IGN);
  std::signal(SIGUSR2, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);  // a log reader that went away fails the write, not the game
  // A signal mask is inherited: started with these blocked, the game could never be ended by
  // them, and one sent early would wait unseen until the end.
  sigset_t quit;
  sigemptyset(&quit);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&quit, signal);
  sigprocmask(SIG_UNBLOCK, &quit, nullptr);
}

int RunGame(int argc, char** argv, const std::filesystem::path& defaultContent,
            const GameHooks& hooks) {
  return RunGame(argc, argv,
                 ContentSearch{.dir = defaultContent, .looked = {defaultContent}, .found = true},
                 hooks);
}

int RunGame(int argc, char** argv, const ContentSearch& content, const GameHooks& hooks) {
  const std::filesystem::path& defaultContent = content.dir;
  // First of all (main has done it already): a signal asks for the orderly quit, which saves
  // once the game has played; one that comes before its first frame ends the run where it is,
  // with nothing written.
  InstallQuitSignals();
  std::string error;
  bool exitNow = false;
  std::optional<Options> options = ParseOptions(argc, argv, defaultContent, error, exitNow);
  if (exitNow) {
    std::printf("%s", error.c_str());
    return 0;
  }
  if (!options) return Fail(error);
  Log::SetOutputLevel(options->logLevel);
  StartupTimes::Begin();
  if (std::string ignored = HeadlessIgnoredWarning(*options); !ignored.empty()) {
    Log::Warning(ignored);
  }
  if (QuitSignalled()) return 0;
  if (!content.found && options->contentDir == content.dir) return Fail(content.Problem());
  if (std::string problem = CheckFiles(*options); !problem.empty()) return Fail(problem);
  options->claimSaveFolder = true;

  // The window comes first: without a display nothing of the save is touched.
  std::unique_ptr<Window> window;
  if (!options->headless) {
    WindowSettings settings{.vsync = !options->frameStats, .iconPng = hooks.windowIcon};
    if (options->windowWidth && options->windowHeight) {
      settings.width = *options->windowWidth;
      settings.height = *options->windowHeight;
      settings.mustFitScreen = true;
    }
    // A scale fixed below 1 never draws the scene straight into the window, and the picture's
    // copy up is cheapest onto a window without a depth buffer (a software renderer copies it
    // row by row instead of shading each pixel).
    settings.depthBuffer = !(options->renderScale && *options->renderScale < kMaxRenderScale);
    AdjustWindowSettings(settings);
    window = Window::Open(settings, error);
    if (!window) return Fail(error);
    StartupTimes::Step("window opened");
  }

  if (QuitSignalled()) return 0;
  std::unique_ptr<GameSession> session = GameSession::Create(*options, hooks, error);
  // An empty error: a quit signal came while the content was read, before the save was opened.
  if (!session) return error.empty() ? 0 : Fail(error);
  World& world = session->GetWorld();
  Renderer* renderer = nullptr;
  if (window) {
    Screen::Of(world).SetSize(window->DrawableSize());
    renderer = &world.AddSystem<Renderer>();
    if (!renderer->Init(error)) return Fail(error);
    if (options->renderScale) renderer->SetRenderScale(*options->renderScale);
    // A window plays sound; headless runs keep the game's silent backend.
    if (AudioSystem* audio = world.GetSystem<AudioSystem>()) audio->SetBackend(MakeSoundBackend());
    Haptics::Of(world).SetDevice(MakeHapticsDevice());
    StartupTimes::Step("renderer's shaders and sound");
  }

  if (QuitSignalled()) return QuitBeforeTheFirstFrame(std::move(session));
  if (!session->Boot())
    return Fail("cannot load the boot scene from " + options->contentDir.string());
  StartupTimes::Step("boot scene built");
  if (QuitSignalled()) return QuitBeforeTheFirstFrame(std::move(session));

  const double limit = options->seconds.value_or(1e300);
  if (window) {
    return RunWindowedLoop(
        std::make_unique<WindowedRun>(std::move(session), std::move(window), *renderer, limit));
  }
  // Headless frames are timed between the loop's checks, one check before each frame.
  FrameStats stats;
  WallClock wall;
  double wallTotal = 0.0;
  ProgressLine progress(isatty(fileno(stderr)) != 0);
  int checkpoints = session->CheckpointCount();
  double nextStatsAt = options->statsEvery.value_or(0.0);
  session->RunFor(limit, [&] {
    const bool checkpointed = std::exchange(checkpoints, session->CheckpointCount()) != checkpoints;
    if (const double seconds = wall.Lap(); seconds > 0.0) {
      if (options->frameStats && checkpointed) {
        stats.AddCheckpointFrame(seconds);
      } else if (options->frameStats) {
        stats.Add(seconds);
      }
      wallTotal += seconds;
    }
    const std::string line =
        progress.Update(world.Time(), wallTotal, [&] { return session->ProgressText(); });
    if (!line.empty()) std::fputs(line.c_str(), stderr);
    if (options->statsEvery && world.Time() + 1e-6 >= nextStatsAt) {
      std::printf("%s\n", session->LiveCounts().c_str());
      std::fflush(stdout);
      nextStatsAt += *options->statsEvery;
    }
    return g_quitSignal.load();
  });
  std::fputs(progress.Finish().c_str(), stderr);
  const int status = EndRun(*session, options->frameStats ? &stats : nullptr, 0);
  session.reset();
  return status;
}

}  // namespace pc
