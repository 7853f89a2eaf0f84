#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class UIText;
}  // namespace pc

namespace Pebblecove::GameLogic {
class CarrierData;
class CharacterCtr;
}  // namespace Pebblecove::GameLogic

namespace Pebblecove::GameLogic::UI {

// Raises the fish pocket's or the insect net's level by one per press, for 200 coins a
// level. The upgrade area opens it with the character standing in it.
class UpgradePanel : public PanelBase, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  static constexpr int32_t kLevelPrice = 200;

  pc::Ref<pc::UIText> txtFishPocketLevel;
  pc::Ref<pc::UIText> txtInsectNetLevel;

  // args[0]: the character whose carriers are upgraded.
  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override {}

  // Bound to the panel's buttons.
  void OnCloseClick();
  void OnClickUpgradeFishPocket();
  void OnClickUpgradeInsectNet();

  static void Register(pc::ComponentRegistry& registry);

 private:
  CarrierData* FishPocketData() const;
  CarrierData* InsectNetData() const;
  void ShowLevels();
  void Buy(CarrierData* carrier, pc::UIText* line);

  pc::Ref<CharacterCtr> characterCtr;
};

// "Level:3"; "Level:0" for a carrier that has no level record yet.
std::string LevelLine(const CarrierData* carrier);

}  // namespace Pebblecove::GameLogic::UI
