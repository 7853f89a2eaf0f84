#include "game/common/AutoPlayer.h"

#include <cmath>
#include <string_view>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/LadderExitArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/areas/UpgradeArea.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove {

using namespace GameLogic;

namespace {

constexpr int kTouchId = 91;          // a finger of its own, apart from a script's
constexpr float kRaisedFloor = 1.5f;  // a floor this much higher is reached by ladder
constexpr double kStuckAfter = 1.5;   // seconds without headway while walking
constexpr double kSidestepFor = 0.6;  // seconds of walking sideways to get free
constexpr float kBoatStepOut = 5.5f;  // how far to leave the boat before coming back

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

// Shown on the island and still answering the character.
bool Usable(const pc::Component& thing) {
  if (!thing.Object().ActiveInHierarchy()) return false;
  const auto* collider = thing.GetComponent<pc::Collider>();
  return collider == nullptr || collider->Enabled();
}

bool Locked(const AreaBase& area) { return area.areaLockState == AreaLockState::Locked; }

int32_t Price(const AreaBase& area) { return area.Remaining().value_or(0); }

pc::Vec3 At(const pc::Component& c) { return c.GetTransform().Position(); }

// The usable thing of that type nearest to `from` that `wanted` accepts.
template <class T, class Wanted>
T* Nearest(pc::SceneObject& island, pc::Vec3 from, Wanted wanted) {
  T* best = nullptr;
  float bestDistance = 0.0f;
  for (T* thing : island.GetComponentsInChildren<T>()) {
    if (!Usable(*thing) || !wanted(*thing)) continue;
    const float d = glm::distance(At(*thing), from);
    if (best == nullptr || d < bestDistance) {
      best = thing;
      bestDistance = d;
    }
  }
  return best;
}

template <class T>
T* FirstUsable(pc::SceneObject& island) {
  return Nearest<T>(island, pc::Vec3(0.0f), [](const T&) { return true; });
}

// The button on a shown panel whose press runs `method` of the panel (a person reads the
// button's label; the built-in player reads what the label stands for).
pc::UIButton* ButtonFor(PanelType type, std::string_view method) {
  UI::PanelBase* panel = Mgr::UIMgr::Instance().Panel(type);
  if (panel == nullptr || !panel->Object().ActiveInHierarchy()) return nullptr;
  for (pc::UIButton* button : panel->Object().GetComponentsInChildren<pc::UIButton>()) {
    if (!button->Interactable()) continue;
    for (const pc::ClickBinding& binding : button->onClick) {
      const std::string_view name = binding.operationName;
      if (name.size() > method.size() && name.substr(name.size() - method.size()) == method &&
          name[name.size() - method.size() - 1] == '.') {
        return button;
      }
    }
  }
  return nullptr;
}

bool Shown(PanelType type) {
  UI::PanelBase* panel = Mgr::UIMgr::Instance().Panel(type);
  return panel != nullptr && panel->Object().ActiveInHierarchy();
}

}  // namespace

const AutoPlayer::LadderWay* AutoPlayer::LadderUpTo(pc::Vec3 place) const {
  const IslandObstacles::Box* floor = obstacles_.FloorUnder(place + pc::Vec3(0.0f, 0.5f, 0.0f));
  if (floor == nullptr) return nullptr;
  for (const LadderWay& way : ladders_) {
    const LadderExitArea* top = way.top.Get();
    if (way.open && way.foot && top != nullptr && floor->Contains({At(*top).x, At(*top).z}, 2.0f)) {
      return &way;
    }
  }
  return nullptr;
}

void AutoPlayer::ReadIsland(pc::SceneObject& level) {
  island_ = pc::Ref<pc::SceneObject>(&level);
  obstacles_ = IslandObstacles::Read(level);
  leaveBoat_ = nullptr;
  // An island come back to with its boat still open is played out before sailing on.
  const auto boats = level.GetComponentsInChildren<BoatArea>();
  playOutFirst_ = !boats.empty() && !Locked(*boats.front());
  readyToSail_ = !playOutFirst_;
}

void AutoPlayer::Press(pc::InputState& input, const pc::UIButton& button) {
  const pc::Vec2 centre = pc::UIRect::Placement(button.Object()).rect.Center();
  input.Push(pc::InputEvent::PointerDown(centre, kTouchId));
  releaseNextFrame_.push_back(pc::InputEvent::PointerUp(centre, kTouchId));
}

bool AutoPlayer::UsePanels(pc::World& world, pc::InputState& input, const CharacterCtr& c) {
  if (world.Time() < nextPressAt_) return false;
  auto press = [&](pc::UIButton* button) {
    if (button == nullptr) return false;
    Press(input, *button);
    nextPressAt_ = world.Time() + kPressGap;
    return true;
  };
  // Sail when a passage is offered, unless the island is still being played out.
  if (!readyToSail_ && press(ButtonFor(PanelType::GoNextLevelPanel, "OnClickOkay"))) return true;
  if (press(ButtonFor(PanelType::GoNextLevelPanel, "OnClickGoNext"))) return true;
  if (press(ButtonFor(PanelType::FreePanel, "OnClickGoNext"))) return true;
  if (Shown(PanelType::UpgradePanel)) {
    const bool buy = upgradesBought_ < kUpgradesWanted && c.characterData &&
                     c.characterData->Coin() >= kUpgradePrice;
    if (buy && press(ButtonFor(PanelType::UpgradePanel, "OnClickUpgradeFishPocket"))) {
      ++upgradesBought_;
      return true;
    }
    return press(ButtonFor(PanelType::UpgradePanel, "OnCloseClick"));
  }
  return false;
}

AutoPlayer::Goal AutoPlayer::ChooseGoal(pc::World& /*world*/, const CharacterCtr& c) {
  pc::SceneObject& island = *island_;
  const pc::Vec3 at = c.GetTransform().Position();
  const int32_t coins = c.characterData ? c.characterData->Coin() : 0;
  const float fish = CarriedFish(c);
  const float insects = c.isHasInsectNet ? CarriedInsects(c) : 0.0f;

  // A raised floor counts once a ladder up to it is open; the ladder to pay next is the
  // nearest locked one.
  ladders_.clear();
  for (LadderArea* ladder : island.GetComponentsInChildren<LadderArea>()) {
    if (!Usable(*ladder)) continue;
    const auto tops = ladder->Object().GetComponentsInChildren<LadderExitArea>();
    ladders_.push_back({pc::Ref<LadderArea>(ladder),
                        tops.empty() ? pc::Ref<LadderExitArea>() : pc::Ref<LadderExitArea>(tops[0]),
                        !Locked(*ladder)});
  }
  auto* ladder = Nearest<LadderArea>(island, at, [](const LadderArea& l) { return Locked(l); });
  const bool laddersOpen = ladder == nullptr;
  auto reachable = [&](const pc::Component& thing) {
    return At(thing).y < at.y + kRaisedFloor || LadderUpTo(At(thing)) != nullptr;
  };

  auto* pond = Nearest<FishPondArea>(
      island, at, [&](const FishPondArea& p) { return p.fishCount > 0 && reachable(p); });
  auto* field = Nearest<GrasslandArea>(island, at, [&](const GrasslandArea& g) {
    return c.isHasInsectNet && g.insectCount > 0 && reachable(g);
  });
  auto* fishShop = Nearest<SellFishArea>(island, at, [](const SellFishArea&) { return true; });
  auto* insectShop =
      Nearest<SellInsectArea>(island, at, [](const SellInsectArea&) { return true; });
  auto* netStand = Nearest<InsectNetCollider>(
      island, at, [&](const InsectNetCollider& s) { return Locked(s) && !c.isHasInsectNet; });
  auto* boat = FirstUsable<BoatArea>(island);
  auto* upgrade = FirstUsable<UpgradeArea>(island);
  auto* chest = Nearest<Chest>(island, at, [&](const Chest& ch) { return reachable(ch); });

  // The unlocked boat offers the passage on entering: leave and come back when inside.
  if (leaveBoat_) {
    if (glm::distance(At(*leaveBoat_->GetComponent<BoatArea>()), at) > kBoatStepOut) {
      leaveBoat_ = nullptr;
    } else {
      return {nullptr, false};
    }
  }

  if (chest != nullptr) return {&chest->Object(), false};
  if (fishShop != nullptr && (fish >= kLoad || (fish > 0.0f && pond == nullptr))) {
    return {&fishShop->Object(), true};
  }
  if (insectShop != nullptr && c.isHasInsectNet &&
      (insects >= kLoad || (insects > 0.0f && field == nullptr))) {
    return {&insectShop->Object(), true};
  }
  if (netStand != nullptr && coins >= Price(*netStand)) return {&netStand->Object(), true};
  if (ladder != nullptr && coins >= Price(*ladder)) return {&ladder->Object(), true};
  const bool upgradeDue = upgrade != nullptr && upgradesBought_ < kUpgradesWanted && laddersOpen &&
                          coins >= kUpgradePrice;
  if (upgradeDue && !Shown(PanelType::UpgradePanel)) return {&upgrade->Object(), true};
  readyToSail_ = !playOutFirst_ || (pond == nullptr && field == nullptr && fish <= 0.0f &&
                                    insects <= 0.0f && chest == nullptr);
  if (boat != nullptr) {
    const bool free = boat->textUnLock && boat->textUnLock->Text() == "Free";
    if ((!Locked(*boat) && readyToSail_) || free) {
      const bool inside = glm::distance(At(*boat), at) < kArrivedRadius * 2.0f;
      const bool offered = Shown(PanelType::GoNextLevelPanel) || Shown(PanelType::FreePanel);
      if (inside && !offered) {
        leaveBoat_ = pc::Ref<pc::SceneObject>(&boat->Object());
        return {nullptr, false};
      }
      return {&boat->Object(), true};
    }
    if (Locked(*boat) && coins >= Price(*boat)) return {&boat->Object(), true};
  }
  if (pond != nullptr) return {&pond->Object(), true};
  if (field != nullptr) return {&field->Object(), true};
  // Nothing left to catch or sell: whatever coins there are go into the boat, which turns
  // free once they run out.
  if (boat != nullptr && Locked(*boat) && coins > 0) return {&boat->Object(), true};
  return {};
}

pc::Vec2 AutoPlayer::Unstick(pc::World& world, pc::Vec3 at, pc::Vec2 wanted) {
  const double now = world.Time();
  if (now < sidestepUntil_) return sidestep_;
  if (glm::length(wanted) < 0.01f || glm::distance(at, lastProgressAt_) > 0.5f) {
    lastProgressAt_ = at;
    lastProgressTime_ = now;
    return wanted;
  }
  if (now - lastProgressTime_ > kStuckAfter) {
    // Walk at right angles for a moment, alternating sides.
    const float side = (static_cast<int>(now) % 2 == 0) ? 1.0f : -1.0f;
    sidestep_ = pc::Vec2(-wanted.y, wanted.x) * side;
    sidestepUntil_ = now + kSidestepFor;
    lastProgressTime_ = now;
    return sidestep_;
  }
  return wanted;
}

pc::Vec2 AutoPlayer::Steer(pc::World& world, const CharacterCtr& c, const Goal& goal) {
  const pc::Vec3 at = c.GetTransform().Position();
  pc::Vec3 target3 = goal.place != nullptr ? goal.place->GetTransform().Position() : at;
  bool stay = goal.stay;
  if (leaveBoat_) {
    // Out towards the middle of the island, then back in.
    const pc::Vec3 boat = leaveBoat_->GetTransform().Position();
    const pc::Vec3 inland = glm::length(pc::Vec2(boat.x, boat.z)) > 0.1f
                                ? -glm::normalize(pc::Vec3(boat.x, 0.0f, boat.z))
                                : pc::Vec3(0.0f, 0.0f, 1.0f);
    target3 = boat + inland * (kBoatStepOut + 2.0f);
    stay = false;
  } else if (goal.place == nullptr) {
    return {0.0f, 0.0f};
  }

  const IslandObstacles::Box* myFloor = obstacles_.FloorUnder(at);
  const float myHeight = myFloor != nullptr ? myFloor->top : 0.0f;
  pc::Vec2 waypoint{target3.x, target3.z};
  if (target3.y > myHeight + kRaisedFloor) {
    // Up: the way is the ladder's foot; its climb does the rest.
    if (const LadderWay* way = LadderUpTo(target3)) {
      LadderArea* ladder = way->foot.Get();
      const pc::Vec3 foot = At(*ladder);
      waypoint = NextWaypoint(obstacles_, at, {foot.x, foot.z});
      stay = false;
    }
  } else if (myFloor != nullptr && target3.y < myHeight - kRaisedFloor) {
    // Down: walk off the edge on the side of the target, away from the ladder's top.
    std::optional<pc::Vec2> ladderTop;
    for (const LadderWay& way : ladders_) {
      LadderExitArea* top = way.top.Get();
      if (top != nullptr && myFloor->Contains({At(*top).x, At(*top).z}, 2.0f)) {
        ladderTop = pc::Vec2(At(*top).x, At(*top).z);
      }
    }
    waypoint = DropPoint(*myFloor, {at.x, at.z}, {target3.x, target3.z}, ladderTop);
    stay = false;
  } else {
    waypoint = NextWaypoint(obstacles_, at, waypoint);
  }

  const pc::Vec2 flat = waypoint - pc::Vec2(at.x, at.z);
  // Only the goal itself is a place to stop; a corner on the way is walked past.
  const bool atGoal = glm::distance(waypoint, pc::Vec2(target3.x, target3.z)) < 0.01f &&
                      glm::length(flat) <= kArrivedRadius;
  if (atGoal && stay) return {0.0f, 0.0f};
  pc::Vec2 wanted = glm::length(flat) > 0.01f ? glm::normalize(flat) : pc::Vec2(0.0f);
  wanted = Unstick(world, at, wanted);
  // The stick is read relative to the camera's heading: turn the world direction into it.
  float yaw = 0.0f;
  if (!camera_ || !camera_->Object().ActiveInHierarchy()) camera_ = pc::Camera::Main(world);
  if (const pc::Camera* camera = camera_.Get()) {
    const pc::Vec3 forward = camera->GetTransform().Forward();
    yaw = std::atan2(forward.x, forward.z);
  }
  const float cs = std::cos(yaw);
  const float sn = std::sin(yaw);
  const pc::Vec2 local{wanted.x * cs - wanted.y * sn, wanted.x * sn + wanted.y * cs};
  return glm::length(local) > 0.0f ? glm::normalize(local) : pc::Vec2(0.0f);
}

void AutoPlayer::Poll(pc::World& world, pc::InputState& input) {
  for (pc::InputEvent& release : releaseNextFrame_) input.Push(std::move(release));
  releaseNextFrame_.clear();
  if (!joystick_) joystick_ = pc::Joystick::Find(world);
  if (!character_) {
    pc::SceneObject* player = world.FindWithTag("Player");
    character_ = player != nullptr ? player->GetComponent<CharacterCtr>() : nullptr;
  }
  CharacterCtr* character = character_.Get();
  Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance();
  pc::SceneObject* level = levels != nullptr ? levels->currentLevelGo.Get() : nullptr;
  if (!joystick_ || character == nullptr || !character->characterData || level == nullptr) return;
  if (island_.Get() != level) ReadIsland(*level);

  if (UsePanels(world, input, *character)) {
    joystick_->SetScriptDirection({0.0f, 0.0f});
    return;
  }
  // A decision looks the whole island over; it is taken a few times a second, and the stick
  // follows the last one every frame.
  if (world.Time() >= nextDecisionAt_ || (goal_ && !goal_->ActiveInHierarchy())) {
    const Goal goal = ChooseGoal(world, *character);
    goal_ = pc::Ref<pc::SceneObject>(goal.place);
    stay_ = goal.stay;
    nextDecisionAt_ = world.Time() + kDecisionGap;
  }
  joystick_->SetScriptDirection(Steer(world, *character, {goal_.Get(), stay_}));
}

}  // namespace Pebblecove
