#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/ParameterAnimator.h"
#include "engine/content/ComponentRegistry.h"

namespace pc {
namespace {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
  for (const Ref<T>& ref : list) {
    if (ref.Get() == &item) return;
  }
  list.emplace_back(&item);
}

// Drops the entry by identity, and any entry whose target is gone.
template <class T>
void RemoveEntry(std::vector<Ref<T>>& list, const T* item) {
  std::erase_if(
      list, [item](const Ref<T>& ref) { return ref.Address() == item || ref.Get() == nullptr; });
}

}  // namespace

void AnimationSystem::Add(AnimationPlayer& player) { AddOnce(players_, player); }
void AnimationSystem::Remove(AnimationPlayer& player) { RemoveEntry(players_, &player); }
void AnimationSystem::Add(ParameterAnimator& animator) { AddOnce(animators_, animator); }
void AnimationSystem::Remove(ParameterAnimator& animator) { RemoveEntry(animators_, &animator); }

void AnimationSystem::OnAnimation(World& world, float dt) {
  (void)world;
  // Advancing calls no game code, so the lists cannot change under these walks.
  due_.clear();
  for (const Ref<AnimationPlayer>& ref : players_) {
    if (AnimationPlayer* player = ref.Get()) player->Advance(dt, due_);
  }
  for (const Ref<ParameterAnimator>& ref : animators_) {
    if (ParameterAnimator* animator = ref.Get()) animator->Advance(dt);
  }
  // Handlers run from a list of their own: they may play clips (which voids the rest of
  // that player's due events), destroy objects or add events without disturbing the walk.
  std::vector<DueClipEvent> firing;
  firing.swap(due_);
  for (DueClipEvent& event : firing) {
    AnimationPlayer* player = event.player.Get();
    if (player == nullptr || !player->IsActiveAndEnabled() || player->Object().IsDestroyPending()) {
      continue;
    }
    if (player->EventGeneration() != event.generation) continue;
    (*event.action)();
  }
  if (due_.empty()) due_.swap(firing);  // keep the buffer's capacity for the next frame
}

void RegisterAnimationComponents(ComponentRegistry& registry) {
  registry.Register<AnimationPlayer>("AnimationPlayer")
      .Field("clips", &AnimationPlayer::clips)
      .Field("defaultClip", &AnimationPlayer::defaultClip);
  registry.Register<ParameterAnimator>("ParameterAnimator")
      .Field("parameter", &ParameterAnimator::parameter)
      .Field("raisedRotation", &ParameterAnimator::raisedRotation)
      .Field("raiseTime", &ParameterAnimator::raiseTime);
}

void InstallAnimation(World& world) { world.AddSystem<AnimationSystem>(world.Content()); }

}  // namespace pc
