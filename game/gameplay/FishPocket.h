#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "game/gameplay/CarrierData.h"
#include "game/messaging/MsgDispatcher.h"

namespace Pebblecove::GameLogic {

// The creel: carries fish as an amount in pocket mode. Its object shows the creel model and
// has the child "Pos" where flying fish land.
class FishPocket : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  std::unique_ptr<FishPocketData> pocketData;

  // One catch at the pocket's level: stores and reports it, returns the whole fish added.
  int32_t AddFishPackeAmount();
  void MinusFishAmount(const Msg::MsgArgs& args);
  void AddLevel(const Msg::MsgArgs& args);

 protected:
  // Registers the pocket's messages and reports the amount it holds.
  void OnEnabled() override;
  // Everything in the scene is built: reads level and amount from the save and reports the
  // restored amount, so the status panel never shows 0 while fish are carried.
  void OnStarted() override;
  void OnDisabled() override;

 private:
  void ReportAmount();

  float remainAmount = 0.0f;
};

}  // namespace Pebblecove::GameLogic
