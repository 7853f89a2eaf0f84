/*
 * Sells levels for two carriers, the fish pocket and the insect net. Opening settles which
 * character is served and fills both level lines. Each press then looks up the carrier's record
 * through that character and hands it to Buy, which makes all its checks before changing anything.
 * Buy raises the level itself but leaves the payment to the receiver of the coin message.
 */
#include "game/gameplay/ui/UpgradePanel.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/Celebration.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic::UI {

std::string LevelLine(const CarrierData* carrier) {
  return "Level:" + std::to_string(carrier != nullptr ? carrier->Level() : 0);
}

void UpgradePanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  characterCtr = args.Size() > 0 ? args.Get<CharacterCtr>(0) : nullptr;
  if (!characterCtr) {
    // Opened without the character: the player is the only one there is.
    if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
      characterCtr = player->GetComponent<CharacterCtr>();
    }
    if (!characterCtr) {
      pc::Log::Warning("UpgradePanel \"" + Object().Path() +
                       "\" was opened without a character; its buttons do nothing");
    }
  }
  ShowLevels();
}

// Gives null when the character, its pocket or the pocket's record is missing, which callers treat
// alike. The pocket keeps ownership of the record, so the pointer is fetched anew for each use and
// not stored.
CarrierData* UpgradePanel::FishPocketData() const {
  if (!characterCtr || !characterCtr->fishPocket) return nullptr;
  return characterCtr->fishPocket->pocketData.get();
}

CarrierData* UpgradePanel::InsectNetData() const {
  if (!characterCtr || !characterCtr->insectNet) return nullptr;
  return characterCtr->insectNet->insectNetData.get();
}

// Runs even when no character was found, so both lines then read "Level:0" rather than keeping an
// earlier character's levels.
void UpgradePanel::ShowLevels() {
  if (txtFishPocketLevel) txtFishPocketLevel->SetText(LevelLine(FishPocketData()));
  if (txtInsectNetLevel) txtInsectNetLevel->SetText(LevelLine(InsectNetData()));
}

void UpgradePanel::OnCloseClick() { Mgr::UIMgr::Instance().Close(PanelType::UpgradePanel); }

void UpgradePanel::OnClickUpgradeFishPocket() { Buy(FishPocketData(), txtFishPocketLevel.Get()); }

void UpgradePanel::OnClickUpgradeInsectNet() { Buy(InsectNetData(), txtInsectNetLevel.Get()); }

// The character is not tested here because a non-null carrier can only have come through it; a new
// caller must keep to that.
void UpgradePanel::Buy(CarrierData* carrier, pc::UIText* line) {
  // A carrier without its record has no level to raise yet; too few coins buy nothing.
  if (carrier == nullptr || !characterCtr->characterData) return;
  // Exactly 200 coins are enough; 199 are refused without a sound or a message.
  if (characterCtr->characterData->Coin() < kLevelPrice) return;
  // From one below kMaxLevel a last purchase still goes through and reaches it.
  if (carrier->Level() >= kMaxLevel) return;  // as high as it goes: nothing to pay for
  carrier->SetLevel(carrier->Level() + 1);
  Mgr::AudioCtr::Cue(Mgr::AudioCtr::kPurchaseSound, Mgr::AudioCtr::kFirmBuzz);
  if (line != nullptr) line->SetText(LevelLine(carrier));
  Celebration::Upgraded(line != nullptr ? &line->GetTransform() : nullptr, characterCtr.Get());
  // The character takes the coins off its purse and shows the new total.
  Msg::MsgDispatcher::SendLogicMsg(this, Msg::MsgRegisterName::MinusCoinAmount,
                                   Msg::MsgArgs::Of(kLevelPrice));
  // Asked for last, once the level is raised and the coin message sent, so that the request does
  // not come halfway through a purchase.
  GetWorld().RequestCheckpoint();
}

void UpgradePanel::Register(pc::ComponentRegistry& r) {
  r.Register<UpgradePanel>("UpgradePanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick)
      .Field("txtFishPocketLevel", &UpgradePanel::txtFishPocketLevel)
      .Field("txtInsectNetLevel", &UpgradePanel::txtInsectNetLevel);
  pc::ClickRegistry& clicks = pc::ClickRegistry::Of(r);
  clicks.Register<UpgradePanel>("UpgradePanel", "OnCloseClick", &UpgradePanel::OnCloseClick);
  clicks.Register<UpgradePanel>("UpgradePanel", "OnClickUpgradeFishPocket",
                                &UpgradePanel::OnClickUpgradeFishPocket);
  clicks.Register<UpgradePanel>("UpgradePanel", "OnClickUpgradeInsectNet",
                                &UpgradePanel::OnClickUpgradeInsectNet);
}

}  // namespace Pebblecove::GameLogic::UI
