#pragma once

#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/ClipLibrary.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace pc {

class ComponentRegistry;
class ContentLibrary;
class ParameterAnimator;

// Advances every enabled animation player and parameter animator in the animation phase of
// the frame (headless runs too: the catch loop hangs on clip events), then fires the clip
// events that came due. Events fire after every player has advanced, from a list of their
// own, so a handler may destroy objects, play clips or add events freely.
class AnimationSystem : public EngineSystem {
 public:
  explicit AnimationSystem(const ContentLibrary* content) : clips_(content) {}

  ClipLibrary& Clips() { return clips_; }

  void OnAnimation(World& world, float dt) override;

  // Players and animators sign in while enabled.
  void Add(AnimationPlayer& player);
  void Remove(AnimationPlayer& player);
  void Add(ParameterAnimator& animator);
  void Remove(ParameterAnimator& animator);
  int PlayerCount() const { return static_cast<int>(players_.size()); }

 private:
  ClipLibrary clips_;
  std::vector<Ref<AnimationPlayer>> players_;
  std::vector<Ref<ParameterAnimator>> animators_;
  std::vector<DueClipEvent> due_;
};

// Component types of the animation module that content may name.
void RegisterAnimationComponents(ComponentRegistry& registry);
// Adds the AnimationSystem, reading clips from the world's content; before scenes load.
void InstallAnimation(World& world);

}  // namespace pc
