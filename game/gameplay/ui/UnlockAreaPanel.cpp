/*
 * Picks one row of the panel from the runtime class of the area it was opened with, and measures
 * that area's price against what the character holds: fish for the fish shop, insects for the
 * insect shop, coins for the net and the ladder. OnStartPanel stores both references and runs
 * ShowButton, which gathers the amount and hands it to ShowAmount to fill in and switch on a
 * button. The amount is read once per opening, so a later change shows only at the next one.
 * OnEndPanel switches the rows off again.
 */
#include "game/gameplay/ui/UnlockAreaPanel.h"

#include <typeinfo>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "game/common/PanelType.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic::UI {

namespace {

constexpr const char* kTitle = "Unlock";

}  // namespace

void UnlockAreaPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  // Both references are overwritten on each opening, with null when the argument is absent, so an
  // area or character from an earlier opening is not priced again.
  areaBase = args.Size() > 0 ? args.Get<AreaBase>(0) : nullptr;
  characterCtr = args.Size() > 1 ? args.Get<CharacterCtr>(1) : nullptr;
  ShowButton();
}

void UnlockAreaPanel::OnEndPanel() {
  PanelBase::OnEndPanel();
  for (const auto& button : buttons) {
    // A slot left unbound in the template is skipped here, just as ShowAmount tolerates it.
    if (button) button->Object().SetActive(false);
  }
}

void UnlockAreaPanel::OnCloseClick() { Mgr::UIMgr::Instance().Close(PanelType::UnlockAreaPanel); }

void UnlockAreaPanel::ShowButton() {
  AreaBase* area = areaBase.Get();
  CharacterCtr* character = characterCtr.Get();
  // Must come before typeid, which throws on a dereferenced null pointer. Without an area the
  // texts stay as they were and no row is switched on.
  if (area == nullptr) return;
  // Compares exact classes: a subclass of one of these areas matches no branch and gets no row
  // until it has its own. The exact match is also what makes the static_casts below valid.
  const std::type_info& kind = typeid(*area);
  // What the character holds; nothing when no character came with the opening.
  const float coins = character != nullptr && character->characterData
                          ? static_cast<float>(character->characterData->Coin())
                          : 0.0f;
  if (kind == typeid(SellFishArea)) {
    // The pocket's amount, whatever the carry mode.
    const float fish =
        character != nullptr && character->fishPocket && character->fishPocket->pocketData
            ? character->fishPocket->pocketData->Amount()
            : 0.0f;
    ShowAmount(kFishShop, kTitle, "Unlock fish shop!", fish,
               static_cast<SellFishArea*>(area)->unLockFishAmount);
  } else if (kind == typeid(SellInsectArea)) {
    // A net that has never been active has no record yet: nothing caught.
    const float insects =
        character != nullptr && character->insectNet && character->insectNet->insectNetData
            ? character->insectNet->insectNetData->Amount()
            : 0.0f;
    ShowAmount(kInsectShop, kTitle, "Unlock insect shop!", insects,
               static_cast<SellInsectArea*>(area)->unLockInsectAmount);
  } else if (kind == typeid(InsectNetCollider)) {
    ShowAmount(kInsectNet, kTitle, "Unlock insect net!", coins,
               static_cast<InsectNetCollider*>(area)->unlockCoin);
  } else if (kind == typeid(LadderArea)) {
    ShowAmount(kLadder, kTitle, "Unlock Stair!", coins, static_cast<LadderArea*>(area)->unlockCoin);
  }
}

void UnlockAreaPanel::ShowAmount(Row row, const std::string& strTitle, const std::string& strTips,
                                 float amount, int32_t unlockAmount) {
  // A template may bind fewer buttons than there are rows, so the index is checked before use; a
  // short list and an empty slot end in the same warning.
  pc::UIButton* button = row < buttons.size() ? buttons[row].Get() : nullptr;
  if (button == nullptr) {
    pc::Log::Warning("UnlockAreaPanel on \"" + Object().Path() + "\" has no button " +
                     std::to_string(static_cast<size_t>(row)) + " of " +
                     std::to_string(static_cast<size_t>(kRows)) + "; that area's row is not shown");
    return;
  }
  button->Object().SetActive(true);
  if (txtTips) txtTips->SetText(strTips);
  if (txtTitle) txtTitle->SetText(strTitle);
  // The price goes on a direct lookup of the button's "Text" child; if the child or its text
  // component is absent, the button still works but keeps its template label.
  if (pc::Transform* label = button->GetTransform().Find("Text")) {
    if (auto* text = label->Object().GetComponent<pc::UIText>()) {
      text->SetText(std::to_string(unlockAmount));
    }
  }
  // Having exactly the price is enough: at a price of 50, an amount of 50 enables the button and
  // 49.5 does not. A missing character counts as 0, which covers only a price of 0.
  const bool affordable = static_cast<float>(unlockAmount) <= amount;
  button->SetEnabled(affordable);
  // Faded as well, so a button that cannot be pressed does not look as if it could.
  button->SetInteractable(affordable);
}

void UnlockAreaPanel::Register(pc::ComponentRegistry& r) {
  r.Register<UnlockAreaPanel>("UnlockAreaPanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick)
      .Field("txtTips", &UnlockAreaPanel::txtTips)
      .Field("txtTitle", &UnlockAreaPanel::txtTitle)
      .Field("buttons", &UnlockAreaPanel::buttons);
  // The handlers are registered by class and method name, so renaming one here means renaming it
  // wherever content refers to it.
  pc::ClickRegistry& clicks = pc::ClickRegistry::Of(r);
  clicks.Register<UnlockAreaPanel>("UnlockAreaPanel", "OnCloseClick",
                                   &UnlockAreaPanel::OnCloseClick);
  clicks.Register<UnlockAreaPanel>("UnlockAreaPanel", "OnUnlockedClick",
                                   &UnlockAreaPanel::OnUnlockedClick);
}

}  // namespace Pebblecove::GameLogic::UI
