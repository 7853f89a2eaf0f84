/*
 * Reads and writes the settings of one tween through a handle of slot index and generation.
 * Record() resolves the handle on each call and gives null when the tween or its system is gone,
 * so the setters chain on harmlessly and the getters fall back to false or 0.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <memory>

#include "engine/core/Curve.h"
#include "engine/tween/TweenSystem.h"

namespace pc {

Tween::Tween(TweenSystem& system, uint32_t index, uint32_t generation)
    : system_(&system), index_(index), generation_(generation) {}

TweenRecord* Tween::Record() const {
  TweenSystem* system = system_.Get();
  return system != nullptr ? system->FindTween(index_, generation_) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenRecord* r = Record()) {
    r->ease = ease;
    // A curve takes precedence over the ease when progress is computed, so it has to go for the
    // new ease to show.
    r->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(const Curve& curve) {
  if (TweenRecord* r = Record()) r->curve = std::make_shared<const Curve>(curve);
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (TweenRecord* r = Record()) {
    // A count of 0 finishes in the first update past the delay, at the end value.
    r->loops = count < 0 ? -1 : count;
    r->loopType = type;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  // StartPlaying reads this flag once to fix the end value, so a later change is ignored.
  if (TweenRecord* r = Record(); r != nullptr && !r->started) r->relative = relative;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (TweenRecord* r = Record(); r != nullptr && !r->started) r->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (TweenRecord* r = Record()) r->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (Record() != nullptr) system_.Get()->KillTween(index_, complete);
}

bool Tween::IsActive() const { return Record() != nullptr; }

bool Tween::IsPlaying() const {
  const TweenRecord* r = Record();
  return r != nullptr && r->started;
}

float Tween::Elapsed() const {
  const TweenRecord* r = Record();
  if (r == nullptr || !r->started) return 0.0f;
  // The record's clock includes the delay: elapsed 1.5 with a delay of 0.5 reads as 1.
  return static_cast<float>(std::max(0.0, r->elapsed - r->delay));
}

float Tween::Duration() const {
  const TweenRecord* r = Record();
  return r != nullptr ? r->duration : 0.0f;
}

}  // namespace pc
