#include "game/common/AutoPlayer.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Joystick.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/managers/LevelsMgr.h"

namespace Pebblecove {

using namespace GameLogic;

namespace {

float CarriedFish(const CharacterCtr& c) {
  if (c.carryType == CarryType::NonCreel) {
    return c.backPack && c.backPack->backPackData ? c.backPack->backPackData->FishAmount() : 0.0f;
  }
  return c.fishPocket && c.fishPocket->pocketData ? c.fishPocket->pocketData->Amount() : 0.0f;
}

float CarriedInsects(const CharacterCtr& c) {
  if (c.carryType == CarryType::NonCreel) {
    return c.backPack && c.backPack->backPackData ? c.backPack->backPackData->InsectAmount() : 0.0f;
  }
  return c.insectNet && c.insectNet->insectNetData ? c.insectNet->insectNetData->Amount() : 0.0f;
}

// The live area of that class nearest to `from`, if `usable` accepts it.
template <class A, class Usable>
A* Nearest(pc::SceneObject& level, pc::Vec3 from, Usable usable) {
  A* best = nullptr;
  float bestDistance = 0.0f;
  for (A* area : level.GetComponentsInChildren<A>()) {
    if (!usable(*area)) continue;
    const float d = glm::distance(area->GetTransform().Position(), from);
    if (best == nullptr || d < bestDistance) {
      best = area;
      bestDistance = d;
    }
  }
  return best;
}

// Open, and on the ground the character walks on: an area up on a plateau is reached only by
// its ladder, which this player does not climb.
bool Reachable(const AreaBase& area, pc::Vec3 from) {
  constexpr float kStepHeight = 1.0f;
  const auto* collider = area.GetComponent<pc::Collider>();
  const bool open = collider == nullptr || collider->Enabled();
  return open && std::abs(area.GetTransform().Position().y - from.y) < kStepHeight;
}

}  // namespace

AutoPlayer::Goal AutoPlayer::ChooseGoal(pc::World& /*world*/, const CharacterCtr& c) const {
  Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance();
  pc::SceneObject* level = levels != nullptr ? levels->currentLevelGo.Get() : nullptr;
  if (level == nullptr) return {};
  const pc::Vec3 at = c.GetTransform().Position();
  const float fish = CarriedFish(c);
  const float insects = c.isHasInsectNet ? CarriedInsects(c) : 0.0f;

  auto pond = Nearest<FishPondArea>(
      *level, at, [&](const FishPondArea& p) { return p.fishCount > 0 && Reachable(p, at); });
  auto field = Nearest<GrasslandArea>(*level, at, [&](const GrasslandArea& g) {
    return c.isHasInsectNet && g.insectCount > 0 && Reachable(g, at);
  });
  auto fishShop = Nearest<SellFishArea>(
      *level, at, [](const SellFishArea& s) { return s.Object().ActiveInHierarchy(); });
  auto insectShop = Nearest<SellInsectArea>(
      *level, at, [](const SellInsectArea& s) { return s.Object().ActiveInHierarchy(); });

  // Sell a load, or whatever is left once nothing more can be caught.
  if (fishShop != nullptr && (fish >= kLoad || (fish > 0.0f && pond == nullptr))) {
    return {fishShop, true};
  }
  if (insectShop != nullptr && (insects >= kLoad || (insects > 0.0f && field == nullptr))) {
    return {insectShop, true};
  }
  if (pond != nullptr) return {pond, true};
  if (field != nullptr) return {field, true};
  return {};
}

void AutoPlayer::Poll(pc::World& world, pc::InputState& /*input*/) {
  if (!joystick_) joystick_ = pc::Joystick::Find(world);
  pc::SceneObject* player = world.FindWithTag("Player");
  auto* character = player != nullptr ? player->GetComponent<CharacterCtr>() : nullptr;
  if (!joystick_ || character == nullptr || !character->characterData) return;

  const Goal goal = ChooseGoal(world, *character);
  pc::Vec2 steer{0.0f};
  if (goal.area != nullptr) {
    const pc::Vec3 to = goal.area->GetTransform().Position() - character->GetTransform().Position();
    const pc::Vec2 flat{to.x, to.z};
    if (glm::length(flat) > kArrivedRadius || !goal.stay) {
      // The stick is read relative to the camera's heading: turn the world direction into it.
      float yaw = 0.0f;
      if (const pc::Camera* camera = pc::Camera::Main(world)) {
        const pc::Vec3 forward = camera->GetTransform().Forward();
        yaw = std::atan2(forward.x, forward.z);
      }
      const float c = std::cos(yaw);
      const float s = std::sin(yaw);
      const pc::Vec2 local{flat.x * c - flat.y * s, flat.x * s + flat.y * c};
      steer = glm::length(local) > 0.0f ? glm::normalize(local) : pc::Vec2(0.0f);
    }
  }
  joystick_->SetScriptDirection(steer);
}

}  // namespace Pebblecove
