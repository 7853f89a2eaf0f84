/*
 * Keeps a world's tween and sequence records and moves them on each frame. A new record takes a
 * pool slot and an entry in order_, which OnTweens walks; a tween owned by a sequence is skipped
 * there and driven by PlayItems. Elapsed time becomes a loop index and a fraction, the ease turns
 * that into a value, and WriteValue hands it to the transform or setter. Releasing a slot raises
 * its generation, so handles and entries that still name it stop matching. Callbacks, getters and
 * setters can re-enter the system, hence the repeated generation checks.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace pc {
namespace {

// Frame times are sums of floats: a tween of 2.8 s ends in the frame whose clock reads 2.8,
// even if the sum came out a hair short.
constexpr double kTimeEpsilon = 1e-5;
constexpr float kFullTurn = 360.0f;
constexpr float kHalfTurn = 180.0f;
// A turn this close to zero after wrapping counts as "no turn" (angles read back from a
// rotation carry rounding noise).
constexpr float kTurnEpsilon = 1e-3f;

// Wraps to -180..180: 350 becomes -10. A request of 720 wraps to 0 and is returned as one full
// turn of 360; the second test, on the unwrapped angle, keeps a truly tiny turn from being blown
// up the same way.
float ShortestTurn(float degrees) {
  float d = std::fmod(degrees, kFullTurn);
  if (d > kHalfTurn) d -= kFullTurn;
  if (d < -kHalfTurn) d += kFullTurn;
  if (std::abs(d) < kTurnEpsilon && std::abs(degrees) >= kHalfTurn) {
    return degrees > 0.0f ? kFullTurn : -kFullTurn;
  }
  return d;
}

Vec3 ReadValue(const TweenRecord& r) {
  switch (r.kind) {
    case TweenKind::Move:
    case TweenKind::Jump:
      return r.transform->Position();
    case TweenKind::Scale:
      return r.transform->LocalScale();
    case TweenKind::LocalRotate:
      return r.transform->LocalEulerAngles();
    case TweenKind::Value:
    case TweenKind::ValueJump:
      return r.get ? r.get() : r.target;
  }
  return r.target;
}

void WriteValue(TweenRecord& r, Vec3 v) {
  // Rounds only what is written; from, to and the interpolation keep their fractions, so the error
  // does not build up.
  if (r.snapping) v = glm::round(v);
  switch (r.kind) {
    case TweenKind::Move:
    case TweenKind::Jump:
      r.transform->SetPosition(v);
      break;
    case TweenKind::Scale:
      r.transform->SetLocalScale(v);
      break;
    case TweenKind::LocalRotate:
      r.transform->SetLocalEulerAngles(v);
      break;
    case TweenKind::Value:
    case TweenKind::ValueJump:
      if (r.set) r.set(v);
      break;
  }
}

// Fixes from, to and change for the tween's whole life. A sequence that loops does not call this
// again, which is why its tweens replay from the same values.
void StartPlaying(TweenRecord& r) {
  r.started = true;
  r.from = ReadValue(r);
  // From 350 to a target of 10, Fast turns by +20 and ends at 370, while FastBeyond360 turns back
  // by 340. A relative rotation skips this and adds its target as given.
  if (r.kind == TweenKind::LocalRotate && !r.relative) {
    const Vec3 turn = r.target - r.from;
    r.change = r.rotateMode == RotateMode::FastBeyond360
                   ? turn
                   : Vec3(ShortestTurn(turn.x), ShortestTurn(turn.y), ShortestTurn(turn.z));
    r.to = r.from + r.change;
    return;
  }
  r.to = r.relative ? r.from + r.target : r.target;
  r.change = r.to - r.from;
}

float EasedProgress(const TweenRecord& r, float p) {
  if (!r.curve) return EaseValue(r.ease, p);
  const auto& keys = r.curve->Keys();
  // A curve without keys acts as linear. Otherwise progress is scaled to the curve's time: with
  // the last key at 2, p = 0.5 is evaluated at time 1.
  return keys.empty() ? p : r.curve->Evaluate(std::clamp(p, 0.0f, 1.0f) * keys.back().time);
}

// The value `p` (0..1) of the way through loop `loop`.
Vec3 ValueAt(const TweenRecord& r, double loop, float p) {
  const float e = EasedProgress(r, p);
  Vec3 a = r.from;
  Vec3 b = r.to;
  // With from 0, to 5 and loop index 2, the offset is 10 and this loop runs from 10 to 15.
  if (loop > 0.0 && r.loopType == LoopType::Incremental) {
    Vec3 offset = r.change * static_cast<float>(loop);
    if (r.kind == TweenKind::LocalRotate) {
      // Whole turns add nothing to a pose; keeping them would eat the angle's precision.
      const glm::dvec3 turns = glm::dvec3(r.change) * loop;
      // A change of 90 at loop 5 gives 450, which wraps to 90. The product is taken in double and
      // wrapped before it is narrowed to float.
      offset = Vec3(glm::mod(turns, glm::dvec3(kFullTurn)));
    }
    a += offset;
    b += offset;
  }
  // This form lands exactly on b when e is 1.
  Vec3 v = a * (1.0f - e) + b * e;
  if ((r.kind == TweenKind::Jump || r.kind == TweenKind::ValueJump) && r.jumps > 0) {
    // The arc 4f(1 - f) is 0 at both ends of a hop and 1 in its middle. With 2 jumps, e = 0.25
    // gives hops = 0.5 and the full jumpPower; e = 1 gives f = 0, so the end value is met exactly.
    // The clamp keeps an overshooting ease from starting extra hops.
    const float hops = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(r.jumps);
    const float f = hops - std::floor(hops);
    v.y += r.jumpPower * 4.0f * f * (1.0f - f);
  }
  return v;
}

template <class T>
uint32_t TakeSlot(RecordPool<T>& pool, std::vector<uint32_t>& free) {
  // The slot freed last is reused first, and it keeps the generation its release gave it.
  if (free.empty()) return pool.Grow();
  const uint32_t index = free.back();
  free.pop_back();
  return index;
}

double PlayedTime(const TweenRecord& r) { return std::max(0.0, r.elapsed - r.delay); }

bool IsFinished(const TweenRecord& r, double played) {
  // A tween without length ends at once, even an endless one, which also keeps ApplyPlayed from
  // dividing by zero.
  if (r.duration <= 0.0f) return true;
  return r.loops >= 0 && played + kTimeEpsilon >= static_cast<double>(r.loops) * r.duration;
}

void ApplyPlayed(TweenRecord& r, double played) {
  // With a duration of 0.5, 1.3 seconds played is loop 2 at p = 0.6.
  const double loop = std::floor(played / r.duration);
  const float p = static_cast<float>((played - loop * r.duration) / r.duration);
  WriteValue(r, ValueAt(r, loop, p));
}

// The value at the end of the last loop; for an endless tween, of the current one.
void ApplyEnd(TweenRecord& r) {
  double loop = 0.0;
  // Loop indices start at 0, so 3 loops end in loop 2; this matters for incremental tweens, whose
  // end shifts with each loop.
  if (r.loops > 0) {
    loop = r.loops - 1;
  } else if (r.loops < 0 && r.duration > 0.0f) {
    loop = std::floor(PlayedTime(r) / r.duration);
  }
  WriteValue(r, ValueAt(r, loop, 1.0f));
}

}  // namespace

// ---------------------------------------------------------------- setup

TweenSystem& TweenSystem::Of(World& world) {
  // Made on first use, so callers need no setup step; InstallTweens merely brings that moment
  // forward.
  if (TweenSystem* system = world.GetSystem<TweenSystem>()) return *system;
  return world.AddSystem<TweenSystem>();
}

void InstallTweens(World& world) { (void)TweenSystem::Of(world); }

void TweenSystem::SetCapacity(int tweens, int sequences) {
  const auto wanted = [](int n) { return static_cast<uint32_t>(std::max(n, 0)); };
  // Reserving only ever adds chunks, so a smaller capacity later frees nothing. The free lists get
  // the same room because every slot may be free at once, and order_ holds entries of both kinds.
  tweens_.Reserve(wanted(tweens));
  freeTweens_.reserve(wanted(tweens));
  sequences_.Reserve(wanted(sequences));
  freeSequences_.reserve(wanted(sequences));
  order_.reserve(wanted(tweens) + wanted(sequences));
  capacityTweens_ = static_cast<int>(wanted(tweens));
  capacitySequences_ = static_cast<int>(wanted(sequences));
}

Tween TweenSystem::Add(TweenRecord record) {
  assert(record.owner != nullptr && "a tween needs the target it was made for");
  const uint32_t index = TakeSlot(tweens_, freeTweens_);
  TweenRecord& r = tweens_[index];
  // The slot's own generation must survive the move. The incoming record's default of 1 could make
  // a stale handle to this slot match again.
  record.generation = r.generation;
  r = std::move(record);
  r.used = true;
  ++activeTweens_;
  order_.push_back({index, r.generation, false});
  return Tween(*this, index, r.generation);
}

Sequence TweenSystem::AddSequence() {
  const uint32_t index = TakeSlot(sequences_, freeSequences_);
  SequenceRecord& s = sequences_[index];
  s.used = true;
  ++activeSequences_;
  order_.push_back({index, s.generation, true});
  return Sequence(*this, index, s.generation);
}

TweenRecord* TweenSystem::FindTween(uint32_t index, uint32_t generation) {
  if (index >= tweens_.Size()) return nullptr;
  TweenRecord& r = tweens_[index];
  // Fails for a free slot and for one reused since the handle was made, as its generation is then
  // higher.
  return r.used && r.generation == generation ? &r : nullptr;
}

SequenceRecord* TweenSystem::FindSequence(uint32_t index, uint32_t generation) {
  if (index >= sequences_.Size()) return nullptr;
  SequenceRecord& s = sequences_[index];
  return s.used && s.generation == generation ? &s : nullptr;
}

// ---------------------------------------------------------------- frame

void TweenSystem::OnTweens(World& world, float dt) {
  (void)world;
  // Index walk over what exists now: callbacks may append entries and reuse free records,
  // which the generation check tells apart from the entry's own.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    // Copied, because a callback that adds a tween can make order_ reallocate.
    const Entry e = order_[i];
    if (e.sequence) {
      if (FindSequence(e.index, e.generation) != nullptr) AdvanceSequence(e.index, dt);
    } else if (TweenRecord* r = FindTween(e.index, e.generation); r != nullptr && r->sequence < 0) {
      AdvanceTween(e.index, dt);
    }
  }
  // Left until the walk is over: erasing earlier would shift entries under the index.
  if (released_) Compact();
}

void TweenSystem::Compact() {
  std::erase_if(order_, [this](const Entry& e) {
    return e.sequence ? FindSequence(e.index, e.generation) == nullptr
                      : FindTween(e.index, e.generation) == nullptr;
  });
  released_ = false;
}

// ---------------------------------------------------------------- tweens
// Records never move, but getters and setters are caller code that may kill the tween; the
// generation is checked again after each of them.

void TweenSystem::AdvanceTween(uint32_t index, double dt) {
  TweenRecord& r = tweens_[index];
  const uint32_t generation = r.generation;
  // A lost target drops the tween before its transform, getter or setter is touched, and without
  // its callback.
  if (r.alive.expired()) {
    ReleaseTween(index);
    return;
  }
  r.elapsed += dt;
  if (r.elapsed + kTimeEpsilon < r.delay) return;
  if (!r.started) {
    StartPlaying(r);
    if (r.generation != generation) return;
  }
  // Time beyond the delay is not lost: with a delay of 1 and elapsed at 1.02, the first value is
  // the one for 0.02 seconds.
  const double played = PlayedTime(r);
  if (IsFinished(r, played)) {
    FinishTween(index);
  } else {
    ApplyPlayed(r, played);
  }
}

void TweenSystem::FinishTween(uint32_t index) {
  TweenRecord& r = tweens_[index];
  const uint32_t generation = r.generation;
  // The end value has to be written before the release, which wipes the record.
  ApplyEnd(r);
  if (r.generation != generation) return;
  // The record is free before the callback runs: it may start tweens that reuse the slot.
  std::function<void()> callback = std::move(r.onComplete);
  ReleaseTween(index);
  if (callback) callback();
}

// The index must name a live record; the handles and KillMatching look it up first. A tween inside
// a sequence passes the kill on to the whole sequence.
void TweenSystem::KillTween(uint32_t index, bool complete) {
  TweenRecord& r = tweens_[index];
  const uint32_t generation = r.generation;
  if (r.sequence >= 0) {
    KillSequence(static_cast<uint32_t>(r.sequence), complete);
    return;
  }
  if (!complete || r.alive.expired()) {
    ReleaseTween(index);
    return;
  }
  // A tween still waiting out its delay has no start value yet, and the end value of a relative or
  // rotation tween is worked out from it.
  if (!r.started) {
    StartPlaying(r);
    if (r.generation != generation) return;
  }
  FinishTween(index);
}

void TweenSystem::ReleaseTween(uint32_t index) {
  TweenRecord& r = tweens_[index];
  // The reset drops the callbacks, the curve and the target reference, so only the raised
  // generation is carried over. Compact later removes the matching entry from order_.
  const uint32_t generation = r.generation + 1;
  r = TweenRecord{};
  r.generation = generation;
  freeTweens_.push_back(index);
  --activeTweens_;
  released_ = true;
}

// ---------------------------------------------------------------- sequences

void TweenSystem::Append(uint32_t sequence, uint32_t generation, const Tween& tween) {
  SequenceRecord* s = FindSequence(sequence, generation);
  if (s == nullptr) return;
  if (tween.system_.Get() != this) {
    assert(tween.system_.Get() == nullptr && "tween of another world");
    return;
  }
  TweenRecord* r = FindTween(tween.index_, tween.generation_);
  if (r == nullptr) return;
  // An elapsed time of 0 shows that the tween has not been advanced on its own yet, not even
  // through part of its delay.
  const bool fresh = !s->started && r->sequence < 0 && !r->started && r->elapsed == 0.0;
  assert(fresh && "append only new tweens to a sequence that has not started");
  assert(r->loops >= 0 && "a tween that loops forever never ends its slot");
  // Asserts disappear in builds with NDEBUG, so the refusal is repeated as a plain return.
  if (!fresh || r->loops < 0) return;
  SequenceItem item;
  item.start = s->duration;
  // The delay counts once and the duration once per loop: 0.5 + 1 * 3 fills a slot of 3.5 seconds,
  // and the next item starts right after it.
  item.length = r->delay + static_cast<double>(std::max(r->duration, 0.0f)) * r->loops;
  item.tween = static_cast<int32_t>(tween.index_);
  item.generation = tween.generation_;
  s->items.push_back(item);
  s->duration += item.length;
  // From here on OnTweens leaves the tween to the sequence.
  r->sequence = static_cast<int32_t>(sequence);
}

void TweenSystem::AppendInterval(uint32_t sequence, uint32_t generation, float seconds) {
  SequenceRecord* s = FindSequence(sequence, generation);
  if (s == nullptr) return;
  assert(!s->started && "append to a sequence before it starts");
  if (s->started) return;
  SequenceItem item;
  item.start = s->duration;
  // The item's tween stays at its default of -1, which marks it as an interval; a negative length
  // counts as 0.
  item.length = std::max(seconds, 0.0f);
  s->items.push_back(item);
  s->duration += item.length;
}

void TweenSystem::AdvanceSequence(uint32_t index, double dt) {
  SequenceRecord& s = sequences_[index];
  const uint32_t generation = s.generation;
  s.started = true;
  s.elapsed += dt;
  if (s.elapsed + kTimeEpsilon < s.delay) return;
  // One long frame can cover several loops. With a duration of 1 and 2.5 seconds past the delay,
  // loops 0 and 1 are played to their ends and loop 2 up to 0.5.
  for (;;) {
    const double local = s.elapsed - s.delay - s.loop * s.duration;
    const bool loopDone = local + kTimeEpsilon >= s.duration;
    // A finished loop is played at exactly its duration, so the items all end before the next loop
    // begins. On false the sequence is gone and s must not be used.
    if (!PlayItems(index, generation, loopDone ? s.duration : local)) return;
    if (!loopDone) return;
    ++s.loop;
    // The length test ends a sequence of zero duration after one pass; an endless one would
    // otherwise never leave this loop.
    if ((s.loops >= 0 && s.loop >= s.loops) || s.duration <= kTimeEpsilon) {
      FinishSequence(index);
      return;
    }
    // Only the done flags are cleared; the tweens stay started and keep their from and to.
    for (SequenceItem& item : s.items) item.done = false;
  }
}

// Plays the unfinished items up to `local` seconds into the loop. Returns false once the sequence
// has been released, true while it still exists, whether or not the items are finished.
bool TweenSystem::PlayItems(uint32_t index, uint32_t generation, double local) {
  for (size_t n = 0;; ++n) {
    // Checked again every item: a callback, getter or setter may have ended the sequence.
    SequenceRecord* s = FindSequence(index, generation);
    if (s == nullptr) return false;
    if (n >= s->items.size()) return true;
    const SequenceItem item = s->items[n];
    if (item.done) continue;
    // Items follow one another, so nothing after an unreached item has started either.
    if (local + kTimeEpsilon < item.start) return true;
    if (item.tween < 0) {
      if (local + kTimeEpsilon < item.start + item.length) return true;
      s->items[n].done = true;
      continue;
    }
    TweenRecord& r = tweens_[static_cast<uint32_t>(item.tween)];
    if (!r.used || r.generation != item.generation) {
      s->items[n].done = true;
      continue;
    }
    if (r.alive.expired()) {
      ReleaseSequence(index);
      return false;
    }
    // Set from the sequence's clock instead of summed, so it rewinds by itself in the next loop.
    // An item starting at 2 has elapsed 0.5 when local is 2.5.
    r.elapsed = local - item.start;
    if (r.elapsed + kTimeEpsilon < r.delay) return true;
    if (!r.started) StartPlaying(r);
    if (FindSequence(index, generation) == nullptr) return false;
    const double played = PlayedTime(r);
    if (!IsFinished(r, played)) {
      ApplyPlayed(r, played);
      return FindSequence(index, generation) != nullptr;
    }
    ApplyEnd(r);
    s = FindSequence(index, generation);
    if (s == nullptr) return false;
    // Marked before the callback: if that completes the sequence, PlayItems is entered again and
    // would otherwise play this item twice.
    s->items[n].done = true;
    // A copy: the tween plays again in the next loop of the sequence.
    const std::function<void()> callback = r.onComplete;
    if (callback) callback();
  }
}

void TweenSystem::FinishSequence(uint32_t index) {
  // Moved out first, as the release clears the record and the callback may start a sequence in the
  // same slot.
  std::function<void()> callback = std::move(sequences_[index].onComplete);
  ReleaseSequence(index);
  if (callback) callback();
}

void TweenSystem::KillSequence(uint32_t index, bool complete) {
  if (!complete) {
    ReleaseSequence(index);
    return;
  }
  SequenceRecord& s = sequences_[index];
  // Callbacks run while completing can no longer append to this sequence.
  s.started = true;
  // Playing at the full duration ends the items left in the current loop; further loops are
  // skipped.
  if (PlayItems(index, s.generation, s.duration)) FinishSequence(index);
}

void TweenSystem::ReleaseSequence(uint32_t index) {
  SequenceRecord& s = sequences_[index];
  // Finished tweens keep their slots for the next loop, so they are released here along with the
  // unplayed ones.
  for (const SequenceItem& item : s.items) {
    if (item.tween >= 0 && FindTween(static_cast<uint32_t>(item.tween), item.generation)) {
      ReleaseTween(static_cast<uint32_t>(item.tween));
    }
  }
  const uint32_t generation = s.generation + 1;
  s = SequenceRecord{};
  s.generation = generation;
  freeSequences_.push_back(index);
  --activeSequences_;
  released_ = true;
}

// ---------------------------------------------------------------- kill by target

template <class Match>
int TweenSystem::KillMatching(const Match& match, bool complete) {
  // Gathered first, in creation order: completing runs callbacks, which may start tweens on
  // the same target; those are not part of this kill.
  std::vector<Entry> doomed;
  for (const Entry& e : order_) {
    // Tweens inside a sequence have entries of their own, so they are still found.
    if (e.sequence) continue;
    const TweenRecord* r = FindTween(e.index, e.generation);
    // A dead target's address may belong to a new object by now.
    if (r != nullptr && !r->alive.expired() && match(*r)) doomed.push_back(e);
  }
  int killed = 0;
  for (const Entry& e : doomed) {
    // An earlier kill may have taken this one along. Two matching tweens in one sequence go with
    // the first kill and count as 1.
    if (FindTween(e.index, e.generation) == nullptr) continue;
    KillTween(e.index, complete);
    ++killed;
  }
  return killed;
}

int TweenSystem::KillOwnedBy(const void* owner, bool complete) {
  // Matches the exact Transform or Component a tween was made for, whereas KillOnObject matches by
  // the scene object recorded with it.
  return KillMatching([owner](const TweenRecord& r) { return r.owner == owner; }, complete);
}

int TweenSystem::KillOnObject(const SceneObject& object, bool complete) {
  return KillMatching([&object](const TweenRecord& r) { return r.object == &object; }, complete);
}

}  // namespace pc
