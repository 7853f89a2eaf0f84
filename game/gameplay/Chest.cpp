#include "game/gameplay/Chest.h"

#include <algorithm>
#include <functional>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/CoinLedger.h"
#include "game/managers/GameMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr std::string_view kOpenedSuffix = "IsOpened";

// Delayed calls run on the game manager, as every delayed action of the game does; a world
// without one (a bare test scene) runs them on the chest itself.
void Delay(pc::Component& owner, float seconds, std::function<void()> action) {
  if (Mgr::GameMgr* game = Mgr::GameMgr::Instance()) {
    game->DelayExeIEnumerator(seconds, std::move(action));
  } else {
    owner.GetWorld().StartRoutine(owner, seconds, std::move(action));
  }
}

}  // namespace

std::string Chest::OpenedKey(std::string_view chestName) {
  return std::string(chestName) + std::string(kOpenedSuffix);
}

bool Chest::WasOpened(const pc::SceneObject& chestObject) {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  return save != nullptr && save->LoadDataOr<bool>(OpenedKey(chestObject.Name()), false);
}

void Chest::OnStarted() {
  if (!money) {
    pc::Log::Warning("Chest " + Object().Path() +
                     ": no \"money\" holder of coins is set; the chest pays nothing");
  }
  moneyCount = money ? money->ChildCount() : 0;
  if (WasOpened(Object())) {
    // Opened in an earlier run: it stays the shrunk, untouchable chest it was left as.
    opened_ = true;
    closeSent_ = true;
    if (auto* box = GetComponent<pc::BoxCollider>()) box->SetEnabled(false);
    GetTransform().SetLocalScale(pc::Vec3(0.0f));
  }
}

int32_t Chest::Share() const { return moneyCount > 0 ? coin / moneyCount : 0; }

void Chest::UnlockArea(CharacterCtr* characterCtr) {
  // Opened once, in this run or an earlier one: it never pays again.
  if (opened_ || characterCtr == nullptr || WasOpened(Object())) return;
  // Touched in the step it was shown in, before its start: count the coins now.
  if (!HasStarted()) moneyCount = money ? money->ChildCount() : 0;
  opened_ = true;
  opener_ = pc::Ref<CharacterCtr>(characterCtr);
  Mgr::AudioCtr::Cue(Mgr::AudioCtr::kChestSound);
  GetWorld().RequestCheckpoint();
  coins_.clear();
  const int count = money ? money->ChildCount() : 0;
  Mgr::CoinLedger::Of(GetWorld()).ChestOpened(int64_t{count} * Share());
  for (int i = 0; i < count; ++i)
    coins_.push_back({.coin = &money->GetChild(i)->Object(), .flight = {}, .landed = false});

  pc::Ref<Chest> self(this);
  for (int i = 0; i < count; ++i) {
    const float wait = static_cast<float>(i) * kCoinSpacing + kFirstCoin;
    Delay(*this, wait, [self, i] {
      if (self) self->LaunchCoin(static_cast<size_t>(i));
    });
  }
  Delay(*this, static_cast<float>(count) * kPerCoinBeforeShrink, [self] {
    if (self) self->Close();
  });
  // The chest opens once: the character cannot touch it again.
  if (auto* box = GetComponent<pc::BoxCollider>()) box->SetEnabled(false);
}

void Chest::LaunchCoin(size_t index) {
  if (index >= coins_.size() || coins_[index].landed) return;
  CoinRecord& record = coins_[index];
  if (!record.coin) {
    LandCoin(record);
    return;
  }
  pc::Transform& flying = record.coin->GetTransform();
  // It flies on its own, so it does not shrink with the chest it leaves.
  flying.SetParent(nullptr, true);
  pc::Vec3 to = flying.Position();
  if (CharacterCtr* character = opener_.Get()) {
    to = character->coinPoint ? character->coinPoint->Position()
                              : character->GetTransform().Position();
  }
  pc::Ref<Chest> self(this);
  record.flight = pc::MoveTo(flying, to, kCoinFlight).OnComplete([self, index] {
    if (self && index < self->coins_.size()) self->LandCoin(self->coins_[index]);
  });
}

void Chest::LandCoin(CoinRecord& record) {
  if (record.landed) return;
  record.landed = true;
  if (record.coin) GetWorld().Destroy(*record.coin);
  CharacterCtr* character = opener_.Get();
  if (character == nullptr || !character->characterData) return;
  character->characterData->AddCoin(Share());
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowCoin,
                              Msg::MsgArgs::Of(character->characterData->Coin()));
}

void Chest::Close() {
  if (closeSent_) return;
  closeSent_ = true;
  pc::ScaleTo(GetTransform(), 0.0f, kShrink).SetEase(pc::Ease::InBounce);
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::UnlockArea, Msg::MsgArgs::Of(unlockIndex));
}

void Chest::PayOwedCoins() {
  for (CoinRecord& record : coins_) {
    if (record.landed) continue;
    record.flight.Kill();
    LandCoin(record);
  }
}

void Chest::FinishOpening() {
  if (!opened_) return;
  PayOwedCoins();
  Close();
}

int Chest::CoinsOwed() const {
  int owed = 0;
  for (const CoinRecord& record : coins_) owed += record.landed ? 0 : 1;
  return owed;
}

int64_t Chest::ValueOwed(pc::World& world) {
  int64_t owed = 0;
  for (const Chest* chest : world.FindComponents<Chest>(true)) {
    if (chest->opener_) owed += int64_t{chest->CoinsOwed()} * chest->Share();
  }
  return owed;
}

int Chest::PendingReveal(pc::World& world) {
  int pending = -1;
  for (const Chest* chest : world.FindComponents<Chest>(true)) {
    if (chest->opened_ && !chest->closeSent_ && chest->opener_) {
      pending = std::max(pending, chest->unlockIndex);
    }
  }
  return pending;
}

void Chest::FinishAllOpenings(pc::World& world) {
  for (Chest* chest : world.FindComponents<Chest>(true)) chest->FinishOpening();
}

void Chest::SaveOpened() const {
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) {
    // Shown in the last frame, it has not started and read its opening yet: it keeps it.
    save->SaveData(OpenedKey(Object().Name()), opened_ || WasOpened(Object()));
  }
}

void Chest::OnApplicationQuit() {
  // A checkpoint leaves the opening running: opened is what it saves either way.
  if (!GetWorld().SavingCheckpoint()) FinishOpening();
  SaveOpened();
}

void Chest::OnDestroyed() { PayOwedCoins(); }

void Chest::Register(pc::ComponentRegistry& r) {
  r.Register<Chest>("Chest")
      .Field("coin", &Chest::coin)
      .Field("money", &Chest::money)
      .Field("unlockIndex", &Chest::unlockIndex);
}

}  // namespace Pebblecove::GameLogic
