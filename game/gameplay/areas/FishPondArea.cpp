#include "game/gameplay/areas/FishPondArea.h"

#include <algorithm>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CarrierData.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/areas/AreaVisuals.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/GameMgr.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr float kLaunchGap = 0.15f;  // seconds between the fish of one catch
constexpr float kFlight = 1.0f;      // seconds from the pond to the pocket
constexpr float kJumpPower = 8.0f;
constexpr float kSpinLoop = 0.1f;  // one full spin
constexpr float kPulse = 0.2f;     // the pocket's landing pulse, each way

}  // namespace

void FishPondArea::OnStarted() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  const std::string& key = Object().Name();
  if (save != nullptr && save->HasKey(key)) {
    // Bounded as at the island's build, which told of a count out of bounds.
    fishCount = std::clamp(save->LoadDataOr<int32_t>(key, fishCount), 0, kMaxCarried);
    if (fishCount <= 0) ShowEmpty();
  }
  SetLabelNumber(textMesh.Get(), fishCount);
  resAmount = fishCount;
  Mgr::AreaMgr::Instance().SetArea(this);
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::GoNextIsland,
                                  MsgCallback::Bind<&FishPondArea::ClearData>(this));
}

void FishPondArea::ShowUnLockProcess() {
  // The registry knows the island's catch from the moment it is built: the status panel's
  // free-passage check can run in the character's start, before this pond's own, and must
  // not take an island whose ponds have not started for an exhausted one.
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  const std::string& key = Object().Name();
  // A count no play leaves (below 0, or past the most a carrier holds, the bound of every
  // saved amount) reads as the nearest bound, told here once, as the island is built.
  resAmount = save != nullptr && save->HasKey(key)
                  ? save->LoadBounded(key, fishCount, 0, kMaxCarried)
                  : fishCount;
  Mgr::AreaMgr::Instance().SetArea(this);
}

void FishPondArea::OnDestroyed() {
  MsgDispatcher::UnRegisterLogicMsg(this, MsgRegisterName::GoNextIsland,
                                    MsgCallback::Bind<&FishPondArea::ClearData>(this));
}

void FishPondArea::ShowEmpty() {
  SetLabelColor(textMesh.Get(), kEmptyRed);
  if (auto* collider = GetComponent<pc::BoxCollider>()) collider->SetEnabled(false);
  HideChildrenOf(Object(), "Water");
}

void FishPondArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::OnFishing,
                                  MsgCallback::Bind<&FishPondArea::OnFishing>(this));
}

void FishPondArea::OnStayArea(CharacterCtr* data) {
  if (data != nullptr && data->OnFishPond.HasSubscriber()) data->OnFishPond.Invoke(&Object());
}

void FishPondArea::OnExitArea() {
  if (characterCtr && characterCtr->OnExitArea.HasSubscriber()) characterCtr->OnExitArea.Invoke();
  // Remove-all: the handlers of other ponds go too, as only one pond is worked at a time.
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::OnFishing);
}

void FishPondArea::OnFishing(const Msg::MsgArgs& /*args*/) {
  CharacterCtr* character = characterCtr.Get();
  if (fishCount <= 0 || character == nullptr || character->IsMove()) return;

  int32_t caught = 0;
  // The fish land where their amount went, even if the carry mode changes while they fly.
  const CarryType carrier = character->carryType;
  if (carrier == CarryType::NonCreel && character->backPack) {
    caught = std::min(fishCount, character->backPack->fishCount);
    character->backPack->AddFishCount(caught);
  } else if (carrier == CarryType::Creel && character->fishPocket) {
    caught = character->fishPocket->AddFishPackeAmount();
  }

  Mgr::GameMgr* game = Mgr::GameMgr::Instance();
  pc::Ref<FishPondArea> self(this);
  for (int32_t i = 0; i < caught && game != nullptr; ++i) {
    game->DelayExeIEnumerator(static_cast<float>(i) * kLaunchGap, [self, carrier] {
      if (self) self->CreateFish(carrier);
    });
  }

  fishCount = std::max(0, fishCount - caught);
  resAmount = fishCount;
  SetLabelNumber(textMesh.Get(), fishCount);
  if (fishCount == 0) {
    HideChildrenOf(Object(), "Water");
    if (auto* collider = GetComponent<pc::BoxCollider>()) collider->SetEnabled(false);
    if (character->OnResourcesFished.HasSubscriber()) character->OnResourcesFished.Invoke();
    SetLabelColor(textMesh.Get(), kEmptyRed);
    // With its trigger off no exit comes to drop the handler: the emptied pond stops
    // listening itself, or its handler would stay on the bus until another pond is left.
    MsgDispatcher::UnRegisterLogicMsg(this, MsgRegisterName::OnFishing,
                                      MsgCallback::Bind<&FishPondArea::OnFishing>(this));
  }
}

void FishPondArea::CreateFish(CarryType carrier) {
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr || !character->fishPocket) return;
  if (effect) effect->SetActive(true);
  pc::SceneObject* fish =
      Mgr::ResourceMgr::Instance().CreateSceneObject("Prefabs/Prop/Fish", nullptr, false);
  if (fish == nullptr) return;
  pc::Transform& flying = fish->GetTransform();
  flying.SetPosition(GetTransform().Position());

  pc::Tween spin = pc::RotateLocalTo(flying, {360.0f, 0.0f, 0.0f}, kSpinLoop, pc::RotateMode::Fast)
                       .SetLoops(-1, pc::LoopType::Incremental);
  pc::Transform& pocket = character->fishPocket->GetTransform();
  pc::Transform* landing = pocket.Find("Pos");
  const pc::Vec3 target = landing != nullptr ? landing->Position() : pocket.Position();
  pc::Ref<FishPondArea> self(this);
  pc::Ref<pc::SceneObject> fishRef(fish);
  pc::JumpTo(flying, target, kJumpPower, 1, kFlight)
      .OnComplete([self, fishRef, spin, carrier]() mutable {
        spin.Kill();
        if (self && fishRef) self->LandFish(*fishRef, carrier);
      });
  pc::RotateLocalTo(flying, {180.0f, 0.0f, 0.0f}, kFlight, pc::RotateMode::Fast);
}

void FishPondArea::LandFish(pc::SceneObject& fish, CarryType carrier) {
  GetWorld().Destroy(fish);
  if (Mgr::GameMgr* game = Mgr::GameMgr::Instance(); game != nullptr && game->audioCtr) {
    game->audioCtr->PlayAudio(Mgr::AudioCtr::kCatchSound);
  }
  if (effect) effect->SetActive(false);
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr) return;
  if (carrier == CarryType::NonCreel) {
    // The jar of an amount already in the backpack, shown or not.
    if (character->backPack) character->backPack->CreateGlass(BackPack::kGlassFish);
  } else if (character->carryType == CarryType::Creel && character->fishPocket) {
    // A hidden pocket stays hidden: the pulse ends at full size.
    PulsePocket(character->fishPocket->GetTransform(), kPulse);
  }
}

void FishPondArea::ClearData(const Msg::MsgArgs& /*args*/) {
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) save->DeleteKey(Object().Name());
}

void FishPondArea::OnQuit() {
  // Its count is read at its start: shown or built in the last frame, it has none to write.
  if (!HasStarted()) return;
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) save->SaveData(Object().Name(), fishCount);
}

void FishPondArea::Register(pc::ComponentRegistry& r) {
  RegisterArea<FishPondArea>(r, "FishPondArea")
      .Field("textMesh", &FishPondArea::textMesh)
      .Field("initFishCount", &FishPondArea::initFishCount)
      .Field("fishCount", &FishPondArea::fishCount)
      .Field("effect", &FishPondArea::effect);
}

}  // namespace Pebblecove::GameLogic
