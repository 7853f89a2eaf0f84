#pragma once

#include <memory>
#include <string>

#include "engine/app/ControllerStick.h"
#include "engine/app/GameSession.h"
#include "engine/app/PlayClock.h"
#include "engine/app/Window.h"
#include "engine/input/SdlInput.h"
#include "engine/render/FrameStats.h"

namespace pc {

class Renderer;

// True once SIGINT, SIGTERM or SIGHUP asked for the orderly quit.
bool QuitSignalled();

// The end of every run: the quit pass (saying so when it could not be saved), the frame stats
// when kept, the state dump when asked for. The exit status, from `status` on.
int EndRun(GameSession& session, const FrameStats* stats, int status);

// A windowed game from its first frame to its exit status: the runner's state kept in one
// object, so that a host which calls frames one by one (the web page's animation frames) and
// the desktop's blocking loop drive the same thing.
class WindowedRun {
 public:
  // The session has booted; `renderer` is its world's.
  WindowedRun(std::unique_ptr<GameSession> session, std::unique_ptr<Window> window,
              Renderer& renderer, double limit);
  ~WindowedRun();
  WindowedRun(const WindowedRun&) = delete;
  WindowedRun& operator=(const WindowedRun&) = delete;

  // One frame: events, a checkpoint when one is due, game time, drawing, the swap. False once
  // the game should stop (the window closed, a signal, a quit request, the time limit); no
  // frame has run then.
  bool Step();
  // After the last step: screenshot, the quit pass, frame stats, state dump; the exit status.
  int Finish();

  // The system hides the game (the page goes to the background, or is closed): game time
  // stops, sound pauses, and what there is is saved at once. False when it could not be saved.
  bool EnterBackground();
  void LeaveBackground();

  GameSession& Session() { return *session_; }
  // Wall time between frames; with stats kept, also the time each frame worked.
  const FrameStats& Stats() const { return stats_; }
  const FrameStats& WorkStats() const { return workStats_; }
  bool Finished() const { return finished_; }

 private:
  void HandleEvent(const SDL_Event& event);
  void SetSoundPaused(bool paused);
  // What the frame that took `frameSeconds` cost, for the renderer's choice of scale.
  double FrameCost(double frameSeconds) const;

  // How much longer than the display's period a frame may take and still have kept pace.
  static constexpr double kLateFactor = 1.25;

  std::unique_ptr<GameSession> session_;
  std::unique_ptr<Window> window_;
  Renderer& renderer_;
  double limit_;
  ControllerStick stick_;
  SdlInput sdlInput_;
  PlayClock clock_;
  bool closeRequested_ = false;
  // The system may end a game in the background without a quit: save what there is first,
  // at once when it is about to, or with the commit off the frame when focus goes.
  bool checkpointNow_ = false;
  bool checkpointWanted_ = false;
  bool hidden_ = false;
  bool muted_ = false;
  bool finished_ = false;
  int checkpoints_ = 0;
  unsigned long long lastTick_ = 0;
  double lastWork_ = 0.0;  // seconds the last frame worked
  bool firstFrameTold_ = false;
  // The swap waits for the display (vsync, or a host that paces frames): time spent waiting
  // there is not work.
  bool paced_ = false;
  FrameStats stats_;
  FrameStats workStats_;
};

}  // namespace pc
