#include "game/common/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/NumberText.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Camera.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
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
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/gameplay/ui/WinPanel.h"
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
constexpr float kHeadway = 0.5f;      // this much nearer the goal is headway
constexpr double kLostAfter = 20.0;   // seconds without coming nearer: the way is lost

// Shown on the island and still answering the character.
bool Usable(const pc::Component& thing) {
  if (!thing.Object().ActiveInHierarchy()) return false;
  const auto* collider = thing.GetComponent<pc::Collider>();
  return collider == nullptr || collider->Enabled();
}

// The number a text shows, if it shows one.
std::optional<float> ShownNumber(std::string_view text) {
  const std::optional<double> value = pc::ParseDecimal(text);
  if (!value) return std::nullopt;
  return static_cast<float>(*value);
}

// The whole number a text shows, 0 if it shows none. Read as a double and held within the
// 32 bits the game counts in: a full purse or a pond's count near 2^31 becomes 2^31 as a
// float, which no int32 holds.
int32_t ShownWhole(std::string_view text) {
  const std::optional<double> value = pc::ParseDecimal(text);
  if (!value || std::isnan(*value)) return 0;
  return static_cast<int32_t>(std::clamp(*value, double{std::numeric_limits<int32_t>::min()},
                                         double{std::numeric_limits<int32_t>::max()}));
}

// What the head-up display shows: fish and insects carried, coins in the purse.
struct Counters {
  float fish = 0.0f;
  float insects = 0.0f;
  int32_t coins = 0;
};

Counters ReadCounters() {
  Counters seen;
  auto* panel = dynamic_cast<UI::CharacterDataPanel*>(
      Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
  if (panel == nullptr) return seen;
  auto read = [](const pc::Ref<pc::UIText>& text) {
    return text ? ShownNumber(text->Text()).value_or(0.0f) : 0.0f;
  };
  seen.fish = read(panel->txtFishCount);
  seen.insects = read(panel->txtInsectCount);
  seen.coins = panel->txtCoin ? ShownWhole(panel->txtCoin->Text()) : 0;
  return seen;
}

// The label an area shows its price or what is left in it on, and its ring of the locked
// state; either may be missing.
const pc::TextLabel3D* LabelOf(const AreaBase& area) {
  if (const auto* shop = dynamic_cast<const ShopArea*>(&area)) return shop->textUnLock.Get();
  if (const auto* paid = dynamic_cast<const CoinPriceArea*>(&area)) return paid->textUnLock.Get();
  if (const auto* boat = dynamic_cast<const BoatArea*>(&area)) return boat->textUnLock.Get();
  if (const auto* pond = dynamic_cast<const FishPondArea*>(&area)) return pond->textMesh.Get();
  if (const auto* field = dynamic_cast<const GrasslandArea*>(&area)) return field->textMesh.Get();
  return nullptr;
}

const pc::SceneObject* LockRingOf(const AreaBase& area) {
  if (const auto* shop = dynamic_cast<const ShopArea*>(&area)) return shop->lockCir.Get();
  if (const auto* ladder = dynamic_cast<const LadderArea*>(&area)) return ladder->lockCir.Get();
  if (const auto* boat = dynamic_cast<const BoatArea*>(&area)) return boat->lockCir.Get();
  return nullptr;
}

// The number on the area's label: a price while locked, what is left in a pond or field.
int32_t LabelValue(const AreaBase& area) {
  const pc::TextLabel3D* label = LabelOf(area);
  if (label == nullptr) return 0;
  return ShownWhole(label->Text());
}

// Locked while its lock ring shows; an area without a ring while its label asks a price.
bool Locked(const AreaBase& area) {
  if (const pc::SceneObject* ring = LockRingOf(area)) return ring->ActiveInHierarchy();
  return LabelValue(area) > 0;
}

// Items one catch brings in pocket mode at `level`: 5 % more a level.
float PocketYield(int32_t level) { return 1.0f + 0.05f * static_cast<float>(level - 1); }

pc::Vec3 At(const pc::Component& c) { return c.GetTransform().Position(); }

bool Within(const pc::Component& thing, const pc::SceneObject& place) {
  return thing.GetTransform().IsChildOf(place.GetTransform());
}

// Whether `a` is taken before `b` when both are as good: the one met first walking the scene.
bool ComesFirst(const pc::Component& a, const pc::Component& b) {
  return a.GetWorld().Precedes(a.Object(), b.Object());
}

// The usable thing of that type on the island nearest to `from` that `wanted` accepts; of two
// as near, the first in scene order. Read from the world's list of that type, so only those
// things are looked at.
template <class T, class Wanted>
T* Nearest(pc::SceneObject& island, pc::Vec3 from, Wanted wanted) {
  T* best = nullptr;
  float bestDistance = 0.0f;
  for (T* thing : island.GetWorld().ComponentsOf<T>()) {
    if (!Within(*thing, island) || !Usable(*thing) || !wanted(*thing)) continue;
    const float d = glm::distance(At(*thing), from);
    if (best == nullptr || d < bestDistance || (d == bestDistance && ComesFirst(*thing, *best))) {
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

// The first of that type shown at or below `place`, in scene order.
template <class T>
T* FirstShownWithin(const pc::SceneObject& place) {
  T* first = nullptr;
  for (T* thing : place.GetWorld().ComponentsOf<T>()) {
    if (!Within(*thing, place) || !thing->Object().ActiveInHierarchy()) continue;
    if (first == nullptr || ComesFirst(*thing, *first)) first = thing;
  }
  return first;
}

bool RunsMethod(const pc::UIButton& button, std::string_view method) {
  for (const pc::ClickBinding& binding : button.onClick) {
    const std::string_view name = binding.operationName;
    if (name.size() > method.size() && name.substr(name.size() - method.size()) == method &&
        name[name.size() - method.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

// The button on a shown panel whose press runs `method` of the panel (a person reads the
// button's label; the built-in player reads what the label stands for); the first in scene
// order if several do.
pc::UIButton* ButtonFor(PanelType type, std::string_view method) {
  UI::PanelBase* panel = Mgr::UIMgr::Instance().Panel(type);
  if (panel == nullptr || !panel->Object().ActiveInHierarchy()) return nullptr;
  const pc::SceneObject& place = panel->Object();
  pc::UIButton* found = nullptr;
  for (pc::UIButton* button : place.GetWorld().ComponentsOf<pc::UIButton>()) {
    if (!Within(*button, place) || !button->Object().ActiveInHierarchy()) continue;
    if (!button->Interactable() || !RunsMethod(*button, method)) continue;
    if (found == nullptr || ComesFirst(*button, *found)) found = button;
  }
  return found;
}

bool Shown(PanelType type) {
  UI::PanelBase* panel = Mgr::UIMgr::Instance().Panel(type);
  return panel != nullptr && panel->Object().ActiveInHierarchy();
}

// A place that asks a price while locked: a shop, the net stand, a ladder, the boat.
bool Priced(const AreaBase& area) {
  return dynamic_cast<const ShopArea*>(&area) != nullptr ||
         dynamic_cast<const CoinPriceArea*>(&area) != nullptr ||
         dynamic_cast<const BoatArea*>(&area) != nullptr;
}

constexpr float kInside = 2.0f;     // this near the middle of a place is standing in it
constexpr float kStepOutBy = 6.0f;  // how far a player walks out of a place half-paid
constexpr float kStallStepOut = 4.0f;  // this far from the stall's middle is out of it

// A spot just outside the upgrade stall, on the side away from the nearest other place, so
// that stepping out walks into nothing else.
pc::Vec3 StallExit(pc::SceneObject& island, const UpgradeArea& stall) {
  const pc::Vec3 centre = At(stall);
  const AreaBase* neighbour = Nearest<AreaBase>(
      island, centre, [&](const AreaBase& a) { return &a != &stall; });
  pc::Vec2 away{1.0f, 0.0f};
  if (neighbour != nullptr) {
    const pc::Vec2 d{centre.x - At(*neighbour).x, centre.z - At(*neighbour).z};
    if (glm::length(d) > 0.01f) away = glm::normalize(d);
  }
  const float by = kStallStepOut + 0.5f;
  return {centre.x + away.x * by, centre.y, centre.z + away.y * by};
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
  routeTo_.reset();
  leaveStall_ = nullptr;
  leaveBoat_ = nullptr;
  // An island come back to with its boat still open is played out before sailing on.
  const BoatArea* boat = FirstShownWithin<BoatArea>(level);
  playOutFirst_ = boat != nullptr && !Locked(*boat);
  readyToSail_ = !playOutFirst_;
}

void AutoPlayer::Press(pc::InputState& input, const pc::UIButton& button) {
  const pc::Vec2 centre = pc::UIRect::Placement(button.Object()).rect.Center();
  input.Push(pc::InputEvent::PointerDown(centre, kTouchId));
  releaseNextFrame_.push_back(pc::InputEvent::PointerUp(centre, kTouchId));
}

bool AutoPlayer::UsePanels(pc::World& world, pc::InputState& input) {
  const bool offered = Shown(PanelType::GoNextLevelPanel) || Shown(PanelType::FreePanel);
  if (!offered) offerAnswered_ = false;
  if (!Shown(PanelType::UpgradePanel)) sheetLookUntil_ = -1.0;
  if (world.Time() < nextPressAt_) return false;
  auto press = [&](pc::UIButton* button) {
    if (button == nullptr) return false;
    Press(input, *button);
    nextPressAt_ = world.Time() + kPressGap;
    return true;
  };
  // Each offer is weighed up once: some players stay a while, and are offered it again when
  // they walk back into the boat.
  if (offered && !offerAnswered_) {
    offerAnswered_ = true;
    stayOnOffer_ = !style_.Efficient() && whims_.Value() < style_.staysOnOffer;
  }
  // Sail when a passage is offered, unless the island is still being played out.
  if ((!readyToSail_ || stayOnOffer_) &&
      press(ButtonFor(PanelType::GoNextLevelPanel, "OnClickOkay"))) {
    return true;
  }
  if (press(ButtonFor(PanelType::GoNextLevelPanel, "OnClickGoNext"))) return true;
  if (stayOnOffer_ && press(ButtonFor(PanelType::FreePanel, "OnClickOkay"))) return true;
  if (press(ButtonFor(PanelType::FreePanel, "OnClickGoNext"))) return true;
  // The journey's end after the last island: sail on round the islands.
  if (auto* win = dynamic_cast<UI::WinPanel*>(Mgr::UIMgr::Instance().Panel(PanelType::PanelWin));
      win != nullptr && Shown(PanelType::PanelWin) && press(win->btnNext.Get())) {
    return true;
  }
  if (Shown(PanelType::UpgradePanel)) {
    if (whim_.kind == WhimKind::Peek || whim_.kind == WhimKind::Upgrade) whim_.sheetSeen = true;
    if (!style_.Efficient()) {
      // A player reads the sheet a moment before pressing anything on it.
      if (sheetLookUntil_ < 0.0)
        sheetLookUntil_ = world.Time() + whims_.Range(0.0f, style_.longestLook);
      if (world.Time() < sheetLookUntil_) return true;
    }
    const Upgrade wanted = upgrade_ != Upgrade::None ? upgrade_ : whimUpgrade_;
    const bool buy = wanted != Upgrade::None && ReadCounters().coins >= kUpgradePrice;
    const char* method =
        wanted == Upgrade::Pocket ? "OnClickUpgradeFishPocket" : "OnClickUpgradeInsectNet";
    if (buy && press(ButtonFor(PanelType::UpgradePanel, method))) {
      upgrade_ = Upgrade::None;  // looked at again at the next decision
      whimUpgrade_ = Upgrade::None;
      return true;
    }
    return press(ButtonFor(PanelType::UpgradePanel, "OnCloseClick"));
  }
  return false;
}

AutoPlayer::Yields AutoPlayer::ReadYields(const CharacterCtr& c) {
  Yields y;
  if (c.backPack) {
    y.backpackFish = static_cast<float>(c.backPack->fishCount);
    y.backpackInsects = static_cast<float>(c.backPack->insectCount);
  }
  if (c.fishPocket && c.fishPocket->pocketData) y.pocketLevel = c.fishPocket->pocketData->Level();
  if (c.insectNet && c.insectNet->insectNetData) y.netLevel = c.insectNet->insectNetData->Level();
  return y;
}

AutoPlayer::Goal AutoPlayer::ChooseGoal(pc::World& /*world*/, const CharacterCtr& c) {
  pc::SceneObject& island = *island_;
  const pc::Vec3 at = c.GetTransform().Position();
  const Counters seen = ReadCounters();
  const int32_t coins = seen.coins;
  const float fish = seen.fish;
  const float insects = c.isHasInsectNet ? seen.insects : 0.0f;

  // A raised floor counts once a ladder up to it is open; the ladder to pay next is the
  // nearest locked one.
  ladders_.clear();
  for (LadderArea* ladder : island.GetWorld().ComponentsOf<LadderArea>()) {
    if (!Within(*ladder, island) || !Usable(*ladder)) continue;
    ladders_.push_back({pc::Ref<LadderArea>(ladder),
                        pc::Ref<LadderExitArea>(FirstShownWithin<LadderExitArea>(ladder->Object())),
                        !Locked(*ladder)});
  }
  // In scene order, as a person reading the island from its first object would list them (the
  // first open one up to a floor is the way taken). A handful: sorted in place.
  for (size_t i = 1; i < ladders_.size(); ++i) {
    for (size_t j = i; j > 0 && ComesFirst(*ladders_[j].foot, *ladders_[j - 1].foot); --j) {
      std::swap(ladders_[j], ladders_[j - 1]);
    }
  }
  auto* ladder = Nearest<LadderArea>(island, at, [](const LadderArea& l) { return Locked(l); });
  auto reachable = [&](const pc::Component& thing) {
    return At(thing).y < at.y + kRaisedFloor || LadderUpTo(At(thing)) != nullptr;
  };

  auto* pond = Nearest<FishPondArea>(
      island, at, [&](const FishPondArea& p) { return LabelValue(p) > 0 && reachable(p); });
  auto* field = Nearest<GrasslandArea>(island, at, [&](const GrasslandArea& g) {
    return c.isHasInsectNet && LabelValue(g) > 0 && reachable(g);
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

  // Out of the stall to be shown the sheet again: seen through first.
  if (const pc::SceneObject* stall = leaveStall_.Get()) {
    if (glm::distance(stall->GetTransform().Position(), at) > kStallStepOut) {
      leaveStall_ = nullptr;
    } else {
      return {nullptr, false, stallExit_};
    }
  }

  if (chest != nullptr) return {&chest->Object(), false};
  const bool wasSelling = sellingFish_ || sellingInsects_;
  sellingFish_ = sellingFish_ && fish > 0.0f;
  sellingInsects_ = sellingInsects_ && insects > 0.0f;
  if (wasSelling && !sellingFish_ && !sellingInsects_) load_ = NextLoad();
  if (fishShop != nullptr && (sellingFish_ || fish >= load_ || (fish > 0.0f && pond == nullptr))) {
    sellingFish_ = true;
    return {&fishShop->Object(), true};
  }
  if (insectShop != nullptr && c.isHasInsectNet &&
      (sellingInsects_ || insects >= load_ || (insects > 0.0f && field == nullptr))) {
    sellingInsects_ = true;
    return {&insectShop->Object(), true};
  }
  if (netStand != nullptr && coins >= LabelValue(*netStand)) return {&netStand->Object(), true};
  if (ladder != nullptr && coins >= LabelValue(*ladder)) return {&ladder->Object(), true};
  // Upgrades are bought with what is left once the island's coin prices in sight are put by
  // (the net stand, the locked ladders, the boat): a level never holds up a goal.
  int32_t stillAsked = netStand != nullptr ? LabelValue(*netStand) : 0;
  for (const LadderWay& way : ladders_) stillAsked += way.open ? 0 : LabelValue(*way.foot);
  if (boat != nullptr && Locked(*boat)) stillAsked += LabelValue(*boat);
  const pc::AutoplayUpgrades policy =
      style_.upgrades == UpgradeHabit::Never ? pc::AutoplayUpgrades::Never : upgrades_;
  upgrade_ = upgrade == nullptr
                 ? Upgrade::None
                 : ChooseUpgrade(policy, ReadYields(c), c.isHasInsectNet, coins - stillAsked);
  if (upgrade_ != Upgrade::None && !Shown(PanelType::UpgradePanel)) {
    // The sheet opens on stepping into the stall: standing in it with the sheet closed (shut
    // a moment before the coins for a level had all landed), step out and come back in.
    if (glm::distance(At(*upgrade), at) < kInside) {
      leaveStall_ = pc::Ref<pc::SceneObject>(&upgrade->Object());
      stallExit_ = StallExit(island, *upgrade);
      return {nullptr, false, stallExit_};
    }
    return {&upgrade->Object(), true};
  }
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
    if (Locked(*boat) && coins >= LabelValue(*boat)) return {&boat->Object(), true};
  }
  // The nearer of the pond and the grassland: what is caught follows the walk.
  if (pond != nullptr && field != nullptr) {
    const bool pondNearer = glm::distance(At(*pond), at) <= glm::distance(At(*field), at);
    return {pondNearer ? &pond->Object() : &field->Object(), true};
  }
  if (pond != nullptr) return {&pond->Object(), true};
  if (field != nullptr) return {&field->Object(), true};
  // Nothing left to catch or sell: whatever coins there are go into the boat, which turns
  // free once they run out.
  if (boat != nullptr && Locked(*boat) && coins > 0) return {&boat->Object(), true};
  return {};
}

bool AutoPlayer::Chance(float perMinute) {
  if (perMinute <= 0.0f) return false;
  return whims_.Value() < perMinute * static_cast<float>(kDecisionGap / 60.0);
}

float AutoPlayer::NextLoad() {
  if (style_.largestLoad <= style_.smallestLoad) return style_.largestLoad;
  return whims_.Range(style_.smallestLoad, style_.largestLoad);
}

bool AutoPlayer::WhimDone(const CharacterCtr& c) const {
  const pc::SceneObject* place = whim_.place.Get();
  switch (whim_.kind) {
    case WhimKind::None:
      return true;
    case WhimKind::Idle:
    case WhimKind::StepOut:
      return false;
    case WhimKind::Detour:
      return place == nullptr || !place->ActiveInHierarchy();
    case WhimKind::Upgrade:
      // Bought, or the coins went elsewhere first.
      if (!Shown(PanelType::UpgradePanel) && ReadCounters().coins < kUpgradePrice) return true;
      [[fallthrough]];
    case WhimKind::Peek:
      return place == nullptr || (whim_.sheetSeen && !Shown(PanelType::UpgradePanel));
    case WhimKind::OtherGoal:
      break;
  }
  if (place == nullptr || !place->ActiveInHierarchy()) return true;
  if (const auto* chest = place->GetComponent<Chest>()) return !Usable(*chest);
  const auto* area = place->GetComponent<AreaBase>();
  if (area == nullptr || !Usable(*area)) return true;
  const Counters seen = ReadCounters();
  if (Priced(*area) && Locked(*area)) return false;
  if (dynamic_cast<const SellFishArea*>(area) != nullptr) return seen.fish <= 0.0f;
  if (dynamic_cast<const SellInsectArea*>(area) != nullptr) return seen.insects <= 0.0f;
  if (dynamic_cast<const FishPondArea*>(area) != nullptr) return LabelValue(*area) <= 0;
  if (dynamic_cast<const GrasslandArea*>(area) != nullptr) {
    return !c.isHasInsectNet || LabelValue(*area) <= 0;
  }
  return true;  // a place paid off
}

AutoPlayer::Goal AutoPlayer::Stray(pc::World& world, const CharacterCtr& c, const Goal& best) {
  const double now = world.Time();
  if (whim_.kind != WhimKind::None) {
    if (now < whim_.until && !WhimDone(c)) return {whim_.place.Get(), whim_.stay, whim_.point};
    whim_ = {};
    whimUpgrade_ = Upgrade::None;
  }
  // Stepping out of the boat to be offered the passage again, or out of the stall to be shown
  // the sheet again, is seen through first.
  if (leaveBoat_ || leaveStall_) return best;
  pc::SceneObject& island = *island_;
  const pc::Vec3 at = c.GetTransform().Position();
  const Counters seen = ReadCounters();
  auto reachable = [&](const pc::Component& thing) {
    return At(thing).y < at.y + kRaisedFloor || LadderUpTo(At(thing)) != nullptr;
  };
  auto begin = [&](WhimKind kind, pc::SceneObject* place, std::optional<pc::Vec3> point, bool stay,
                   double lasts) {
    whim_ = {kind, pc::Ref<pc::SceneObject>(place), point, stay, now + lasts, false};
    return Goal{place, stay, point};
  };

  // Walking out of a place half-paid: weighed up on walking in, done a moment later.
  const AreaBase* area = best.place != nullptr ? best.place->GetComponent<AreaBase>() : nullptr;
  const bool paying =
      best.stay && area != nullptr && Priced(*area) && Locked(*area) &&
      glm::distance(pc::Vec2(At(*area).x, At(*area).z), pc::Vec2(at.x, at.z)) < kInside;
  if (!paying) {
    paying_ = nullptr;
    stepOutAt_ = -1.0;
  } else if (paying_.Get() != best.place) {
    paying_ = pc::Ref<pc::SceneObject>(best.place);
    const bool leaves = whims_.Value() < style_.leavesMidPay;
    const float after = whims_.Range(0.3f, 2.5f);
    stepOutAt_ = leaves ? now + after : -1.0;
  } else if (stepOutAt_ >= 0.0 && now >= stepOutAt_) {
    stepOutAt_ = -1.0;
    const pc::Vec3 from = At(*area);
    const pc::Vec2 flat{from.x, from.z};
    const pc::Vec2 inland = glm::length(flat) > 0.1f ? -glm::normalize(flat) : pc::Vec2(0.0f, 1.0f);
    const pc::Vec3 out{from.x + inland.x * kStepOutBy, from.y, from.z + inland.y * kStepOutBy};
    return begin(WhimKind::StepOut, nullptr, out, false, whims_.Range(1.0f, 3.0f));
  }

  if (Chance(style_.idlesPerMinute)) {
    return begin(WhimKind::Idle, nullptr, std::nullopt, false, whims_.Range(1.5f, 6.0f));
  }
  // What is on the island within reach, as a list to pick from.
  auto* upgradeArea = FirstUsable<UpgradeArea>(island);
  if (Chance(style_.detoursPerMinute)) {
    std::vector<pc::SceneObject*> places;
    for (AreaBase* a : island.GetWorld().ComponentsOf<AreaBase>()) {
      if (Within(*a, island) && Usable(*a) && reachable(*a)) places.push_back(&a->Object());
    }
    if (!places.empty()) {
      pc::SceneObject* somewhere =
          places[static_cast<size_t>(whims_.Range(0, static_cast<int>(places.size())))];
      return begin(WhimKind::Detour, somewhere, std::nullopt, false, whims_.Range(3.0f, 10.0f));
    }
  }
  if (upgradeArea != nullptr && Chance(style_.peeksPerMinute)) {
    return begin(WhimKind::Peek, &upgradeArea->Object(), std::nullopt, true, 30.0);
  }
  if (style_.upgrades == UpgradeHabit::OnAWhim && upgrades_ != pc::AutoplayUpgrades::Never &&
      upgradeArea != nullptr && seen.coins >= kUpgradePrice &&
      Chance(style_.upgradeWhimsPerMinute)) {
    const bool net = c.isHasInsectNet && whims_.Value() < 0.5f;
    whimUpgrade_ = net ? Upgrade::Net : Upgrade::Pocket;
    return begin(WhimKind::Upgrade, &upgradeArea->Object(), std::nullopt, true, 40.0);
  }
  if (Chance(style_.otherGoalsPerMinute)) {
    // Any goal that could be taken now, not only the best one.
    std::vector<pc::SceneObject*> goals;
    for (Chest* chest : island.GetWorld().ComponentsOf<Chest>()) {
      if (Within(*chest, island) && Usable(*chest) && reachable(*chest)) {
        goals.push_back(&chest->Object());
      }
    }
    for (AreaBase* a : island.GetWorld().ComponentsOf<AreaBase>()) {
      if (!Within(*a, island) || !Usable(*a) || !reachable(*a)) continue;
      const bool pond = dynamic_cast<FishPondArea*>(a) != nullptr;
      const bool field = dynamic_cast<GrasslandArea*>(a) != nullptr;
      const bool fishShop = dynamic_cast<SellFishArea*>(a) != nullptr;
      const bool insectShop = dynamic_cast<SellInsectArea*>(a) != nullptr;
      bool takes = false;
      if (pond) takes = LabelValue(*a) > 0;
      if (field) takes = c.isHasInsectNet && LabelValue(*a) > 0;
      if (fishShop) takes = seen.fish > 0.0f;
      if (insectShop) takes = c.isHasInsectNet && seen.insects > 0.0f;
      if (!pond && !field && !fishShop && !insectShop && Priced(*a) && Locked(*a)) {
        const bool net = dynamic_cast<InsectNetCollider*>(a) != nullptr;
        takes = seen.coins >= LabelValue(*a) && !(net && c.isHasInsectNet);
      }
      if (takes) goals.push_back(&a->Object());
    }
    if (!goals.empty()) {
      pc::SceneObject* other =
          goals[static_cast<size_t>(whims_.Range(0, static_cast<int>(goals.size())))];
      return begin(WhimKind::OtherGoal, other, std::nullopt, true, whims_.Range(8.0f, 30.0f));
    }
  }
  // Off to sell with whatever is carried, half a load or less.
  if (Chance(style_.sellsEarlyPerMinute)) {
    sellingFish_ = sellingFish_ || seen.fish > 0.0f;
    sellingInsects_ = sellingInsects_ || (c.isHasInsectNet && seen.insects > 0.0f);
  }
  return best;
}

AutoPlayer::Upgrade AutoPlayer::ChooseUpgrade(pc::AutoplayUpgrades policy, const Yields& y,
                                              bool hasNet, int32_t spare) {
  if (policy == pc::AutoplayUpgrades::Never || spare < kUpgradePrice) return Upgrade::None;
  // A raised level pays once it out-catches the backpack: from then on that catch goes into
  // the carrier (SwitchCarryMode), and every level more brings more.
  const bool pocketPays = PocketYield(y.pocketLevel + 1) > y.backpackFish;
  const bool netPays = hasNet && PocketYield(y.netLevel + 1) > y.backpackInsects;
  if (pocketPays && netPays) return y.netLevel < y.pocketLevel ? Upgrade::Net : Upgrade::Pocket;
  if (pocketPays) return Upgrade::Pocket;
  if (netPays) return Upgrade::Net;
  return Upgrade::None;
}

bool AutoPlayer::SwitchCarryMode(pc::InputState& input, const CharacterCtr& c) {
  // Without upgrades the player keeps to the mode it started in.
  if (upgrades_ == pc::AutoplayUpgrades::Never) return false;
  // Only with empty hands: what is carried stays with the carrier it was caught into.
  const Counters seen = ReadCounters();
  if (seen.fish > 0.0f || seen.insects > 0.0f || !c.fishPocket || !c.backPack) return false;
  // The catch that comes next: insects when heading for a grassland, fish otherwise.
  const Yields y = ReadYields(c);
  const bool insectsNext = goal_ && goal_->GetComponent<GrasslandArea>() != nullptr;
  const float pocket = PocketYield(insectsNext ? y.netLevel : y.pocketLevel);
  const float backpack = insectsNext ? y.backpackInsects : y.backpackFish;
  const bool inPocket = c.carryType == CarryType::Creel;
  if ((pocket > backpack) == inPocket) return false;
  input.Push(pc::InputEvent::KeyDown("A"));
  return true;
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

pc::Vec2 AutoPlayer::Route(pc::World& world, pc::Vec3 at, pc::Vec2 to) {
  const double now = world.Time();
  const float left = glm::distance(pc::Vec2(at.x, at.z), to);
  if (!routeTo_ || glm::distance(to, *routeTo_) >= 0.01f) {
    routeTo_ = to;
    rounded_ = {};
    lost_ = false;
    nearest_ = left;
    nearerAt_ = now;
  } else if (left < nearest_ - kHeadway || left <= kArrivedRadius) {
    // Nearer, or there: standing at the goal is no sign of a lost way.
    nearest_ = std::min(nearest_, left);
    nearerAt_ = now;
  }
  // Walking to and fro by a box without getting any nearer, as a corner just rounded looks the
  // shorter way again each time it is within reach: from then on, until the way leads
  // somewhere else, a corner rounded stays behind.
  if (now - nearerAt_ > kLostAfter) lost_ = true;
  return NextWaypoint(obstacles_, at, to, lost_ ? &rounded_ : nullptr);
}

pc::Vec2 AutoPlayer::Steer(pc::World& world, const CharacterCtr& c, const Goal& goal) {
  const pc::Vec3 at = c.GetTransform().Position();
  pc::Vec3 target3 =
      goal.place != nullptr ? goal.place->GetTransform().Position() : goal.point.value_or(at);
  bool stay = goal.stay;
  if (leaveBoat_) {
    // Out towards the middle of the island, then back in.
    const pc::Vec3 boat = leaveBoat_->GetTransform().Position();
    const pc::Vec3 inland = glm::length(pc::Vec2(boat.x, boat.z)) > 0.1f
                                ? -glm::normalize(pc::Vec3(boat.x, 0.0f, boat.z))
                                : pc::Vec3(0.0f, 0.0f, 1.0f);
    target3 = boat + inland * (kBoatStepOut + 2.0f);
    stay = false;
  } else if (goal.place == nullptr && !goal.point) {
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
      waypoint = Route(world, at, {foot.x, foot.z});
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
    waypoint = Route(world, at, waypoint);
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

  if (UsePanels(world, input)) {
    joystick_->SetScriptDirection({0.0f, 0.0f});
    return;
  }
  // A decision looks the whole island over; it is taken a few times a second, and the stick
  // follows the last one every frame.
  if (world.Time() >= nextDecisionAt_ || (goal_ && !goal_->ActiveInHierarchy())) {
    const Goal best = ChooseGoal(world, *character);
    const Goal goal = style_.Efficient() ? best : Stray(world, *character, best);
    goal_ = pc::Ref<pc::SceneObject>(goal.place);
    stay_ = goal.stay;
    point_ = goal.point;
    nextDecisionAt_ = world.Time() + kDecisionGap;
    const bool switched = SwitchCarryMode(input, *character);
    // Now and then A at an odd moment, mid-catch too; the empty-handed rule above brings the
    // better mode back later.
    if (!switched && !style_.Efficient() && Chance(style_.switchesPerMinute)) {
      input.Push(pc::InputEvent::KeyDown("A"));
    }
  }
  joystick_->SetScriptDirection(Steer(world, *character, {goal_.Get(), stay_, point_}));
}

}  // namespace Pebblecove
