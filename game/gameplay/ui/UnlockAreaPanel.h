#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class UIButton;
class UIText;
}  // namespace pc

namespace Pebblecove::GameLogic {
class AreaBase;
class CharacterCtr;
}  // namespace Pebblecove::GameLogic

namespace Pebblecove::GameLogic::UI {

// What one locked area asks: a title, a tip naming the area, and the button of that kind of
// area showing the price, pressable when the character has that much. Opened with
// [area, character]; the areas themselves open by standing in them, so the unlock button
// does nothing.
class UnlockAreaPanel : public PanelBase, public Msg::IMsgSender {
 public:
  // The rows of `buttons`, in template order.
  enum Row : size_t { kFishShop = 0, kInsectShop = 1, kInsectNet = 2, kLadder = 3, kRows = 4 };

  pc::Ref<pc::UIText> txtTips;
  pc::Ref<pc::UIText> txtTitle;
  std::vector<pc::Ref<pc::UIButton>> buttons;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  // Hides every row, so the next opening shows only its own.
  void OnEndPanel() override;
  void OnCloseClick();
  void OnUnlockedClick() {}

  static void Register(pc::ComponentRegistry& registry);

 private:
  void ShowButton();
  void ShowAmount(Row row, const std::string& strTitle, const std::string& strTips, float amount,
                  int32_t unlockAmount);

  pc::Ref<AreaBase> areaBase;
  pc::Ref<CharacterCtr> characterCtr;
};

}  // namespace Pebblecove::GameLogic::UI
