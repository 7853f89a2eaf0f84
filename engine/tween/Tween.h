#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace pc {

class Curve;
class TweenSystem;
struct TweenRecord;

// What a tween does at the end of each loop but the last.
enum class LoopType {
  Restart,      // jump back to the start value and play again
  Incremental,  // play again from where the loop ended, adding the same change once more
};

// How a local-rotation tween reads its Euler target.
enum class RotateMode {
  // Each axis turns the short way round (at most half a turn). A target a whole number of
  // turns away on an axis turns one full turn there: standing still is never what a caller
  // asking for a 360 spin means.
  Fast,
  // Each axis turns by exactly the difference of the angles, however many turns that is.
  FastBeyond360,
};

// Weak handle to one running tween; cheap to copy. Once the tween has finished, was killed
// or lost its target, the handle goes stale and every call on it does nothing (the getters
// read false or 0). A default-constructed handle is stale from the start.
//
// The setters chain: MoveTo(t, to, 1.0f).SetEase(Ease::Linear).OnComplete(...). Delay and
// relative mode only matter before the tween starts playing, in the frame it was made.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // The curve maps progress (0..1, stretched over the curve's last key time) to eased
  // progress; a curve ending above 1 overshoots, and the tween ends where the curve ends.
  Tween& SetEase(const Curve& curve);
  // count: loops in all (1 = play once); -1 = forever.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // The end value given at creation is then a change added to the start value.
  Tween& SetRelative(bool relative = true);
  // Seconds of game time before the tween starts playing and takes its start value.
  Tween& SetDelay(float seconds);
  // Runs once, after the final value has been applied; never if the target is destroyed or
  // the tween is killed without completing.
  Tween& OnComplete(std::function<void()> callback);

  // complete: jump to the end value and run the completion callback first. Killing a tween
  // that belongs to a sequence kills the whole sequence.
  void Kill(bool complete = false);

  // Not yet finished, killed or dropped (a tween waiting out its delay is active).
  bool IsActive() const;
  // Active and past its delay (for a tween in a sequence: the sequence has reached it).
  bool IsPlaying() const;
  // Seconds played since the start value was taken, over all loops.
  float Elapsed() const;
  // Seconds of one loop.
  float Duration() const;

  friend bool operator==(const Tween& a, const Tween& b) {
    return a.index_ == b.index_ && a.generation_ == b.generation_ && a.system_ == b.system_;
  }

 private:
  friend class TweenSystem;
  friend class Sequence;

  Tween(TweenSystem& system, uint32_t index, uint32_t generation);
  TweenRecord* Record() const;

  Ref<TweenSystem> system_;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace pc
