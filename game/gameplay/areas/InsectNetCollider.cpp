#include "game/gameplay/areas/InsectNetCollider.h"

#include "engine/core/World.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr pc::Vec3 kArrowAboveHead{0.0f, 4.35f, 0.0f};
constexpr const char* kParkedArrow = "ArrowPos/ArrowParent";
constexpr const char* kNetOwnedKey = "IsHasInsectNet";

}  // namespace

void InsectNetCollider::HideInsectNet() {
  pc::SceneObject* root = PriceRoot();
  pc::SceneObject* playerObject = GetWorld().FindWithTag("Player");
  CharacterCtr* player =
      playerObject != nullptr ? playerObject->GetComponent<CharacterCtr>() : nullptr;
  // At island start nobody has touched the stand yet: the arrow goes to the player then.
  CharacterCtr* owner = characterCtr ? characterCtr.Get() : player;

  if (root != nullptr && owner != nullptr) {
    if (pc::Transform* arrow = root->GetTransform().Find(kParkedArrow)) {
      arrow->SetParent(&owner->GetTransform(), true);
      arrow->SetLocalPosition(kArrowAboveHead);
    }
  }
  if (root != nullptr) root->SetActive(false);
  if (player != nullptr) player->isHasInsectNet = true;
  MarkUnlocked();

  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance()) {
    save->SaveData(SaveKey(), true);
    // The net with it: the purse and the net are otherwise written only at quit, and a run
    // that ends without one must not leave a bought stand and a character without its net.
    save->SaveData(kNetOwnedKey, true);
  }
}

void InsectNetCollider::PaidOff() {
  HideInsectNet();
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::UnlockArea, Msg::MsgArgs::Of(kNextGoal));
}

void InsectNetCollider::Register(pc::ComponentRegistry& r) {
  RegisterCoinPriceArea<InsectNetCollider>(r, "InsectNetCollider")
      .Field("timeSpan", &CoinPriceArea::timeSpan);
}

}  // namespace Pebblecove::GameLogic
