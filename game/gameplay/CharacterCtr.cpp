/*
 * Drives the player character from start to save. Creation finds the movement parts and sets the
 * carry mode and model; the start hook then builds the purse, registers the message handlers and
 * restores progress, so the handlers rely on a purse that exists only from then on. Trigger
 * contacts are passed on by tag to ladders, areas and chests, while messages take coins, show the
 * net or reset the character for the next island. Camera showcases run one at a time through
 * chained tweens and a queue, with movement off meanwhile. The quit hook writes everything back,
 * for real quits and for checkpoints alike.
 */
#include "game/gameplay/CharacterCtr.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/input/InputState.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Joystick.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/CoinLedger.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

// Both gravity values are written back when a ladder contact ends. They are fixed numbers, not
// remembered ones, so any other gravity given to the walker is replaced by these after the first
// climb.
constexpr float kWalkGravity = 30.0f;
constexpr float kWalkSlideGravity = 5.0f;
constexpr float kCameraFlight = 1.0f;  // seconds each way
constexpr float kCameraPause = 1.0f;   // seconds the second camera rests at the target
constexpr const char* kStatusPanelPath = "UIRoot/CharacterDataPanel(Clone)";
// The journey's keys. A save from before the journey was counted has none of them: it counts
// on from nothing, without a word.
constexpr const char* kJourneyCompleteKey = "IsJourneyComplete";
constexpr const char* kJourneyTimeKey = "JourneyTime";
constexpr const char* kCoinsEarnedKey = "JourneyCoinsEarned";
constexpr const char* kIslandsSailedKey = "IslandsSailed";
// A century of play: anything longer was written by something other than the game.
constexpr float kMaxJourneySeconds = 100.0f * 365.0f * 24.0f * 3600.0f;
// Stays well below the int32_t limit of 2,147,483,647, so adding one to a count at the cap cannot
// overflow before it is cut back.
constexpr int32_t kMaxIslandsSailed = 1'000'000'000;

}  // namespace

// --- creation and start

void CharacterCtr::OnCreated() {
  walkerController = GetComponent<pc::Walker>();
  mover = GetComponent<pc::WalkerMover>();
  orgPos = GetTransform().Position();
  // ChangedCarryType flips whatever mode it finds, so starting from Creel leaves the character in
  // NonCreel, with the back pack at full scale and the fish pocket at zero.
  carryType = CarryType::Creel;
  ChangedCarryType();
  ChangeCharacter();
}

void CharacterCtr::OnStarted() {
  // Must come before the registrations below: MinusCoinAmount uses the purse without a null check.
  characterData = std::make_unique<CharacterData>();
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::GetInsectNet,
                                  MsgCallback::Bind<&CharacterCtr::GetInsectNet>(this));
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::MinusCoinAmount,
                                  MsgCallback::Bind<&CharacterCtr::MinusCoinAmount>(this));
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::GoNextIsland,
                                  MsgCallback::Bind<&CharacterCtr::GoNextIsland>(this));
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  isHasInsectNet = save != nullptr && save->LoadDataOr<bool>("IsHasInsectNet", false);
  // SetCoin restores the balance without touching the earned total. AddCoin would count the saved
  // coins as earned again on every start.
  characterData->SetCoin(save != nullptr ? save->LoadBounded("Coin", 0, 0, CharacterData::kMaxCoin)
                                         : 0);
  if (save != nullptr) {
    isJourneyComplete = save->LoadDataOr<bool>(kJourneyCompleteKey, false);
    journeySecondsBefore_ = save->LoadBounded(kJourneyTimeKey, 0.0f, 0.0f, kMaxJourneySeconds);
    characterData->SetEarned(save->LoadBounded(kCoinsEarnedKey, 0, 0, CharacterData::kMaxCoin));
    islandsSailed = save->LoadBounded(kIslandsSailedKey, 0, 0, kMaxIslandsSailed);
  }
  // Only the time after this point is added to the saved seconds, so world time that passed before
  // the start is left out.
  journeyStartedAt_ = GetWorld().Time();
  // Opened after the purse is restored, so that the ledger begins from the loaded balance and not
  // from zero.
  Mgr::CoinLedger::Of(GetWorld()).Open(characterData->Coin());
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowCoin,
                              Msg::MsgArgs::Of(characterData->Coin()));
}

// --- carry mode and model

void CharacterCtr::ChangedCarryType() {
  // The old mode is kept because the next line overwrites carryType, while both scales are chosen
  // from the mode being left. Leaving Creel gives pocket 0 and pack 1; leaving NonCreel gives the
  // reverse.
  const CarryType old = carryType;
  carryType = old == CarryType::Creel ? CarryType::NonCreel : CarryType::Creel;
  const pc::Vec3 pocketScale = old == CarryType::Creel ? pc::Vec3(0.0f) : pc::Vec3(1.0f);
  const pc::Vec3 packScale = old == CarryType::Creel ? pc::Vec3(1.0f) : pc::Vec3(0.0f);
  if (fishPocket) fishPocket->GetTransform().SetLocalScale(pocketScale);
  if (backPack) backPack->GetTransform().SetLocalScale(packScale);
  // The status panel's carry button names the mode; at creation the panel is not there yet
  // and reads the mode itself when it opens.
  UI::CharacterDataPanel* panel = StatusPanel();
  if (panel == nullptr) return;
  panel->ShowCarryType();
  // The counters follow the mode too: what the other carrier holds cannot be sold or paid in
  // this one, and counters still showing it would send a player to a shop that takes nothing.
  const bool pocket = carryType == CarryType::Creel;
  // Both amounts stay 0 when the active carrier or its data is missing, so the counters are still
  // refreshed and do not keep the other carrier's numbers.
  float fish = 0.0f;
  float insects = 0.0f;
  if (pocket) {
    if (fishPocket && fishPocket->pocketData) fish = fishPocket->pocketData->Amount();
    if (insectNet && insectNet->insectNetData) insects = insectNet->insectNetData->Amount();
  } else if (backPack && backPack->backPackData) {
    fish = backPack->backPackData->FishAmount();
    insects = backPack->backPackData->InsectAmount();
  }
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowFishAmount, Msg::MsgArgs::Of(fish));
  // The value sent is the carrier's whole insect amount, not an increase.
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::AddInsect, Msg::MsgArgs::Of(insects));
}

// Looked up anew on each call and null while the panel or its component is absent, so callers have
// to check the result.
UI::CharacterDataPanel* CharacterCtr::StatusPanel() const {
  pc::SceneObject* panelObject = GetWorld().FindByPath(kStatusPanelPath);
  return panelObject != nullptr ? panelObject->GetComponent<UI::CharacterDataPanel>() : nullptr;
}

// Example: with 600 s from earlier runs, a start at world time 10 and a current time of 130, the
// result is 600 + 120 = 720. Before the start only the saved part counts. The sum is made in
// double and capped before it is narrowed to float.
float CharacterCtr::JourneySeconds() const {
  const double now = HasStarted() ? GetWorld().Time() - journeyStartedAt_ : 0.0;
  return static_cast<float>(
      std::min<double>(double{journeySecondsBefore_} + now, double{kMaxJourneySeconds}));
}

// The two models are hidden differently: the man's object is switched off whole, while the woman's
// stays active and only her renderers, children included, are turned on or off.
void CharacterCtr::ShowModel(bool male) {
  if (man) man->SetActive(male);
  if (!woman) return;
  for (pc::MeshRenderer* renderer : woman->GetComponentsInChildren<pc::MeshRenderer>()) {
    renderer->SetEnabled(!male);
  }
}

// With isWoman false, the first call shows the man and sets the flag to true; the second shows the
// woman and sets it back.
void CharacterCtr::ChangeCharacter() {
  // `isWoman` names the model the next call shows: true while the male model is visible.
  ShowModel(!isWoman);
  isWoman = !isWoman;
}

bool CharacterCtr::IsMove() const {
  if (!moveJoystick) return false;
  const pc::Vec2 direction = moveJoystick->Direction();
  return direction.x != 0.0f || direction.y != 0.0f;
}

// Without a coin point, the start is 1.5 units above the character's own position.
pc::Vec3 CharacterCtr::PaidCoinStart() const {
  if (coinPoint) return coinPoint->Position();
  return GetTransform().Position() + pc::Vec3(0.0f, 1.5f, 0.0f);
}

void CharacterCtr::OnFrame() {
  const pc::InputState& input = pc::InputState::Of(GetWorld());
  if (input.GetKeyDown("A")) ChangedCarryType();
  if (input.GetKeyDown("S")) ShowModel(false);
  if (input.GetKeyDown("D")) ShowModel(true);
}

// --- trigger contacts

void CharacterCtr::OnContactBegin(pc::Collider& other) {
  pc::SceneObject& object = other.Object();
  if (object.CompareTag("Ladder")) {
    if (pc::Walker* walker = walkerController.Get()) {
      // With both gravities at zero nothing pulls the walker down while it climbs; OnContactEnd
      // has to undo all three settings.
      walker->gravity = 0.0f;
      walker->slideGravity = 0.0f;
      walker->currentControllerState = pc::ControllerState::Climb;
    }
  } else if (object.CompareTag("Area")) {
    if (auto* area = object.GetComponent<AreaBase>()) area->OnEnterArea(this);
  } else if (object.CompareTag("Chest")) {
    if (auto* chest = object.GetComponent<Chest>()) chest->UnlockArea(this);
  }
}

void CharacterCtr::OnContactPersist(pc::Collider& other) {
  pc::SceneObject& object = other.Object();
  if (!object.CompareTag("Area")) return;
  if (auto* area = object.GetComponent<AreaBase>()) area->OnStayArea(this);
}

void CharacterCtr::OnContactEnd(pc::Collider& other) {
  pc::SceneObject& object = other.Object();
  if (object.CompareTag("Ladder")) {
    if (pc::Walker* walker = walkerController.Get()) {
      walker->gravity = kWalkGravity;
      walker->slideGravity = kWalkSlideGravity;
      walker->currentControllerState = pc::ControllerState::Grounded;
    }
  } else if (object.CompareTag("Area")) {
    // Unlike enter and stay, the exit call does not hand over the character, so an area that needs
    // it must have kept it from before.
    if (auto* area = object.GetComponent<AreaBase>()) area->OnExitArea();
  }
}

// --- messages

void CharacterCtr::MinusCoinAmount(const Msg::MsgArgs& args) {
  // The amount is widened to 64 bits before it is negated, so even the lowest int32_t value cannot
  // overflow. AddCoin gets a negative number for a payment, which leaves the earned total alone:
  // paying 30 from 100 leaves 70.
  characterData->AddCoin(-int64_t{args.Int(0)});
  Mgr::CoinLedger::Of(GetWorld()).Paid(args.Int(0));
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowCoin,
                              Msg::MsgArgs::Of(characterData->Coin()));
}

void CharacterCtr::GetInsectNet(const Msg::MsgArgs& /*args*/) {
  if (insectNet) insectNet->Object().SetActive(true);
}

void CharacterCtr::GoNextIsland(const Msg::MsgArgs& /*args*/) {
  GetTransform().SetPosition(orgPos);
  // The walker, capsule and mover are switched back on here whatever turned them off, so the
  // character can move as soon as it stands at its start point.
  if (walkerController) walkerController->SetEnabled(true);
  if (auto* capsule = GetComponent<pc::CapsuleCollider>()) capsule->SetEnabled(true);
  if (mover) mover->SetEnabled(true);
  if (auto* body = GetComponent<pc::RigidBody>()) body->WakeUp();
  // Counted before the checkpoint is requested, so the save includes this trip.
  islandsSailed = std::min(islandsSailed + 1, kMaxIslandsSailed);
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) levels->StartNextLevel();
  GetWorld().RequestCheckpoint();
  if (UI::CharacterDataPanel* panel = StatusPanel()) panel->ChangedLevel();
}

// --- camera showcase

void CharacterCtr::SetMovement(bool on) {
  auto* body = GetComponent<pc::RigidBody>();
  if (on) {
    if (mover) mover->SetEnabled(true);
    if (walkerController) walkerController->SetEnabled(true);
  } else {
    if (mover) mover->SetEnabled(false);
    if (walkerController) walkerController->SetEnabled(false);
    // Only switching off touches the body. Switching on leaves it kinematic, and the end of the
    // showcase releases it as a separate step.
    if (body != nullptr) body->isKinematic = true;
  }
}

void CharacterCtr::MovecharacterCamera(pc::Transform* target, std::function<void()> callback) {
  // Without a target or second camera nothing is queued and the callback is not run, so no caller
  // may depend on it for a step that must happen.
  if (target == nullptr || !characterCamera2) return;
  // One showcase at a time: a request made while one runs waits until control is back.
  if (cameraBusy_) {
    // Held as a Ref because the target may be destroyed while the request waits; CameraShowEnded
    // tests it before use.
    cameraQueue_.push_back({pc::Ref<pc::Transform>(target), std::move(callback)});
    return;
  }
  StartCameraShow(*target, std::move(callback));
}

void CharacterCtr::StartCameraShow(pc::Transform& target, std::function<void()> callback) {
  cameraBusy_ = true;
  // The target is made active for the showcase and is not hidden again afterwards.
  target.Object().SetActive(true);
  characterCamera2->Object().SetActive(true);
  if (characterCamera) characterCamera->Object().SetActive(false);
  SetMovement(false);

  pc::Transform* showPoint = target.Find("MoveCameraPos");
  // A target without a "MoveCameraPos" child is shown from its own position.
  const pc::Vec3 there = showPoint != nullptr ? showPoint->Position() : target.Position();
  // The tweens can outlive the character, so each completion tests this Ref before it touches a
  // member.
  pc::Ref<CharacterCtr> self(this);
  pc::MoveTo(*characterCamera2, there, kCameraFlight)
      .OnComplete([self, callback = std::move(callback)]() mutable {
        if (!self || !self->characterCamera2) return;
        // Read when the outward flight ends, not when the showcase begins, so the return aims at
        // where camreaPos is by then.
        const pc::Vec3 back =
            self->camreaPos ? self->camreaPos->Position() : self->characterCamera2->Position();
        pc::MoveTo(*self->characterCamera2, back, kCameraFlight)
            .SetDelay(kCameraPause)
            .OnComplete([self, callback = std::move(callback)] {
              if (!self) return;
              self->SetMovement(true);
              // Runs while cameraBusy_ is still true, so a showcase requested from inside the
              // callback joins the queue and CameraShowEnded can start it right after.
              if (callback) callback();
              if (self->characterCamera2) self->characterCamera2->Object().SetActive(false);
              if (self->characterCamera) self->characterCamera->Object().SetActive(true);
              // Has to precede CameraShowEnded, which may start the next showcase at once and make
              // the body kinematic again; in the other order that showcase would run with the body
              // released.
              if (auto* body = self->GetComponent<pc::RigidBody>()) body->isKinematic = false;
              self->CameraShowEnded();
            });
      });
}

void CharacterCtr::CameraShowEnded() {
  // Cleared first, since StartCameraShow sets it again if a waiting request follows.
  cameraBusy_ = false;
  while (!cameraQueue_.empty() && characterCamera2) {
    CameraRequest next = std::move(cameraQueue_.front());
    cameraQueue_.pop_front();
    // A place that has gone meanwhile is not shown.
    if (!next.target) continue;
    // Starts one request and returns; its own end comes back here for the next, in the order
    // asked. A skipped request is dropped together with its callback.
    StartCameraShow(*next.target, std::move(next.callback));
    return;
  }
}

// The showcase now running is not included, as it has already left the queue.
int CharacterCtr::CameraShowsWaiting() const { return static_cast<int>(cameraQueue_.size()); }

// --- quit and destruction

void CharacterCtr::OnApplicationQuit() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save == nullptr || !characterData) return;
  // Coins still flying from a sale are the character's already: the catch has left it. So
  // are the coins of a chest it has opened. A quit lands them; a checkpoint counts them in
  // the saved purse and lets them fly on.
  UI::CharacterDataPanel* panel = StatusPanel();
  // Kept in 64 bits so that adding coins on their way to a nearly full purse cannot overflow
  // before the clamp on saving.
  int64_t saved = characterData->Coin();
  int64_t earned = characterData->Earned();
  // Example: a purse of 1000 with 50 in flight and 30 owed by chests saves 1080 at a checkpoint
  // while the purse itself stays at 1000. At a real quit the 80 are paid in first and the purse is
  // read again.
  if (GetWorld().SavingCheckpoint()) {
    const int64_t coming =
        (panel != nullptr ? panel->ValueInFlight() : 0) + Chest::ValueOwed(GetWorld());
    saved += coming;
    earned += coming;
  } else {
    if (panel != nullptr) panel->CreditCoinsInFlight();
    Chest::FinishAllOpenings(GetWorld());
    saved = characterData->Coin();
    earned = characterData->Earned();
  }
  Arrow::SavePutAwayArrows(GetWorld());
  // A purse below zero is saved as 0, in line with the range used on loading.
  save->SaveData("Coin",
                 static_cast<int32_t>(std::clamp<int64_t>(saved, 0, CharacterData::kMaxCoin)));
  if (fishPocket && fishPocket->pocketData) {
    // The cast drops any fraction, so 12.7 is saved as 12. When the pocket or its data is missing,
    // neither key is written.
    save->SaveData("FishAmount", static_cast<int32_t>(fishPocket->pocketData->Amount()));
    save->SaveData("FishPocketLevel", fishPocket->pocketData->Level());
  }
  save->SaveData("IsHasInsectNet", isHasInsectNet);
  if (insectNet && insectNet->insectNetData) {
    save->SaveData("InsectNetLevel", insectNet->insectNetData->Level());
    save->SaveData("InsectAmount", static_cast<int32_t>(insectNet->insectNetData->Amount()));
  }
  save->SaveData(kJourneyCompleteKey, isJourneyComplete);
  // Saves the total and not just this run's share, because the next start takes it as its base.
  // That base is not changed here, so repeated checkpoints do not count time twice.
  save->SaveData(kJourneyTimeKey, JourneySeconds());
  save->SaveData(kCoinsEarnedKey,
                 static_cast<int32_t>(std::clamp<int64_t>(earned, 0, CharacterData::kMaxCoin)));
  save->SaveData(kIslandsSailedKey, islandsSailed);
}

void CharacterCtr::OnDestroyed() {
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::GetInsectNet);
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::MinusCoinAmount);
}

void CharacterCtr::Register(pc::ComponentRegistry& r) {
  // isWoman is registered because it decides which model creation shows; carryType is not, as
  // OnCreated sets it itself.
  r.Register<CharacterCtr>("CharacterCtr")
      .Field("characterCamera", &CharacterCtr::characterCamera)
      .Field("characterCamera2", &CharacterCtr::characterCamera2)
      .Field("camreaPos", &CharacterCtr::camreaPos)
      .Field("fishPocket", &CharacterCtr::fishPocket)
      .Field("insectNet", &CharacterCtr::insectNet)
      .Field("backPack", &CharacterCtr::backPack)
      .Field("fishingrod", &CharacterCtr::fishingrod)
      .Field("moveJoystick", &CharacterCtr::moveJoystick)
      .Field("man", &CharacterCtr::man)
      .Field("woman", &CharacterCtr::woman)
      .Field("coinPoint", &CharacterCtr::coinPoint)
      .Field("isWoman", &CharacterCtr::isWoman);
}

}  // namespace Pebblecove::GameLogic
