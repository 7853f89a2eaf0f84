#pragma once

#include "engine/core/Component.h"
#include "game/messaging/MsgDispatcher.h"

// Boots a run: builds the saved island, opens the status panel, records the start.
class GameStart : public pc::Component, public Msg::IMsgSender {
 protected:
  void OnStarted() override;
  void OnApplicationQuit() override;
};
