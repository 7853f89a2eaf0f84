/*
 * Takes a carried catch one unit per tick, first as payment towards a shop's opening and then in
 * exchange for coins. The shared base holds the timer, the payment, the opening, the restore and
 * the save, while the fish and insect shops say how much is carried, whether it is at hand and how
 * one unit leaves. A contact must pass those checks before the timer runs, then goes to the locked
 * or the open branch, and both take their unit through TakeOne. The price left is one value that
 * the label, the payment and the save share.
 */
#include "game/gameplay/areas/ShopArea.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/Celebration.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/AreaVisuals.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/CoinLedger.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr float kBoatGrowth = 0.5f;  // seconds

// Loads the prop into `ref` unless it holds that prop already (the shops ask again on every
// entry; the path is only copied when it changes).
void LoadProp(pc::TemplateRef& ref, std::string_view path) {
  if (ref && ref.Path() == path) return;
  ref = pc::TemplateRef(std::string(path),
                        Mgr::ResourceMgr::Instance().Load<pc::Template>(path, false));
}

// A jar off the top of the backpack's stack, flown into the shop.
void FlyJar(BackPack& pack, std::string_view kind, pc::Vec3 shop) {
  pc::SceneObject* jar = pack.GetFish(kind);
  if (jar == nullptr) return;
  // Detached from the backpack before the flight, or the jar would go on following the character.
  jar->GetTransform().SetParent(nullptr, true);
  FlyIntoShop(*jar, shop, 8.0f, 2, 1.0f, true);
}

}  // namespace

// --- the shared shop

pc::SceneObject* ShopArea::ShopRoot() const { return Object().Parent(); }

// The restore and the save both build their keys from this name, so renaming the parent object
// orphans saved progress, and two shops under one parent would share it.
std::string ShopArea::SaveKey() const {
  const pc::SceneObject* root = ShopRoot();
  return root != nullptr ? root->Name() : Object().Name();
}

void ShopArea::ShowPrice() { SetLabelNumber(textUnLock.Get(), RemainingPrice()); }

void ShopArea::LoadMoney() { LoadProp(moneyGO, "Prefabs/Prop/Money"); }

void ShopArea::OnStayArea(CharacterCtr* data) {
  if (data == nullptr || !CanServe(*data)) return;
  // This check also guards TakeOne: Carried gives 0 when the carrier is absent, so TakeOne can use
  // the carrier without testing it again.
  if (Carried(*data) <= 0.0f) return;
  // The catch is counted before its jars land: the tick waits for a jar rather than take
  // one that is not there.
  if (!CatchAtHand(*data)) return;
  // The timer runs only while there is something to take; otherwise it keeps its value until the
  // next contact that passes the checks.
  timeSpan -= GetWorld().DeltaTime();
  if (timeSpan > 0.0f) return;
  if (areaLockState == AreaLockState::UnLock) {
    OnStayUnLock(*data);
  } else {
    OnStayLocked(*data);
  }
  // A full interval again, whatever the overshoot: a long frame still moves a single unit, and the
  // time lost is not made up.
  timeSpan = kTickInterval;
}

void ShopArea::OnStayLocked(CharacterCtr& character) {
  if (!stillLocked_) return;
  // A reference, so the decrement changes the shop's own price, which the label shows and OnQuit
  // saves. With 2 left, one tick leaves 1 and the next leaves 0 and opens the shop.
  int32_t& price = RemainingPrice();
  --price;
  ShowPrice();
  // Passing false marks a payment: the unit is used up and no coins are made for it.
  TakeOne(character, false);
  if (price <= 0) {
    Mgr::AudioCtr::Cue(Mgr::AudioCtr::kUnlockSound, Mgr::AudioCtr::kFirmBuzz);
    Opened();
    Celebration::AreaOpened(*this);
    if (chest) chest->SetActive(true);
    // Requested last, when the price, the open state and the chest are already set.
    GetWorld().RequestCheckpoint();
  }
}

void ShopArea::OnStayUnLock(CharacterCtr& character) {
  TakeOne(character, true);
  // The character recorded for the area gets the coins; the one in contact stands in when none is
  // recorded.
  GenerateMoney(characterCtr ? *characterCtr : character);
}

// The ledger and the AddCoin message must be given the same unit price, or the recorded sales
// would drift from the coins asked for. Receivers depend on the order of the arguments: shop root,
// money prop, character, price.
void ShopArea::GenerateMoney(CharacterCtr& character) {
  Mgr::CoinLedger::Of(GetWorld()).Sold(UnitPrice());
  MsgDispatcher::SendLogicMsg(
      this, MsgRegisterName::AddCoin,
      Msg::MsgArgs::Of(ShopRoot(), moneyGO, static_cast<pc::Component*>(&character), UnitPrice()));
}

void ShopArea::UnLockedCommon() {
  if (pc::SceneObject* root = ShopRoot()) root->SetActive(true);
  if (boat) {
    boat->SetActive(true);
    pc::ScaleTo(boat->GetTransform(), boatScale, kBoatGrowth).SetEase(boatCurve);
  }
  if (lockCir) lockCir->SetActive(false);
  if (unlockCir) unlockCir->SetActive(true);
  // Both flags change together: the state sends later ticks to the selling branch, and
  // stillLocked_ stops the paying branch from taking another unit.
  areaLockState = AreaLockState::UnLock;
  stillLocked_ = false;
}

void ShopArea::ShowUnLockProcess() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save == nullptr) return;
  const std::string key = SaveKey();
  // A key saved as false belongs to a shop that is still locked, so it falls through to the
  // part-paid price below.
  if (save->HasKey(key) && save->LoadDataOr<bool>(key, false)) {
    Opened();
    // Nothing is left to pay at an open shop, in this run or, saved again, the next.
    RemainingPrice() = 0;
    ShowPrice();
    RestoreChest();
    return;
  }
  // A part-paid price is kept across runs, like the coin-priced areas keep theirs: the
  // catches paid towards it are gone from the character. One no paying could have left (below
  // 0 would open the shop for nothing) asks the island's price again.
  const std::string priceKey = key + std::string(PriceKeySuffix());
  if (save->HasKey(priceKey)) {
    // An empty result leaves the island's price in place.
    if (const std::optional<int32_t> saved = SavedPriceLeft(priceKey, RemainingPrice())) {
      RemainingPrice() = *saved;
    }
  }
  // The label says what is left, whether the shop started before or after its island was
  // restored (a trip builds the island after the shops have shown the island's price).
  ShowPrice();
}

// Writes the same two keys that ShowUnLockProcess reads. The price is written for an open shop
// too, and Remaining must hold a value here because it is dereferenced directly.
void ShopArea::OnQuit() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save == nullptr) return;
  const std::string key = SaveKey();
  save->SaveData(key, areaLockState == AreaLockState::UnLock);
  save->SaveData(key + std::string(PriceKeySuffix()), *Remaining());
}

// --- fish shop

void SellFishArea::OnStarted() { ShowPrice(); }

void SellFishArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  if (data == nullptr) return;
  // Chosen anew on entry because the carry mode may have changed since the last visit. TakeOne
  // copies this prop only outside NonCreel; in NonCreel it flies the backpack's own jar.
  LoadProp(catchGO,
           data->carryType == CarryType::NonCreel ? "Prefabs/Prop/GlassFish" : "Prefabs/Prop/Fish");
  LoadMoney();
}

float SellFishArea::Carried(const CharacterCtr& character) const {
  if (character.carryType == CarryType::NonCreel) {
    return character.backPack ? character.backPack->backPackData->FishAmount() : 0.0f;
  }
  return character.fishPocket && character.fishPocket->pocketData
             ? character.fishPocket->pocketData->Amount()
             : 0.0f;
}

bool SellFishArea::CatchAtHand(const CharacterCtr& character) const {
  // Only NonCreel has jars to wait for; otherwise the amount alone is enough, as any fish shown is
  // created on the spot.
  if (character.carryType != CarryType::NonCreel) return true;
  return character.backPack && character.backPack->JarCount(BackPack::kGlassFish) > 0;
}

// Relies on the checks in OnStayArea having passed for this character. The message carries the new
// total, not the change: an amount of 5 becomes 4, and 4 is sent.
void SellFishArea::TakeOne(CharacterCtr& character, bool selling) {
  const pc::Vec3 shop = GetTransform().Position();
  if (character.carryType == CarryType::NonCreel) {
    BackPack& pack = *character.backPack;
    FlyJar(pack, BackPack::kGlassFish, shop);
    pack.backPackData->SetFishAmount(pack.backPackData->FishAmount() - 1.0f);
    MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowFishAmount,
                                Msg::MsgArgs::Of(pack.backPackData->FishAmount()));
    return;
  }
  FishPocket& pocket = *character.fishPocket;
  // Outside NonCreel a fish flies only for a sale. The amount below drops in any case, so a
  // missing prop costs the visual and not the count.
  if (selling && catchGO) {
    if (pc::SceneObject* fish = GetWorld().Instantiate(*catchGO.Get(), nullptr)) {
      fish->GetTransform().SetPosition(pocket.GetTransform().Position());
      fish->GetTransform().SetLocalScale(pc::Vec3(1.0f));
      FlyIntoShop(*fish, shop, 8.0f, 2, 1.0f, true);
    }
  }
  pocket.pocketData->SetAmount(pocket.pocketData->Amount() - 1.0f);
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowFishAmount,
                              Msg::MsgArgs::Of(pocket.pocketData->Amount()));
}

void SellFishArea::UnLocked() { UnLockedCommon(); }

void SellFishArea::Register(pc::ComponentRegistry& r) {
  RegisterShop<SellFishArea>(r, "SellFishArea")
      .Field("unLockFishAmount", &SellFishArea::unLockFishAmount)
      .Field("fishPrice", &SellFishArea::fishPrice);
}

void SellFishArea::OnQuit() {
  ShopArea::OnQuit();
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) {
    pc::Log::Debug(save->HasKey(SaveKey()) ? "True" : "False");
  }
}

// --- insect shop

void SellInsectArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  if (data == nullptr) return;
  LoadProp(catchGO, data->carryType == CarryType::NonCreel ? "Prefabs/Prop/GlassInsect"
                                                           : "Prefabs/Prop/Insect");
  LoadMoney();
  // Refreshes the label on entry, where the fish shop also writes it at its start.
  ShowPrice();
}


void SellInsectArea::Register(pc::ComponentRegistry& r) {
  RegisterShop<SellInsectArea>(r, "SellInsectArea")
      .Field("unLockInsectAmount", &SellInsectArea::unLockInsectAmount)
      .Field("insectPrice", &SellInsectArea::insectPrice);
}

// Without the net the tick ends at once, so the shop neither takes payment nor sells.
bool SellInsectArea::CanServe(const CharacterCtr& character) const {
  return character.isHasInsectNet;
}

float SellInsectArea::Carried(const CharacterCtr& character) const {
  if (character.carryType == CarryType::NonCreel) {
    return character.backPack ? character.backPack->backPackData->InsectAmount() : 0.0f;
  }
  return character.insectNet && character.insectNet->insectNetData
             ? character.insectNet->insectNetData->Amount()
             : 0.0f;
}

bool SellInsectArea::CatchAtHand(const CharacterCtr& character) const {
  if (character.carryType != CarryType::NonCreel) return true;
  return character.backPack && character.backPack->JarCount(BackPack::kGlassInsect) > 0;
}

// Follows the fish shop's steps, but outside NonCreel the amount lives in the net while the
// visible insect starts at the fish pocket. Without a pocket nothing flies, yet the unit is still
// taken.
void SellInsectArea::TakeOne(CharacterCtr& character, bool selling) {
  const pc::Vec3 shop = GetTransform().Position();
  if (character.carryType == CarryType::NonCreel) {
    BackPack& pack = *character.backPack;
    FlyJar(pack, BackPack::kGlassInsect, shop);
    pack.backPackData->SetInsectAmount(pack.backPackData->InsectAmount() - 1.0f);
    MsgDispatcher::SendLogicMsg(this, MsgRegisterName::AddInsect,
                                Msg::MsgArgs::Of(pack.backPackData->InsectAmount()));
    return;
  }
  InsectNetData& net = character.insectNet->EnsureData();
  if (selling && catchGO && character.fishPocket) {
    if (pc::SceneObject* insect = GetWorld().Instantiate(*catchGO.Get(), nullptr)) {
      // Insects leave from the pocket too, keeping the template's scale.
      insect->GetTransform().SetPosition(character.fishPocket->GetTransform().Position());
      FlyIntoShop(*insect, shop, 5.0f, 1, 0.4f, false);
    }
  }
  net.SetAmount(net.Amount() - 1.0f);
  // Despite the message's name, this is the total left in the net: going from 3 to 2 sends 2.
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::AddInsect, Msg::MsgArgs::Of(net.Amount()));
}

void SellInsectArea::UnLocked() {
  // Opening this shop also hides the player's arrows. Either lookup may find nothing, and the shop
  // opens all the same.
  if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
    if (pc::Transform* arrows = player->GetTransform().Find("ArrowParent/Arrows")) {
      arrows->Object().SetActive(false);
    }
  }
  UnLockedCommon();
}

}  // namespace Pebblecove::GameLogic
