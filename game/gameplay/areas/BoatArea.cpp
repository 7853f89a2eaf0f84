#include "game/gameplay/areas/BoatArea.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/common/PanelType.h"
#include "game/gameplay/Celebration.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/AreaVisuals.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/gameplay/levels/LevelStageBase.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/gameplay/ui/WinPanel.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/CoinLedger.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelStageMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr std::string_view kPriceKeySuffix = "unlockCoin";
constexpr const char* kFreeLabel = "Free";
// Sums of 0.02 s steps leave float crumbs: 0.1 s less five steps is a hair above 0. A coin
// due within the crumbs goes on this step, so each interval takes its whole number of steps.
constexpr float kDueSlack = 1e-5f;

void SetShown(const pc::Ref<pc::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

std::string BoatArea::SaveKey() const {
  const pc::SceneObject* parent = Object().Parent();
  return parent != nullptr ? parent->Name() : Object().Name();
}

void BoatArea::ShowPrice() {
  // A passage granted while the island was still being built keeps its word on the label.
  if (isFree_) {
    if (textUnLock) textUnLock->SetText(kFreeLabel);
    return;
  }
  SetLabelNumber(textUnLock.Get(), unlockCoin);
}

// --- lifecycle

void BoatArea::OnCreated() { scenePrice_ = unlockCoin; }

void BoatArea::OnEnabled() {
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::GoNextIslandFree,
                                  MsgCallback::Bind<&BoatArea::GoNextIslandFree>(this));
}

void BoatArea::OnStarted() {
  Mgr::AreaMgr::Instance().SetArea(this);
  ShowPrice();
}

void BoatArea::OnDestroyed() {
  // Only this boat's own handlers: on a trip the next island's boat is built, and listening,
  // before this one is destroyed at the end of the frame.
  MsgDispatcher::UnRegisterLogicMsg(this, MsgRegisterName::GoNextIslandFree,
                                    MsgCallback::Bind<&BoatArea::GoNextIslandFree>(this));
  MsgDispatcher::UnRegisterLogicMsg(this, MsgRegisterName::BoatGoNextIsland,
                                    MsgCallback::Bind<&BoatArea::BoatGoNextIsland>(this));
}

// --- the character in the boat

void BoatArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::BoatGoNextIsland,
                                  MsgCallback::Bind<&BoatArea::BoatGoNextIsland>(this));
  const Msg::MsgArgs traveller = Msg::MsgArgs::Of(static_cast<pc::Component*>(data));
  if (areaLockState == AreaLockState::UnLock) {
    Mgr::UIMgr::Instance().OpenPanel(PanelType::GoNextLevelPanel, traveller);
  } else if (isFree_) {
    Mgr::UIMgr::Instance().OpenPanel(PanelType::FreePanel, traveller);
  }
}

void BoatArea::OnExitArea() {
  MsgDispatcher::UnRegisterLogicMsg(this, MsgRegisterName::BoatGoNextIsland,
                                    MsgCallback::Bind<&BoatArea::BoatGoNextIsland>(this));
  if (areaLockState == AreaLockState::UnLock) {
    Mgr::UIMgr::Instance().Close(PanelType::GoNextLevelPanel);
  } else if (isFree_) {
    Mgr::UIMgr::Instance().Close(PanelType::FreePanel);
  }
}

void BoatArea::OnStayArea(CharacterCtr* data) {
  CharacterCtr* payer = characterCtr ? characterCtr.Get() : data;
  if (payer == nullptr || !payer->characterData) return;
  if (payer->characterData->Coin() <= 0 || isFree_) return;
  timeSpan -= GetWorld().DeltaTime();
  if (timeSpan > kDueSlack) return;
  if (areaLockState == AreaLockState::Locked) OnStayLocked(*payer);
  // The next coin comes sooner, down to one every step; an open boat keeps shrinking it too,
  // so it never grows back while this boat exists.
  timeSpan2_ = std::max(0.0f, timeSpan2_ - kIntervalShrink);
  timeSpan = timeSpan2_;
}

void BoatArea::OnStayLocked(CharacterCtr& payer) {
  if (!isLock_) return;
  CharacterData& purse = *payer.characterData;
  purse.AddCoin(-1);
  Mgr::CoinLedger::Of(GetWorld()).Paid(1);
  --unlockCoin;
  ShowPrice();
  FlyPaidCoin(GetWorld(), paidCoin_, payer.PaidCoinStart(),
              PriceLabelPosition(textUnLock.Get(), *this), unlockCoin);
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowCoin, Msg::MsgArgs::Of(purse.Coin()));
  if (unlockCoin <= 0) {
    Mgr::AudioCtr::Cue(Mgr::AudioCtr::kUnlockSound, Mgr::AudioCtr::kFirmBuzz);
    UnLocked();
    Celebration::AreaOpened(*this);
    GetWorld().RequestCheckpoint();
    // The payer is standing in the boat: the passage is offered now, not only on the next
    // entry, or a player who paid the last coin would wait on a boat that says nothing.
    Mgr::UIMgr::Instance().OpenPanel(PanelType::GoNextLevelPanel,
                                     Msg::MsgArgs::Of(static_cast<pc::Component*>(&payer)));
  }
}

void BoatArea::UnLocked() {
  if (pc::SceneObject* parent = Object().Parent()) parent->SetActive(true);
  SetShown(wharf, true);
  SetShown(lockCir, false);
  SetShown(unlockCir, true);
  areaLockState = AreaLockState::UnLock;
  isLock_ = false;
  // An open boat owes nothing, however it was opened: paid off here or restored open.
  unlockCoin = std::min(unlockCoin, 0);
}

// --- messages

void BoatArea::GoNextIslandFree(const Msg::MsgArgs& /*args*/) {
  if (areaLockState != AreaLockState::Locked) return;
  if (!Mgr::AreaMgr::Instance().GetAreaResAmount() && !StocksLeftAreOutOfReach()) return;
  isFree_ = true;
  ShowPrice();
  SetShown(wharf, true);
}

bool BoatArea::StocksLeftAreOutOfReach() const {
  int64_t purse = 0;
  bool hasNet = false;
  if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
    if (const auto* character = player->GetComponent<CharacterCtr>();
        character != nullptr && character->characterData) {
      purse = character->characterData->Coin();
      hasNet = character->isHasInsectNet;
    }
  }
  if (const auto* panel = dynamic_cast<const UI::CharacterDataPanel*>(
          Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel))) {
    purse += panel->ValueInFlight();
  }
  // Insects need the net: without it, and with no stand in sight the purse pays, a meadow's
  // insects are as far out of reach as a plateau no ladder climbs to.
  bool netInReach = hasNet;
  for (const InsectNetCollider* stand : GetWorld().ComponentsOf<InsectNetCollider>()) {
    netInReach = netInReach || stand->areaLockState == AreaLockState::UnLock ||
                 (stand->Object().ActiveInHierarchy() && purse >= stand->unlockCoin);
  }
  for (const pc::Ref<AreaBase>& entry : Mgr::AreaMgr::Instance().areaBases) {
    const AreaBase* stock = entry.Get();
    if (stock == nullptr || stock->resAmount == 0) continue;
    if (!netInReach && dynamic_cast<const GrasslandArea*>(stock) != nullptr) continue;
    // Out of reach: up a ladder, and no ladder up to it can be climbed with this purse.
    bool behindLadder = false;
    bool climbable = false;
    for (const LadderArea* ladder : GetWorld().ComponentsOf<LadderArea>()) {
      if (!ladder->LeadsTo(*stock)) continue;
      behindLadder = true;
      climbable = climbable || ladder->PassableWith(purse);
    }
    if (!behindLadder || climbable) return false;
  }
  return true;
}

void BoatArea::BoatGoNextIsland(const Msg::MsgArgs& /*args*/) {
  if (auto* collider = GetComponent<pc::BoxCollider>()) collider->SetEnabled(false);
  if (Mgr::GameMgr* game = Mgr::GameMgr::Instance(); game != nullptr && game->arrow) {
    game->arrow->Object().SetActive(false);
  }
  if (EndsTheJourney()) {
    ShowJourneyEnd();
    return;
  }
  Depart();
}

void BoatArea::Depart() {
  Mgr::AudioCtr::Cue(Mgr::AudioCtr::kSailSound);
  Mgr::AudioCtr::CueTuneFadeOut();
  Mgr::UIMgr::Instance().OpenPanel(PanelType::BlackPanel);
  Mgr::AreaMgr::Instance().Clear();
}

bool BoatArea::EndsTheJourney() const {
  const Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance();
  return levels != nullptr && levels->IsLastLevel() && characterCtr &&
         !characterCtr->isJourneyComplete;
}

void BoatArea::ShowJourneyEnd() {
  CharacterCtr& traveller = *characterCtr;
  const int32_t earned = static_cast<int32_t>(std::clamp<int64_t>(
      traveller.characterData ? traveller.characterData->Earned() : 0, 0, CharacterData::kMaxCoin));
  // This passage is a trip too: the player is taking it.
  const Msg::MsgArgs ending = UI::WinPanel::JourneyEndArgs(traveller.JourneySeconds(), earned,
                                                           traveller.islandsSailed + 1, this);
  // The islands' own win effects are empty: the journey's end throws confetti of its own.
  Celebration::NewIsland(&traveller);
  // The island's last stage shows its win effect and the win panel; an island built without
  // stages still ends the journey the same way.
  for (const auto& stage : Mgr::LevelStageMgr::Instance().levelStages) {
    if (auto* last = dynamic_cast<Level::Level_Stage_3*>(stage.Get())) {
      last->StartStage(ending);
      return;
    }
  }
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) {
    if (Level::LevelBase* level = levels->GetLevel()) level->OnFinishedLevel();
  }
  Mgr::UIMgr::Instance().OpenPanel(PanelType::PanelWin, ending);
}

// --- saving and restoring

void BoatArea::ShowUnLockProcess() {
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) {
    const std::string key = SaveKey();
    const std::string priceKey = key + std::string(kPriceKeySuffix);
    if (save->HasKey(key) && save->LoadDataOr<bool>(key, false)) {
      UnLocked();
    } else if (save->HasKey(priceKey)) {
      if (pc::SceneObject* parent = Object().Parent()) parent->SetActive(true);
      constexpr int32_t kUnreadable = std::numeric_limits<int32_t>::min();
      const int32_t saved = save->LoadDataOr<int32_t>(priceKey, kUnreadable);
      // Paying only lowers the price: a saved one below 0 or above the island's is damaged.
      if (saved >= 0 && saved <= scenePrice_) {
        unlockCoin = saved;
      } else {
        const std::string shown =
            saved == kUnreadable ? std::string("not a whole number") : std::to_string(saved);
        pc::Log::Warning("Saved boat price \"" + priceKey + "\" is " + shown + ", outside 0 to " +
                         std::to_string(scenePrice_) + "; the boat at " + Object().Path() +
                         " asks its full price " + std::to_string(scenePrice_));
        unlockCoin = scenePrice_;
      }
    }
  }
  ShowPrice();
  Mgr::AreaMgr::Instance().SetArea(this);
}

void BoatArea::OnQuit() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save == nullptr) return;
  const std::string key = SaveKey();
  save->SaveData(key, areaLockState == AreaLockState::UnLock);
  save->SaveData(key + std::string(kPriceKeySuffix), unlockCoin);
}

void BoatArea::Register(pc::ComponentRegistry& r) {
  RegisterArea<BoatArea>(r, "BoatArea")
      .Field("unlockCoin", &BoatArea::unlockCoin)
      .Field("timeSpan", &BoatArea::timeSpan)
      .Field("textUnLock", &BoatArea::textUnLock)
      .Field("unlockCir", &BoatArea::unlockCir)
      .Field("lockCir", &BoatArea::lockCir)
      .Field("wharf", &BoatArea::wharf);
}

}  // namespace Pebblecove::GameLogic
