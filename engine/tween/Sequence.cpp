/*
 * Forwards calls on a sequence handle to the record it names in the tween system. Record() looks
 * the slot up again on each call and gives null once the generation has moved on, which turns
 * calls on a stale handle into no-ops. Appending goes through the system, since it changes the
 * tween's record as well as the sequence's.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace pc {

Sequence::Sequence(TweenSystem& system, uint32_t index, uint32_t generation)
    : system_(&system), index_(index), generation_(generation) {}

Sequence MakeSequence(World& world) { return TweenSystem::Of(world).AddSequence(); }

Sequence& Sequence::Append(Tween tween) {
  if (TweenSystem* system = system_.Get()) system->Append(index_, generation_, tween);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenSystem* system = system_.Get()) system->AppendInterval(index_, generation_, seconds);
  return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
  if (SequenceRecord* s = Record(); s != nullptr && !s->started) s->delay = std::max(seconds, 0.0f);
  return *this;
}

Sequence& Sequence::SetLoops(int count, LoopType type) {
  SequenceRecord* s = Record();
  if (s == nullptr) return *this;
  if (type == LoopType::Incremental) {
    Log::Warning("tween sequence: incremental loops are played as restarting loops");
  }
  // Any negative count means endless. A count of 0 still plays once, because AdvanceSequence
  // counts a loop before comparing.
  s->loops = count < 0 ? -1 : count;
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
  if (SequenceRecord* s = Record()) s->onComplete = std::move(callback);
  return *this;
}

void Sequence::Kill(bool complete) {
  // A non-null record implies the system is alive, so Get() can be dereferenced here.
  if (Record() != nullptr) system_.Get()->KillSequence(index_, complete);
}

bool Sequence::IsActive() const { return Record() != nullptr; }

float Sequence::Duration() const {
  const SequenceRecord* s = Record();
  return s != nullptr ? static_cast<float>(s->duration) : 0.0f;
}

SequenceRecord* Sequence::Record() const {
  TweenSystem* system = system_.Get();
  return system != nullptr ? system->FindSequence(index_, generation_) : nullptr;
}

}  // namespace pc
