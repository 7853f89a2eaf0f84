#include "game/gameplay/areas/AreaVisuals.h"

#include <cmath>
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
  // The growth is relative, so a pocket at scale 1 swells to 1.3; the way back aims at an absolute
  // 1, whatever scale the pulse began from.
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

pc::Vec3 PriceLabelPosition(const pc::TextLabel3D* label, const pc::Component& area) {
  return label != nullptr ? label->GetTransform().Position() : area.GetTransform().Position();
}

void FlyPaidCoin(pc::World& world, pc::TemplateRef& coin, pc::Vec3 from, pc::Vec3 into, int nth) {
  // A short hop: at one coin a physics step about two dozen are in the air at once. Each coin
  // leaves and lands a little round from the one before (a golden-angle turn each), so the
  // stream fans out into a fountain over the character instead of one coin's path.
  constexpr float kFlight = 0.45f;
  constexpr float kHop = 2.5f;
  constexpr float kTurn = 2.39996f;
  constexpr float kLeaveSpread = 0.3f;
  constexpr float kLandSpread = 0.8f;
  constexpr std::string_view kCoinProp = "Prefabs/Prop/Money";
  if (!coin) {
    coin = pc::TemplateRef(std::string(kCoinProp),
                           Mgr::ResourceMgr::Instance().Load<pc::Template>(kCoinProp, true));
    if (!coin) return;
  }
  pc::SceneObject* flying = world.Instantiate(*coin.Get(), nullptr);
  if (flying == nullptr) return;
  const float angle = kTurn * static_cast<float>(nth % 64);
  const pc::Vec3 round{std::cos(angle), 0.0f, std::sin(angle)};
  flying->GetTransform().SetPosition(from + round * kLeaveSpread);
  FlyIntoShop(*flying, into + round * kLandSpread, kHop, 1, kFlight, false);
}

}  // namespace Pebblecove::GameLogic
