#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/InputState.h"

namespace pc {
class Joystick;
class SceneObject;
}  // namespace pc

namespace Pebblecove::GameLogic {
class AreaBase;
class CharacterCtr;
}  // namespace Pebblecove::GameLogic

namespace Pebblecove {

// The built-in player of --autoplay: it steers the same joystick a person would, through the
// same frame, so a run with it is as deterministic as one with a script. It fishes and
// catches until it carries a load, sells it at an open shop (or pays a locked one), and goes
// back for more.
class AutoPlayer : public pc::InputSource {
 public:
  static constexpr float kLoad = 10.0f;          // catch carried before heading to a shop
  static constexpr float kArrivedRadius = 1.2f;  // close enough to the middle of an area

  void Poll(pc::World& world, pc::InputState& input) override;

 private:
  struct Goal {
    GameLogic::AreaBase* area = nullptr;
    bool stay = false;  // stand still inside once there
  };
  Goal ChooseGoal(pc::World& world, const GameLogic::CharacterCtr& character) const;

  pc::Ref<pc::Joystick> joystick_;
};

}  // namespace Pebblecove
