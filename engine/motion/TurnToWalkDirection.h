#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace pc {

// Turns the character's model (not its body) towards the way its Walker walks, at most
// `turnSpeed` degrees per second; it keeps its heading while standing.
class TurnToWalkDirection : public Component {
 public:
  Ref<Transform> model;  // empty: the own transform
  float turnSpeed = 720.0f;

  TurnToWalkDirection() { UseHooks(kLateFrameHook); }

 protected:
  // After tweens and animation of the frame, with the walker's direction of the last step.
  void OnLateFrame() override;
};

}  // namespace pc
