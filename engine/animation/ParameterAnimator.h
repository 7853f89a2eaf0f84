#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace pc {

// A tool's animator driven by named boolean parameters (the fishing rod's "isFishing").
// While `parameter` is true the object eases from its rest rotation to `raisedRotation`
// (Euler degrees on top of the rest); when it turns false it eases back.
class ParameterAnimator : public Component {
 public:
  // --- scene data
  std::string parameter = "isFishing";
  Vec3 raisedRotation{-40.0f, 0.0f, 0.0f};
  float raiseTime = 0.3f;  // seconds for a full raise or lowering

  void SetBool(const std::string& name, bool value);
  // false for a parameter never set.
  bool GetBool(std::string_view name) const;
  // 0 at rest .. 1 fully raised, before easing.
  float Raise() const { return raise_; }

  // Driven by the AnimationSystem.
  void Advance(float dt);

 protected:
  // Created: the rest rotation is the one the scene gave.
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  std::map<std::string, bool, std::less<>> bools_;
  Quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float raise_ = 0.0f;
  float posedRaise_ = -1.0f;  // the raise last written to the transform
};

}  // namespace pc
