#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class TextLabel3D;
}

namespace Pebblecove::GameLogic {

// A pond with a limited number of fish. While the character stands still in it, each
// "OnFishing" from the fishing clip makes one catch and launches the fish at the character.
class FishPondArea : public AreaBase, public Msg::IMsgReceiver {
 public:
  pc::Ref<pc::TextLabel3D> textMesh;
  int32_t initFishCount = 0;
  int32_t fishCount = 0;
  float timeSpan = 3.0f;  // kept for the island data; ponds never refill
  pc::Ref<pc::SceneObject> effect;

  void OnEnterArea(CharacterCtr* data) override;
  void OnStayArea(CharacterCtr* data) override;
  void OnExitArea() override;
  void OnQuit() override;
  // At island build: joins the area registry with what is left here.
  void ShowUnLockProcess() override;
  std::optional<int32_t> Remaining() const override { return fishCount; }
  bool SavedWhenLeft() const override { return false; }

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // The island is built and its areas restored: reads the saved count and registers.
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  void ClearData(const Msg::MsgArgs& args);
  void OnFishing(const Msg::MsgArgs& args);
  // `carrier` is the carry mode the catch's amount went to.
  void CreateFish(CarryType carrier);
  void LandFish(pc::SceneObject& fish, CarryType carrier);
  void ShowEmpty();
};

}  // namespace Pebblecove::GameLogic
