#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/tween/RecordPool.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRecord.h"

namespace pc {

// Runs every tween and sequence of a world, in the frame's tween phase (after routines,
// before animation), in the order they were made. Tweens live in pooled records reached
// through generation-checked handles, so advancing them allocates nothing, and starting one
// reuses a free record once the pool has grown (or was sized with SetCapacity).
//
// Callbacks may start and kill tweens or destroy objects: the walk is by index over the
// tweens that existed when it began; tweens made during it first advance in the next frame.
class TweenSystem : public EngineSystem, public RefTarget {
 public:
  // The world's tween system; installs one the first time it is asked for.
  static TweenSystem& Of(World& world);

  // A pre-allocation hint; never shrinks, never limits.
  void SetCapacity(int tweens, int sequences);
  // The sizes last given to SetCapacity (negative ones read as 0); 0 and 0 before any.
  int CapacityTweens() const { return capacityTweens_; }
  int CapacitySequences() const { return capacitySequences_; }

  void OnTweens(World& world, float dt) override;

  int ActiveTweenCount() const { return activeTweens_; }
  int ActiveSequenceCount() const { return activeSequences_; }

  // --- used by the factories in Tweens.h
  // `record` names its kind, target and values; the system owns it from here on.
  Tween Add(TweenRecord record);
  Sequence AddSequence();
  // Kills the tweens made for `owner` (a Transform or Component), or every tween whose
  // target belongs to `object`, and the sequences holding any of them. Returns the count.
  int KillOwnedBy(const void* owner, bool complete);
  int KillOnObject(const SceneObject& object, bool complete);

 private:
  friend class Tween;
  friend class Sequence;

  struct Entry {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool sequence = false;
  };

  TweenRecord* FindTween(uint32_t index, uint32_t generation);
  SequenceRecord* FindSequence(uint32_t index, uint32_t generation);

  // --- tweens
  void AdvanceTween(uint32_t index, double dt);
  void FinishTween(uint32_t index);
  void KillTween(uint32_t index, bool complete);
  void ReleaseTween(uint32_t index);

  // --- sequences
  void Append(uint32_t sequence, uint32_t generation, const Tween& tween);
  void AppendInterval(uint32_t sequence, uint32_t generation, float seconds);
  void AdvanceSequence(uint32_t index, double dt);
  // Plays the items of the current loop up to `local` seconds into it. False when the
  // sequence is gone afterwards (dropped, killed or finished by a callback).
  bool PlayItems(uint32_t index, uint32_t generation, double local);
  void FinishSequence(uint32_t index);
  void KillSequence(uint32_t index, bool complete);
  void ReleaseSequence(uint32_t index);

  template <class Match>
  int KillMatching(const Match& match, bool complete);
  void Compact();

  RecordPool<TweenRecord> tweens_;
  std::vector<uint32_t> freeTweens_;
  RecordPool<SequenceRecord> sequences_;
  std::vector<uint32_t> freeSequences_;
  std::vector<Entry> order_;  // creation order; stale entries are dropped after each update
  int activeTweens_ = 0;
  int activeSequences_ = 0;
  int capacityTweens_ = 0;
  int capacitySequences_ = 0;
  bool released_ = false;  // order_ holds stale entries
};

// Adds the tween system to a world (the game does it at boot).
void InstallTweens(World& world);

}  // namespace pc
