#pragma once

#include <string>

#include "engine/core/Curve.h"
#include "engine/core/Ref.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace Pebblecove::GameLogic {

// Where the fish pocket and the insect net are upgraded: stepping in opens the upgrade
// panel, stepping out closes it. It has no price; restored, it shows itself with a boat
// that pops up beside it.
class UpgradeArea : public AreaBase, public Msg::IMsgSender {
 public:
  static constexpr float kBoatGrowth = 0.5f;  // seconds

  pc::Ref<pc::SceneObject> boat;
  float boatScale = 1.0f;
  pc::Curve boatCurve;

  void OnEnterArea(CharacterCtr* data) override;
  void OnExitArea() override;
  // Shows the area when its key exists, whatever the key holds.
  void ShowUnLockProcess() override;
  void OnQuit() override;
  // Shows the root and pops the boat up.
  void OnShowArae();
  // The object name the area is saved under: its parent's.
  std::string SaveKey() const;

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // Started means standing on the island: the stall is open, and is saved so.
  void OnStarted() override;
};

}  // namespace Pebblecove::GameLogic
