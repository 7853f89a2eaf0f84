#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace pc {

class TweenSystem;
class World;
struct SequenceRecord;

// Weak handle to a timeline of tweens played one after another. Appended tweens stop running
// on their own: each takes its start value when the sequence reaches it and counts its own
// delay and loops inside its slot. Build the whole sequence in the frame it is made; it
// starts playing at the next tween update. Stale handles do nothing, like Tween's.
//
// A sequence is dropped silently, without its callback, when the target of the tween it is
// playing has been destroyed.
class Sequence {
 public:
  Sequence() = default;

  // A tween that already plays, belongs to a sequence or loops forever is refused (assert).
  Sequence& Append(Tween tween);
  // A pause of that many seconds after what is already appended.
  Sequence& AppendInterval(float seconds);
  // Seconds before the first appended item starts.
  Sequence& SetDelay(float seconds);
  // count: loops in all, -1 = forever. Each loop replays the tweens from the start values
  // they took the first time; incremental loops are not offered (warning, played restarting).
  Sequence& SetLoops(int count, LoopType type = LoopType::Restart);
  Sequence& OnComplete(std::function<void()> callback);
  // complete: play every remaining tween to its end, running their callbacks, then the
  // sequence's own.
  void Kill(bool complete = false);

  bool IsActive() const;
  // Seconds of one loop: the appended tweens and intervals, without the start delay.
  float Duration() const;

 private:
  friend class TweenSystem;
  friend Sequence MakeSequence(World& world);

  Sequence(TweenSystem& system, uint32_t index, uint32_t generation);
  SequenceRecord* Record() const;

  Ref<TweenSystem> system_;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// An empty sequence in the world's tween system.
Sequence MakeSequence(World& world);

}  // namespace pc
