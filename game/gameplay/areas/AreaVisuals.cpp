#include "game/gameplay/areas/AreaVisuals.h"

#include <string>

#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel3D.h"
#include "game/managers/ResourceMgr.h"

namespace Pebblecove::GameLogic {

void SetLabelNumber(pc::TextLabel3D* label, int value) {
  if (label != nullptr) label->SetText(std::to_string(value));
}

void SetLabelColor(pc::TextLabel3D* label, pc::Color color) {
  if (label != nullptr) label->SetColor(color);
}

void HideChildrenOf(pc::SceneObject& object, std::string_view childName) {
  pc::Transform* holder = object.GetTransform().Find(childName);
  if (holder == nullptr) return;
  for (int i = 0; i < holder->ChildCount(); ++i) holder->GetChild(i)->Object().SetActive(false);
}

void PulsePocket(pc::Transform& pocket, float each) {
  pc::Ref<pc::Transform> target(&pocket);
  pc::ScaleTo(pocket, pc::Vec3(0.3f), each).SetRelative().OnComplete([target, each] {
    if (target) pc::ScaleTo(*target, pc::Vec3(1.0f), each);
  });
}

void FlyIntoShop(pc::SceneObject& prop, pc::Vec3 shop, float power, int jumps, float duration,
                 bool outBounce) {
  pc::Ref<pc::SceneObject> flying(&prop);
  pc::Tween jump = pc::JumpTo(prop.GetTransform(), shop, power, jumps, duration);
  if (outBounce) jump.SetEase(pc::Ease::OutBounce);
  jump.OnComplete([flying] {
    if (flying) flying->GetWorld().Destroy(*flying);
  });
}

void FlyPaidCoin(pc::World& world, pc::TemplateRef& coin, pc::Vec3 from, pc::Vec3 into) {
  // A short low hop: at one coin a physics step about two dozen are in the air at once.
  constexpr float kFlight = 0.45f;
  constexpr float kHop = 1.5f;
  constexpr std::string_view kCoinProp = "Prefabs/Prop/Money";
  if (!coin) {
    coin = pc::TemplateRef(std::string(kCoinProp),
                           Mgr::ResourceMgr::Instance().Load<pc::Template>(kCoinProp, true));
    if (!coin) return;
  }
  pc::SceneObject* flying = world.Instantiate(*coin.Get(), nullptr);
  if (flying == nullptr) return;
  flying->GetTransform().SetPosition(from);
  FlyIntoShop(*flying, into, kHop, 1, kFlight, false);
}

}  // namespace Pebblecove::GameLogic
