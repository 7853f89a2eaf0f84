#include "engine/app/WindowedRun.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <utility>

#include "engine/app/Platform.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTimes.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/save/SaveStore.h"

namespace pc {
namespace {

constexpr int kPausedFrameMilliseconds = 30;

double SecondsSince(Uint64 then, Uint64 now) {
  return static_cast<double>(now - then) / static_cast<double>(SDL_GetPerformanceFrequency());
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

}  // namespace

int EndRun(GameSession& session, const FrameStats* stats, int status) {
  if (const std::string& broken = session.BrokenInvariant(); !broken.empty()) {
    // No quit pass: the save keeps what the last checkpoint wrote. The dump still shows the
    // state that broke the rule.
    std::fprintf(stderr, "pebblecove: %s\n", broken.c_str());
    const std::filesystem::path& dump = session.GetOptions().dumpState;
    if (!dump.empty() && !session.WriteDump(dump)) {
      std::fprintf(stderr, "pebblecove: cannot write state dump %s\n", dump.string().c_str());
    }
    return kInvariantBrokenStatus;
  }
  const bool saved = session.Quit();
  if (const std::string& problem = session.ContentProblem(); !problem.empty()) {
    // Found after the first frame, told as a start refused for it: status 2, nothing saved.
    std::fprintf(stderr, "pebblecove: %s\n", problem.c_str());
    return 2;
  }
  if (!saved) {
    const SaveStore* save = session.Save();
    std::fprintf(stderr,
                 "pebblecove: the game could not be saved (%s); the save keeps what it had\n",
                 save != nullptr ? save->LastFailure().c_str() : "no save");
    status = 1;
  }
  if (stats != nullptr) {
    std::printf("%s\n", stats->Summary().c_str());
    std::printf("checkpoints: %d, the slowest %.1f ms, the slowest frame with one %.1f ms\n",
                session.CheckpointCount(), session.LongestCheckpointSeconds() * 1000.0,
                stats->SlowestCheckpointFrame() * 1000.0);
  }
  const std::filesystem::path& dump = session.GetOptions().dumpState;
  if (!dump.empty() && !session.WriteDump(dump)) {
    std::fprintf(stderr, "pebblecove: cannot write state dump %s\n", dump.string().c_str());
    status = 1;
  }
  return status;
}

WindowedRun::WindowedRun(std::unique_ptr<GameSession> session, std::unique_ptr<Window> window,
                         Renderer& renderer, double limit)
    : session_(std::move(session)),
      window_(std::move(window)),
      renderer_(renderer),
      limit_(limit),
      stick_(session_->GetWorld()),
      checkpoints_(session_->CheckpointCount()),
      lastTick_(SDL_GetPerformanceCounter()),
      paced_(!kLoopBlocks || window_->Paced()) {
  const std::optional<int> asked = session_->GetOptions().frameRate;
  const int shown = window_->RefreshRate();
  const int rate = asked                                                 ? *asked
                   : shown >= kMinFrameRate && shown <= kMaxFrameRate ? shown
                                                                        : kDefaultFrameRate;
  renderer_.SetFrameBudget(1.0 / rate);
}

WindowedRun::~WindowedRun() {
  // The world goes before the window whose context its renderer draws with.
  session_.reset();
}

void WindowedRun::SetSoundPaused(bool paused) {
  // Nothing to do when no sound device is open.
  if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

void WindowedRun::HandleEvent(const SDL_Event& event) {
  World& world = session_->GetWorld();
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_->Handle(), &windowWidth, &windowHeight);
  const Vec2 windowSize{static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
  if (auto input = sdlInput_.Translate(event, windowSize, window_->DrawableSize())) {
    InputState::Of(world).Push(std::move(*input));
  }
  stick_.Handle(event);
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          session_->RecordApp("focus-lost");
          clock_.SetFocused(false);
          checkpointWanted_ = true;
          // A game with a pause screen shows it, and it stays once focus is back.
          world.AskPause(PauseAsk::FocusLost);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          session_->RecordApp("focus-gained");
          if (!hidden_) clock_.SetFocused(true);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Screen::Of(world).SetSize(window_->DrawableSize());
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      session_->RecordApp(event.type == SDL_APP_TERMINATING ? "terminating"
                                                            : "will-enter-background");
      checkpointNow_ = true;
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat != 0) break;
      if (event.key.keysym.sym == SDLK_ESCAPE) {
        // Only the game's own pause is the game's business; the clock's stops all frames.
        if (world.AskPause(PauseAsk::Key)) {
          session_->RecordApp("pause");
        } else {
          clock_.TogglePause();
        }
      }
      if (event.key.keysym.sym == SDLK_F11) window_->ToggleFullscreen();
      break;
    default:
      break;
  }
}

double WindowedRun::FrameCost(double frameSeconds) const {
  // A swap that waits for the display (vsync, or the browser's pace) makes every frame as
  // long as the display's period however little it worked: frames that kept the pace cost
  // what they worked, late ones their whole time.
  if (!paced_ || frameSeconds > kLateFactor * renderer_.FrameBudget()) return frameSeconds;
  return lastWork_;
}

bool WindowedRun::Step() {
  if (finished_) return false;
  World& world = session_->GetWorld();
  const Uint64 start = SDL_GetPerformanceCounter();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  if (std::exchange(checkpointNow_, false)) {
    checkpointWanted_ = false;
    session_->Checkpoint();
  } else if (std::exchange(checkpointWanted_, false)) {
    session_->Checkpoint(/*inBackground=*/true);
  }
  if (closeRequested_ || QuitSignalled() || world.QuitRequested() || world.Time() >= limit_ ||
      !session_->BrokenInvariant().empty() || !session_->ContentProblem().empty()) {
    return false;
  }
  const Uint64 now = SDL_GetPerformanceCounter();
  const double frameSeconds = SecondsSince(std::exchange(lastTick_, now), now);
  // The frame just measured, events included, took a checkpoint.
  const bool checkpointed =
      std::exchange(checkpoints_, session_->CheckpointCount()) != checkpoints_;
  const bool keepStats = session_->GetOptions().frameStats;
  // Paused frames are idle on purpose: they say nothing of what a frame costs.
  const bool idle = clock_.Paused() || world.PlayPaused();
  if (!idle) renderer_.AddFrameTime(FrameCost(frameSeconds));
  if (!idle && keepStats) {
    if (checkpointed) {
      stats_.AddCheckpointFrame(frameSeconds);
    } else {
      stats_.Add(frameSeconds);
    }
  }
  const bool mute = clock_.Muted() || world.PlayHushed();
  if (mute != muted_) {
    muted_ = mute;
    SetSoundPaused(muted_);
  }
  // The game's own pause screen says so itself.
  renderer_.SetOverlayText(clock_.Paused() && !world.PlayPaused() ? "Paused" : "");
  if (!clock_.Paused()) {
    session_->Frame(static_cast<float>(clock_.Advance(frameSeconds)));
  } else {
    renderer_.Draw(world);  // game time stands still; the picture stays alive
  }
  // Waiting for the display must not count as work: with vsync the picture is finished first
  // and the frame's work ends there. (A browser swaps after the frame returns.)
  const bool workEndsBeforeSwap = paced_ && kLoopBlocks;
  if (workEndsBeforeSwap) glFinish();
  const Uint64 beforeSwap = SDL_GetPerformanceCounter();
  window_->Swap();
  if (!std::exchange(firstFrameTold_, true)) {
    StartupTimes::Step("first frame");
  }
  lastWork_ = SecondsSince(start, workEndsBeforeSwap ? beforeSwap : SDL_GetPerformanceCounter());
  if (!idle && keepStats) workStats_.Add(lastWork_);
  // While paused the picture only needs to stay alive; leave the processor to others (a host
  // that paces frames itself already does).
  if (clock_.Paused() && kLoopBlocks) SDL_WaitEventTimeout(nullptr, kPausedFrameMilliseconds);
  return true;
}

bool WindowedRun::EnterBackground() {
  if (!finished_) session_->RecordApp("background");
  hidden_ = true;
  clock_.SetFocused(false);
  session_->GetWorld().AskPause(PauseAsk::Background);
  if (!muted_) {
    muted_ = true;
    SetSoundPaused(true);
  }
  if (finished_) return true;
  // No frame may come before the system ends the game: the checkpoint lands now.
  return session_->Checkpoint();
}

void WindowedRun::LeaveBackground() {
  if (!finished_) session_->RecordApp("foreground");
  hidden_ = false;
  clock_.SetFocused(true);
  // The time in the background is no frame's time.
  lastTick_ = SDL_GetPerformanceCounter();
}

int WindowedRun::Finish() {
  if (finished_) return 0;
  finished_ = true;
  if (muted_) SetSoundPaused(false);
  renderer_.SetOverlayText("");
  int status = 0;
  const Options& options = session_->GetOptions();
  if (!options.screenshot.empty() &&
      !WriteScreenshot(renderer_, session_->GetWorld(), options.screenshot)) {
    status = 1;
  }
  return EndRun(*session_, options.frameStats ? &stats_ : nullptr, status);
}

}  // namespace pc
