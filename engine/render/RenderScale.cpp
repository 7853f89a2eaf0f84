#include "engine/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

// Scales sit on a grid of steps from the smallest, so that repeated moves land on the same
// sizes (and the same offscreen target sizes).
float OnGrid(float scale) {
  const float steps = std::round((scale - kMinRenderScale) / RenderScaleControl::kStep);
  return std::clamp(kMinRenderScale + steps * RenderScaleControl::kStep, kMinRenderScale,
                    kMaxRenderScale);
}

}  // namespace

void RenderScaleControl::Fix(float scale) {
  fixed_ = true;
  ForgetDrops();
  SetScale(std::clamp(scale, kMinRenderScale, kMaxRenderScale));
}

void RenderScaleControl::Adapt() {
  fixed_ = false;
  ForgetDrops();
  SetScale(kMaxRenderScale);
}

void RenderScaleControl::SetBudget(double seconds) {
  budget_ = seconds;
  ForgetDrops();
  StartJudging();
}

void RenderScaleControl::SetScale(float scale) {
  scale_ = scale;
  StartJudging();
}

void RenderScaleControl::ForgetDrops() {
  droppedFrom_ = 0.0f;
  holdJudgements_ = 0;
}

void RenderScaleControl::StartJudging() {
  frameCount_ = 0;
  roomyJudgements_ = 0;
}

void RenderScaleControl::AddFrame(double seconds) {
  if (fixed_) return;
  frames_[static_cast<size_t>(frameCount_++)] = seconds;
  if (frameCount_ < kWindow) return;
  frameCount_ = 0;
  constexpr int kJudged = kWindow - 1 - kSlowerThanJudged;
  std::nth_element(frames_.begin(), frames_.begin() + kJudged, frames_.end());
  const double judged = frames_[kJudged];

  if (holdJudgements_ > 0) --holdJudgements_;
  const float droppedFrom = droppedFrom_;
  droppedFrom_ = 0.0f;
  if (droppedFrom > scale_ && judged > droppedFromJudged_ &&
      judged < kSlowerDropAtMost * droppedFromJudged_) {
    // Fewer pixels, yet slower frames: back to where the frames were faster. Frames that grew
    // far more than a copy could add had more to draw (the view changed) and are judged as
    // any others.
    SetScale(droppedFrom);
    holdJudgements_ = kHoldAfterSlowerDrop;
    return;
  }

  if (judged > kDropAbove * budget_ && scale_ > kMinRenderScale && holdJudgements_ == 0) {
    // As if the whole frame were pixels: the scale whose pixels fit midway between the two
    // marks, at least one step down. Time that does not shrink with the pixels leaves the
    // next judgement still too slow, and it steps on down.
    const double aim = 0.5 * (kDropAbove + kRiseBelow) * budget_;
    const auto wanted = static_cast<float>(scale_ * std::sqrt(aim / judged));
    const float down = std::floor((wanted - kMinRenderScale) / kStep + 1e-3f) * kStep;
    droppedFrom_ = scale_;
    droppedFromJudged_ = judged;
    SetScale(std::min(OnGrid(kMinRenderScale + down), OnGrid(scale_ - kStep)));
    return;
  }
  const float up = OnGrid(scale_ + kStep);
  const double ratio = static_cast<double>(up) / scale_;
  if (up > scale_ && judged * ratio * ratio < kRiseBelow * budget_) {
    if (++roomyJudgements_ >= kRiseAfter) SetScale(up);
  } else {
    roomyJudgements_ = 0;
  }
}

}  // namespace pc
