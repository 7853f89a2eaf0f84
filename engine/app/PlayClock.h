#pragma once

namespace pc {

// Turns wall-clock frame times into game time for the windowed runner. Game time stops while
// the window has lost focus or the player paused (Escape); sound is muted whenever game time
// stands still, so nothing plays over a paused picture.
class PlayClock {
 public:
  // A long stall (a dragged window, a breakpoint) counts as one slow frame, not a jump.
  static constexpr double kMaxFrameTime = 0.1;

  void SetFocused(bool focused) { focused_ = focused; }
  void TogglePause() { pausedByPlayer_ = !pausedByPlayer_; }
  bool Focused() const { return focused_; }
  bool PausedByPlayer() const { return pausedByPlayer_; }
  bool Paused() const { return !focused_ || pausedByPlayer_; }
  bool Muted() const { return Paused(); }

  // Game seconds for a frame that took `wallSeconds`: 0 while paused, at most kMaxFrameTime.
  double Advance(double wallSeconds) const;

 private:
  bool focused_ = true;
  bool pausedByPlayer_ = false;
};

}  // namespace pc
