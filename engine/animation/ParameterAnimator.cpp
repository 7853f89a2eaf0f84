/*
 * Eases an object between its rest rotation and a raised one, following a named boolean. While
 * enabled it is registered with the AnimationSystem, which drives Advance. Each pose is built from
 * the rotation captured in OnCreated, not from the current one, so errors don't add up.
 */
#include "engine/animation/ParameterAnimator.h"

#include <algorithm>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace pc {

void ParameterAnimator::SetBool(const std::string& name, bool value) { bools_[name] = value; }

bool ParameterAnimator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void ParameterAnimator::OnCreated() { restRotation_ = GetTransform().LocalRotation(); }

void ParameterAnimator::OnEnabled() {
  if (auto* system = GetWorld().GetSystem<AnimationSystem>()) system->Add(*this);
}

void ParameterAnimator::OnDisabled() {
  if (auto* system = GetWorld().GetSystem<AnimationSystem>()) system->Remove(*this);
}

void ParameterAnimator::Advance(float dt) {
  const float target = GetBool(parameter) ? 1.0f : 0.0f;
  // With raiseTime 0.3 and dt 0.03 the step is 0.1; a time of zero or less jumps at once.
  const float step = raiseTime > 0.0f ? dt / raiseTime : 1.0f;
  raise_ = target > raise_ ? std::min(target, raise_ + step) : std::max(target, raise_ - step);
  // Only a change is written, so a rod at rest leaves its transform to whoever else moves it.
  if (raise_ == posedRaise_) return;
  posedRaise_ = raise_;
  // Smoothstep, slow at both ends: a raise of 0.25 gives about 0.16, and 0.5 stays 0.5.
  const float eased = raise_ * raise_ * (3.0f - 2.0f * raise_);
  const Quat raised = QuatFromEuler(raisedRotation);
  GetTransform().SetLocalRotation(restRotation_ *
                                  glm::slerp(Quat(1.0f, 0.0f, 0.0f, 0.0f), raised, eased));
}

}  // namespace pc
