/*
 * Takes coins from the character one at a time until the area's price is paid, and keeps that
 * progress in the save. Each contact step runs down a shared timer; when it expires, a locked area
 * moves one coin from purse to price, and the coin that brings the price to 0 runs the subclass's
 * opening hook. Saving and restoring use the same two keys, so a half-paid area resumes at its
 * remaining price.
 */
#include "game/gameplay/areas/CoinPriceArea.h"

#include "engine/core/World.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/Celebration.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/AreaVisuals.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/CoinLedger.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

pc::SceneObject* CoinPriceArea::PriceRoot() const { return Object().Parent(); }

// Price roots need distinct names, since two areas with the same one would overwrite each other's
// state.
std::string CoinPriceArea::SaveKey() const {
  const pc::SceneObject* root = PriceRoot();
  return root != nullptr ? root->Name() : Object().Name();
}

bool CoinPriceArea::CanPay(const CharacterCtr& character) const {
  return character.characterData && character.characterData->Coin() > 0;
}

void CoinPriceArea::ShowPrice() { SetLabelNumber(textUnLock.Get(), unlockCoin); }

void CoinPriceArea::MarkUnlocked() {
  areaLockState = AreaLockState::UnLock;
  stillLocked_ = false;
}

void CoinPriceArea::OnStayArea(CharacterCtr* data) {
  if (data == nullptr || !CanPay(*data)) return;
  // The timer runs only while the character can pay, and keeps its remainder when the character
  // leaves.
  timeSpan -= GetWorld().DeltaTime();
  if (timeSpan > 0.0f) return;
  if (areaLockState == AreaLockState::Locked) OnStayLocked();
  // Set, not added to: a long step still pays a single coin.
  timeSpan = NextInterval();
}

void CoinPriceArea::OnStayLocked() {
  if (!stillLocked_) return;
  // The coins come from the character that touched the area first: the only one there is.
  CharacterCtr* payer = characterCtr.Get();
  if (payer == nullptr || !payer->characterData) return;
  --unlockCoin;
  ShowPrice();
  CharacterData& purse = *payer->characterData;
  purse.AddCoin(-1);
  Mgr::CoinLedger::Of(GetWorld()).Paid(1);
  // The lowered price doubles as the coin's index, so from a price of 3 the coins get 2, 1 and 0
  // and each takes a different angle.
  FlyPaidCoin(GetWorld(), paidCoin_, payer->PaidCoinStart(),
              PriceLabelPosition(textUnLock.Get(), *this), unlockCoin);
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowCoin, Msg::MsgArgs::Of(purse.Coin()));
  if (unlockCoin <= 0) {
    Mgr::AudioCtr::Cue(Mgr::AudioCtr::kUnlockSound, Mgr::AudioCtr::kFirmBuzz);
    PaidOff();
    Celebration::AreaOpened(*this);
    GetWorld().RequestCheckpoint();
  }
}

void CoinPriceArea::OnQuit() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save == nullptr) return;
  save->SaveData(SaveKey(), areaLockState == AreaLockState::UnLock);
  // Remaining() gives 0 for an open area, even if a restore left unlockCoin at the full price.
  save->SaveData(PriceKey(), *Remaining());
}

void CoinPriceArea::ShowUnLockProcess() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save != nullptr) {
    const std::string key = SaveKey();
    if (save->HasKey(key) && save->LoadDataOr<bool>(key, false)) {
      UnlockRoutine();
    } else if (const std::string priceKey = PriceKey(); save->HasKey(priceKey)) {
      if (pc::SceneObject* root = PriceRoot()) root->SetActive(true);
      if (const std::optional<int32_t> saved = SavedPrice(priceKey)) unlockCoin = *saved;
    }
  }
  // An open area shows the island's price: what is left is read only for a locked one.
  ShowPrice();
}

// unlockCoin must still hold the island's price here, as it is the upper limit: with 50, a saved
// 20 is accepted, while 60 is refused and 50 stays.
std::optional<int32_t> CoinPriceArea::SavedPrice(const std::string& key) const {
  return SavedPriceLeft(key, unlockCoin);
}

}  // namespace Pebblecove::GameLogic
