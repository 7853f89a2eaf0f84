#pragma once

#include <array>

namespace pc {

// The share of the window's resolution (per side) the 3D scene may be drawn at; the UI and the
// labels are always drawn at the window's own.
inline constexpr float kMinRenderScale = 0.5f;
inline constexpr float kMaxRenderScale = 1.0f;

// Picks the scene's render scale from the wall time of the frames: down when frames run long,
// back up when there is room. It changes in steps of kStep and judges a handful of frames all
// drawn at the present scale by their slow end, the frame that only a few exceed (so that
// nearly every frame fits, while one slow frame, a checkpoint, moves nothing). It rises only
// when even a frame whose whole time grew with its pixels would still fit well inside the
// budget, so a rise is never undone by the next judgement and the picture does not flicker
// between two sizes.
class RenderScaleControl {
 public:
  static constexpr float kStep = 0.05f;
  // Frames judged at a time, and judgements in a row that must find room before a rise.
  static constexpr int kWindow = 15;
  static constexpr int kRiseAfter = 4;
  // The judged frame of each handful: this many are slower (about its slowest fifth).
  static constexpr int kSlowerThanJudged = 3;
  // Of the budget: the judged frame above this drops the scale; a rise must keep it below
  // the other.
  static constexpr double kDropAbove = 0.85;
  static constexpr double kRiseBelow = 0.7;
  // What a frame may take where the display does not say: 60 Hz.
  static constexpr double kDefaultBudget = 1.0 / 60.0;

  explicit RenderScaleControl(double budgetSeconds = kDefaultBudget) : budget_(budgetSeconds) {}

  // A new budget (the display's period): judged afresh from the frames that follow.
  void SetBudget(double seconds);
  double Budget() const { return budget_; }

  // Holds the scale (clamped to kMinRenderScale..kMaxRenderScale) whatever the frames take.
  void Fix(float scale);
  // Back to following the frame time, from full resolution.
  void Adapt();
  bool Fixed() const { return fixed_; }
  float Scale() const { return scale_; }

  // The wall time of a frame drawn at Scale(); may change Scale() for the next one.
  void AddFrame(double seconds);

 private:
  void SetScale(float scale);
  // Forgets the frames seen so far: the next judgement reads only frames that follow.
  void StartJudging();

  double budget_;
  bool fixed_ = false;
  float scale_ = kMaxRenderScale;
  std::array<double, kWindow> frames_{};
  int frameCount_ = 0;
  int roomyJudgements_ = 0;
};

}  // namespace pc
