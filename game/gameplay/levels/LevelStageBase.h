#pragma once

#include "engine/core/Component.h"
#include "game/config_model/LevelModel.h"
#include "game/messaging/MsgDispatcher.h"

namespace Pebblecove::GameLogic::Level {

class LevelStageBase : public pc::Component, public Msg::IMsgSender {
 public:
  virtual void OnStartStage() {}
  virtual void OnFinishedStage() {}
  virtual void SetStageEnemy(const Model::Stage& stage) { (void)stage; }
};

class Level_Stage_1 : public LevelStageBase {};
class Level_Stage_2 : public LevelStageBase {};

// The last stage: shows the island's win effect and the win panel.
class Level_Stage_3 : public LevelStageBase {
 public:
  void OnStartStage() override;
  // The same, with what the win panel is to show (the journey's end hands its statistics).
  void StartStage(const Msg::MsgArgs& winArgs);
};

}  // namespace Pebblecove::GameLogic::Level
