#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class TextLabel3D;
}

namespace Pebblecove::GameLogic {

// Grassland with a limited number of insects; works once the character owns the net. Each
// "OnInsecting" from the catching clip makes one catch while the character stands still.
class GrasslandArea : public AreaBase, public Msg::IMsgReceiver {
 public:
  pc::Ref<pc::TextLabel3D> textMesh;
  int32_t insectCount = 0;
  float timeSpan = 3.0f;  // kept for the island data; grasslands never refill

  void OnEnterArea(CharacterCtr* data) override;
  void OnStayArea(CharacterCtr* data) override;
  void OnExitArea() override;
  void OnQuit() override;
  // At island build: joins the area registry with what is left here.
  void ShowUnLockProcess() override;
  std::optional<int32_t> Remaining() const override { return insectCount; }
  bool SavedWhenLeft() const override { return false; }

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // The island is built and its areas restored: reads the saved count and registers.
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  void ClearData(const Msg::MsgArgs& args);
  void OnInsecting(const Msg::MsgArgs& args);
  // `carrier` is the carry mode the catch's amount went to.
  void CreateInsect(CarryType carrier);
  void LandInsect(pc::SceneObject& insect, CarryType carrier);
};

}  // namespace Pebblecove::GameLogic
