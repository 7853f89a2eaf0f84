#include "game/gameplay/areas/LadderArea.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/CharacterCtr.h"

namespace Pebblecove::GameLogic {

void LadderArea::OnStarted() { ShowPrice(); }

pc::SceneObject* LadderArea::PriceRoot() const { return &Object(); }

void LadderArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  if (data == nullptr || areaLockState != AreaLockState::UnLock) return;
  // The animation controller answers: climb clip, movement off, body kinematic.
  if (data->OnLadder.HasSubscriber()) data->OnLadder.Invoke();
}

void LadderArea::OnStayArea(CharacterCtr* data) {
  if (climbWhenStillInside_ && data != nullptr) {
    climbWhenStillInside_ = false;
    // Left to the lift below alone, its walker would hold it on the ground at the foot.
    if (data->OnLadder.HasSubscriber()) data->OnLadder.Invoke();
  }
  // Whoever stands in the open ladder rises.
  if (data != nullptr && areaLockState == AreaLockState::UnLock) {
    data->GetTransform().Translate({0.0f, kClimbSpeed * GetWorld().DeltaTime(), 0.0f});
  }
  CoinPriceArea::OnStayArea(data);
}

void LadderArea::OnExitArea() {
  AreaBase::OnExitArea();
  // Outside the climbing volume the payer walks on; entering again starts a climb.
  climbWhenStillInside_ = false;
}

void LadderArea::ShowUnLockProcess() {
  CoinPriceArea::ShowUnLockProcess();
  if (areaLockState == AreaLockState::UnLock) RestoreChest();
}

void LadderArea::PaidOff() {
  UnLocked();
  if (chest) chest->SetActive(true);
  // The payer stands at the foot, where the climbing volume may or may not reach: the next
  // step's contact tells.
  climbWhenStillInside_ = true;
}

void LadderArea::UnLocked() {
  Object().SetActive(true);
  if (lockCir) lockCir->SetActive(false);
  MarkUnlocked();
  if (auto* box = GetComponent<pc::BoxCollider>()) {
    box->SetSize(climbSize);
    box->SetCenter(climbCenter);
  }
}

bool LadderArea::LeadsTo(const AreaBase& stock) const {
  for (const auto& area : leadsTo) {
    if (area.Get() == &stock) return true;
  }
  return false;
}

bool LadderArea::PassableWith(int64_t purse) const {
  if (areaLockState == AreaLockState::UnLock) return true;
  // A ladder the island still hides cannot be paid yet.
  return Object().ActiveInHierarchy() && purse >= unlockCoin;
}

void LadderArea::Register(pc::ComponentRegistry& r) {
  RegisterCoinPriceArea<LadderArea>(r, "LadderArea")
      .Field("climbSize", &LadderArea::climbSize)
      .Field("climbCenter", &LadderArea::climbCenter)
      .Field("lockCir", &LadderArea::lockCir)
      .Field("leadsTo", &LadderArea::leadsTo);
}

}  // namespace Pebblecove::GameLogic
