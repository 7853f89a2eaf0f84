#include "game/gameplay/areas/GrasslandArea.h"

#include <algorithm>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CarrierData.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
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

constexpr float kLaunchGap = 0.1f;  // seconds between the insects of one catch
constexpr float kFlight = 0.5f;
constexpr float kJumpPower = 5.0f;
constexpr float kPulse = 0.2f;

}  // namespace

void GrasslandArea::OnStarted() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  const std::string& key = Object().Name();
  if (save != nullptr && save->HasKey(key)) {
    // Bounded as at the island's build, which told of a count out of bounds.
    insectCount = std::clamp(save->LoadDataOr<int32_t>(key, insectCount), 0, kMaxCarried);
    if (insectCount <= 0) {
      SetLabelColor(textMesh.Get(), kEmptyRed);
      if (auto* collider = GetComponent<pc::BoxCollider>()) collider->SetEnabled(false);
      HideChildrenOf(Object(), "Butterfly");
    }
  }
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::GoNextIsland,
                                  MsgCallback::Bind<&GrasslandArea::ClearData>(this));
  SetLabelNumber(textMesh.Get(), insectCount);
  resAmount = insectCount;
  Mgr::AreaMgr::Instance().SetArea(this);
}

void GrasslandArea::ShowUnLockProcess() {
  // The registry knows the island's catch from the moment it is built: the status panel's
  // free-passage check can run in the character's start, before this grassland's own, and must
  // not take an island whose grasslands have not started for an exhausted one.
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  const std::string& key = Object().Name();
  // A count no play leaves (below 0, or past the most a carrier holds, the bound of every
  // saved amount) reads as the nearest bound, told here once, as the island is built.
  resAmount = save != nullptr && save->HasKey(key)
                  ? save->LoadBounded(key, insectCount, 0, kMaxCarried)
                  : insectCount;
  Mgr::AreaMgr::Instance().SetArea(this);
}

void GrasslandArea::OnDestroyed() {
  MsgDispatcher::UnRegisterLogicMsg(this, MsgRegisterName::GoNextIsland,
                                    MsgCallback::Bind<&GrasslandArea::ClearData>(this));
}

void GrasslandArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::OnInsecting,
                                  MsgCallback::Bind<&GrasslandArea::OnInsecting>(this));
}

void GrasslandArea::OnStayArea(CharacterCtr* data) {
  if (!characterCtr || !characterCtr->isHasInsectNet || data == nullptr) return;
  if (data->OnGlassLand.HasSubscriber()) data->OnGlassLand.Invoke(&Object());
}

void GrasslandArea::OnExitArea() {
  if (characterCtr && characterCtr->OnExitArea.HasSubscriber()) characterCtr->OnExitArea.Invoke();
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::OnInsecting);
}

void GrasslandArea::OnInsecting(const Msg::MsgArgs& /*args*/) {
  CharacterCtr* character = characterCtr.Get();
  if (insectCount <= 0 || character == nullptr || !character->isHasInsectNet ||
      character->IsMove()) {
    return;
  }
  int32_t caught = 0;
  // The insects land where their amount went, even if the carry mode changes while they fly.
  const CarryType carrier = character->carryType;
  if (carrier == CarryType::NonCreel && character->backPack) {
    caught = std::min(insectCount, character->backPack->insectCount);
    character->backPack->AddInsectNetCount(caught);
  } else if (carrier == CarryType::Creel && character->insectNet) {
    caught = character->insectNet->AddInsectNetCount();
  }

  Mgr::GameMgr* game = Mgr::GameMgr::Instance();
  pc::Ref<GrasslandArea> self(this);
  for (int32_t i = 0; i < caught && game != nullptr; ++i) {
    game->DelayExeIEnumerator(static_cast<float>(i) * kLaunchGap, [self, carrier] {
      if (self) self->CreateInsect(carrier);
    });
  }

  insectCount = std::max(0, insectCount - caught);
  resAmount = insectCount;
  SetLabelNumber(textMesh.Get(), insectCount);
  if (insectCount == 0) {
    HideChildrenOf(Object(), "Butterfly");
    if (character->OnResourcesFished.HasSubscriber()) character->OnResourcesFished.Invoke();
    if (auto* collider = GetComponent<pc::BoxCollider>()) collider->SetEnabled(false);
    SetLabelColor(textMesh.Get(), kEmptyRed);
    // With its trigger off no exit comes to drop the handler: the emptied grassland stops
    // listening itself, or its handler would stay on the bus until another grassland is left.
    MsgDispatcher::UnRegisterLogicMsg(this, MsgRegisterName::OnInsecting,
                                      MsgCallback::Bind<&GrasslandArea::OnInsecting>(this));
  }
}

void GrasslandArea::CreateInsect(CarryType carrier) {
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr || !character->fishPocket) return;
  pc::SceneObject* insect =
      Mgr::ResourceMgr::Instance().CreateSceneObject("Prefabs/Prop/Insect", nullptr, false);
  if (insect == nullptr) return;
  pc::Transform* start =
      character->insectNet ? character->insectNet->GetTransform().Find("Position") : nullptr;
  insect->GetTransform().SetPosition(start != nullptr ? start->Position()
                                                      : character->GetTransform().Position());
  // Insects land on the pocket's own transform, not on its "Pos" child.
  const pc::Vec3 target = character->fishPocket->GetTransform().Position();
  pc::Ref<GrasslandArea> self(this);
  pc::Ref<pc::SceneObject> insectRef(insect);
  pc::JumpTo(insect->GetTransform(), target, kJumpPower, 1, kFlight)
      .OnComplete([self, insectRef, carrier] {
        if (self && insectRef) self->LandInsect(*insectRef, carrier);
      });
}

void GrasslandArea::LandInsect(pc::SceneObject& insect, CarryType carrier) {
  GetWorld().Destroy(insect);
  if (Mgr::GameMgr* game = Mgr::GameMgr::Instance(); game != nullptr && game->audioCtr) {
    game->audioCtr->PlayAudio(Mgr::AudioCtr::kInsectCatchSound);
  }
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr) return;
  if (carrier == CarryType::NonCreel) {
    // The jar of an amount already in the backpack, shown or not.
    if (character->backPack) character->backPack->CreateGlass(BackPack::kGlassInsect);
  } else if (character->carryType == CarryType::Creel && character->fishPocket) {
    // The pocket pulses, not the net: the creel is the carrier the player sees. A hidden
    // pocket stays hidden: the pulse ends at full size.
    PulsePocket(character->fishPocket->GetTransform(), kPulse);
  }
}

void GrasslandArea::ClearData(const Msg::MsgArgs& /*args*/) {
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) save->DeleteKey(Object().Name());
}

void GrasslandArea::OnQuit() {
  // Its count is read at its start: shown or built in the last frame, it has none to write.
  if (!HasStarted()) return;
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) save->SaveData(Object().Name(), insectCount);
}

void GrasslandArea::Register(pc::ComponentRegistry& r) {
  RegisterArea<GrasslandArea>(r, "GrasslandArea")
      .Field("textMesh", &GrasslandArea::textMesh)
      .Field("insectCount", &GrasslandArea::insectCount);
}

}  // namespace Pebblecove::GameLogic
