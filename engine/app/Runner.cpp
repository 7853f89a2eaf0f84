#include "engine/app/Runner.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "engine/app/ControllerStick.h"
#include "engine/app/PlayClock.h"
#include "engine/app/ProgressLine.h"
#include "engine/app/Window.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/input/SdlInput.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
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

bool WriteDump(GameSession& session, const std::filesystem::path& file) {
  std::ofstream out(file);
  if (!out) return false;
  // A save edited by hand may hold text that is not UTF-8: it is shown with replacement
  // characters rather than stopping the dump.
  out << session.DumpState().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return static_cast<bool>(out);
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

// Pauses or resumes every sound channel; nothing to do when no sound device is open.
void SetSoundPaused(bool paused) {
  if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

// What the window's events change in the runner's state.
struct WindowState {
  Window& window;
  Screen& screen;
  InputState& input;
  SdlInput sdlInput;
  ControllerStick& stick;
  PlayClock clock;
  bool closeRequested = false;
  // The system may end a game in the background without a quit: save what there is first,
  // at once when it is about to, or with the commit off the frame when focus goes.
  bool checkpointNow = false;
  bool checkpointWanted = false;
};

void HandleWindowEvent(const SDL_Event& event, WindowState& state) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(state.window.Handle(), &windowWidth, &windowHeight);
  const Vec2 windowSize{static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
  if (auto input = state.sdlInput.Translate(event, windowSize, state.window.DrawableSize())) {
    state.input.Push(std::move(*input));
  }
  state.stick.Handle(event);
  switch (event.type) {
    case SDL_QUIT:
      state.closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          state.clock.SetFocused(false);
          state.checkpointWanted = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          state.clock.SetFocused(true);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          state.screen.SetSize(state.window.DrawableSize());
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      state.checkpointNow = true;
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat != 0) break;
      if (event.key.keysym.sym == SDLK_ESCAPE) state.clock.TogglePause();
      if (event.key.keysym.sym == SDLK_F11) state.window.ToggleFullscreen();
      break;
    default:
      break;
  }
}

bool WriteScreenshot(Renderer& renderer, World& world, const std::filesystem::path& file) {
  // The back buffer is undefined after a swap: draw the last frame's state once more.
  renderer.Draw(world);
  const Vec2 size = Screen::Of(world).Size();
  const Image image = ReadFramebuffer(static_cast<int>(size.x), static_cast<int>(size.y));
  std::string error;
  if (WritePng(image, file, error)) return true;
  std::fprintf(stderr, "pebblecove: %s\n", error.c_str());
  return false;
}

constexpr int kPausedFrameMilliseconds = 30;

// Real-time frames until the time limit, a quit request, a signal or the window's close button.
void RunWindowedFrames(GameSession& session, Window& window, Renderer& renderer, double limit,
                       FrameStats* stats) {
  World& world = session.GetWorld();
  ControllerStick stick(world);
  WindowState state{.window = window,
                    .screen = Screen::Of(world),
                    .input = InputState::Of(world),
                    .sdlInput = {},
                    .stick = stick,
                    .clock = {}};
  WallClock wall;
  wall.Lap();
  bool muted = false;
  int checkpoints = session.CheckpointCount();
  while (true) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleWindowEvent(event, state);
    if (std::exchange(state.checkpointNow, false)) {
      state.checkpointWanted = false;
      session.Checkpoint();
    } else if (std::exchange(state.checkpointWanted, false)) {
      session.Checkpoint(/*inBackground=*/true);
    }
    if (state.closeRequested || g_quitSignal || world.QuitRequested() || world.Time() >= limit)
      break;
    const double frameSeconds = wall.Lap();
    // The frame just measured, events included, took a checkpoint.
    const bool checkpointed = std::exchange(checkpoints, session.CheckpointCount()) != checkpoints;
    // Paused frames are idle on purpose: they say nothing of what a frame costs.
    if (!state.clock.Paused()) renderer.AddFrameTime(frameSeconds);
    if (!state.clock.Paused() && stats != nullptr) {
      if (checkpointed) {
        stats->AddCheckpointFrame(frameSeconds);
      } else {
        stats->Add(frameSeconds);
      }
    }
    if (state.clock.Muted() != muted) {
      muted = state.clock.Muted();
      SetSoundPaused(muted);
    }
    renderer.SetOverlayText(state.clock.Paused() ? "Paused" : "");
    if (!state.clock.Paused()) {
      session.Frame(static_cast<float>(state.clock.Advance(frameSeconds)));
    } else {
      renderer.Draw(world);  // game time stands still; the picture stays alive
    }
    window.Swap();
    // While paused the picture only needs to stay alive; leave the processor to others.
    if (state.clock.Paused()) SDL_WaitEventTimeout(nullptr, kPausedFrameMilliseconds);
  }
  if (muted) SetSoundPaused(false);
  renderer.SetOverlayText("");
}

}  // namespace

int RunGame(int argc, char** argv, const std::filesystem::path& defaultContent,
            const GameHooks& hooks) {
  // First of all: a signal from here on asks for the orderly quit, which saves; one that
  // comes before the game has booted ends it right after booting, with nothing lost.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);  // the terminal closed
  std::signal(SIGUSR1, SIG_IGN);
  std::signal(SIGUSR2, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);  // a log reader that went away fails the write, not the game
  std::string error;
  bool exitNow = false;
  std::optional<Options> options = ParseOptions(argc, argv, defaultContent, error, exitNow);
  if (exitNow) {
    std::printf("%s", error.c_str());
    return 0;
  }
  if (!options) return Fail(error);
  if (std::string problem = CheckFiles(*options); !problem.empty()) return Fail(problem);

  // The window comes first: without a display nothing of the save is touched.
  std::unique_ptr<Window> window;
  if (!options->headless) {
    WindowSettings settings{.vsync = !options->frameStats};
    if (options->windowWidth && options->windowHeight) {
      settings.width = *options->windowWidth;
      settings.height = *options->windowHeight;
      settings.mustFitScreen = true;
    }
    window = Window::Open(settings, error);
    if (!window) return Fail(error);
  }

  std::unique_ptr<GameSession> session = GameSession::Create(*options, hooks, error);
  if (!session) return Fail(error);
  World& world = session->GetWorld();
  Renderer* renderer = nullptr;
  if (window) {
    Screen::Of(world).SetSize(window->DrawableSize());
    renderer = &world.AddSystem<Renderer>();
    if (!renderer->Init(error)) return Fail(error);
    if (options->renderScale) renderer->SetRenderScale(*options->renderScale);
    // A window plays sound; headless runs keep the game's silent backend.
    if (AudioSystem* audio = world.GetSystem<AudioSystem>()) audio->SetBackend(MakeSoundBackend());
  }

  if (!session->Boot())
    return Fail("cannot load the boot scene from " + options->contentDir.string());

  const double limit = options->seconds.value_or(1e300);
  FrameStats stats;
  int status = 0;
  if (window) {
    // Kept only when asked for: a frame's time is 8 bytes, for as long as the game runs.
    RunWindowedFrames(*session, *window, *renderer, limit, options->frameStats ? &stats : nullptr);
    if (!options->screenshot.empty() && !WriteScreenshot(*renderer, world, options->screenshot)) {
      status = 1;
    }
  } else {
    if (!options->screenshot.empty())
      Log::Warning("--screenshot needs a window; no picture is written");
    // Headless frames are timed between the loop's checks, one check before each frame.
    WallClock wall;
    double wallTotal = 0.0;
    ProgressLine progress(isatty(fileno(stderr)) != 0);
    int checkpoints = session->CheckpointCount();
    double nextStatsAt = options->statsEvery.value_or(0.0);
    session->RunFor(limit, [&] {
      const bool checkpointed =
          std::exchange(checkpoints, session->CheckpointCount()) != checkpoints;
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
  }
  if (!session->Quit()) {
    const SaveStore* save = session->Save();
    std::fprintf(stderr,
                 "pebblecove: the game could not be saved (%s); the save keeps what it had\n",
                 save != nullptr ? save->LastFailure().c_str() : "no save");
    status = 1;
  }
  if (options->frameStats) {
    std::printf("%s\n", stats.Summary().c_str());
    std::printf("checkpoints: %d, the slowest %.1f ms, the slowest frame with one %.1f ms\n",
                session->CheckpointCount(), session->LongestCheckpointSeconds() * 1000.0,
                stats.SlowestCheckpointFrame() * 1000.0);
  }

  if (!options->dumpState.empty() && !WriteDump(*session, options->dumpState)) {
    std::fprintf(stderr, "pebblecove: cannot write state dump %s\n",
                 options->dumpState.string().c_str());
    status = 1;
  }
  session.reset();
  return status;
}

}  // namespace pc
