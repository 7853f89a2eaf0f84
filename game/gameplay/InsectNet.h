#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "game/gameplay/CarrierData.h"
#include "game/messaging/MsgDispatcher.h"

namespace Pebblecove::GameLogic {

// The insect net: carries insects as an amount in pocket mode. Its object has the children
// "Position" (where flying insects start) and "BugnetGO" (the net model).
class InsectNet : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  // Empty until the component is first enabled.
  std::unique_ptr<InsectNetData> insectNetData;

  int32_t AddInsectNetCount();
  // Acts on insects; the name is shared with the pocket's handler.
  void MinusFishAmount(const Msg::MsgArgs& args);
  void AddLevel(const Msg::MsgArgs& args);

  // The record, made from the save (level or 1, amount or 0) if the net has never been
  // active: a grassland can hand a pocket-mode catch to a net whose object is still hidden.
  InsectNetData& EnsureData();

 protected:
  void OnEnabled() override;
  // Reads level and amount from the save and reports the restored amount.
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  void ReportAmount();

  float remainAmount = 0.0f;
  // The record holds the saved level and amount (read once, at start or on first use).
  bool readFromSave = false;
};

}  // namespace Pebblecove::GameLogic
