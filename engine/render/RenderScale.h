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
// between two sizes. A drop is judged by what it bought: where the smaller scale's frames come
// out slower than the larger one's (a copy up to the window can cost more than the pixels it
// saves), it goes back up and stays there for a while (kHoldAfterSlowerDrop judgements) before
// trying lower again.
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
  // Judgements (of kWindow frames each, about 10 s at 60 Hz) without a drop after one that
  // made the frames slower.
  static constexpr int kHoldAfterSlowerDrop = 40;
  // A drop is undone only for frames slower than before by less than this factor.
  static constexpr double kSlowerDropAtMost = 2.0;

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
  // Forgets the last drop and any hold after one.
  void ForgetDrops();
  // Forgets the frames seen so far: the next judgement reads only frames that follow.
  void StartJudging();

  double budget_;
  bool fixed_ = false;
  float scale_ = kMaxRenderScale;
  std::array<double, kWindow> frames_{};
  int frameCount_ = 0;
  int roomyJudgements_ = 0;
  // The scale the last drop left and its judged frame, until the first judgement after it.
  float droppedFrom_ = 0.0f;
  double droppedFromJudged_ = 0.0;
  // Judgements left before the scale may drop again after a drop that made frames slower.
  int holdJudgements_ = 0;
};

}  // namespace pc
