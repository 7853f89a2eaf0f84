#include "game/gameplay/Arrow.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/motion/TurnTowardsPoint.h"
#include "engine/render/MeshRenderer.h"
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
#include "game/gameplay/areas/ShopArea.h"
#include "game/managers/GameMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr std::string_view kFirstEnterKey = "IsFirstEnterGame";
// A goal this much above the character's feet stands on a plateau, reached by a ladder.
constexpr float kRaisedFloor = 1.5f;
// Parked on a free goal, the arrow is tilted as on the first island's "ArrowPos": pointing
// down at the goal, turned square to the follow camera so it shows at its full length.
constexpr pc::Vec3 kSeatTilt{140.0f, 0.0f, 0.0f};

// Reads whichever carrier the current mode uses; a missing carrier or missing data counts as 0.
float CarriedFish(const CharacterCtr& character) {
  if (character.carryType == CarryType::Creel) {
    return character.fishPocket && character.fishPocket->pocketData
               ? character.fishPocket->pocketData->Amount()
               : 0.0f;
  }
  return character.backPack && character.backPack->backPackData
             ? character.backPack->backPackData->FishAmount()
             : 0.0f;
}

float CarriedInsects(const CharacterCtr& character) {
  if (character.carryType == CarryType::Creel) {
    // Dereferenced without a check: AchieveUnlockCondition confirms the net and its data before
    // calling this.
    return character.insectNet->insectNetData->Amount();
  }
  return character.backPack && character.backPack->backPackData
             ? character.backPack->backPackData->InsectAmount()
             : 0.0f;
}

// Insects count only for a character that owns the net.
float CarriedInsectsWithNet(const CharacterCtr& character) {
  if (!character.isHasInsectNet) return 0.0f;
  if (character.carryType == CarryType::Creel &&
      (!character.insectNet || !character.insectNet->insectNetData)) {
    return 0.0f;
  }
  return CarriedInsects(character);
}

// The nearest of the goals offered to it, from `from`; of two as near, the first in scene
// order, so the same island always leads the same way.
class Nearest {
 public:
  Nearest(const pc::World& world, pc::Vec3 from) : world_(&world), from_(from) {}

  void Offer(pc::Transform& goal) {
    const float d = glm::distance(goal.Position(), from_);
    if (best_ == nullptr || d < distance_ ||
        (d == distance_ && world_->Precedes(goal.Object(), best_->Object()))) {
      best_ = &goal;
      distance_ = d;
    }
  }
  pc::Transform* Best() const { return best_; }

 private:
  const pc::World* world_;
  pc::Vec3 from_;
  pc::Transform* best_ = nullptr;
  float distance_ = 0.0f;
};

// What the free guide points at for an area: the root the shops, the net stand and the boat
// stand under (where the first island keeps their "ArrowPos"), the area itself for the rest.
pc::Transform& RootOf(const pc::Component& area) {
  pc::SceneObject* root = area.Object().Parent();
  return root != nullptr ? root->GetTransform() : area.GetTransform();
}

}  // namespace

// --- goals

void Arrow::WarnOnce(const std::string& text) {
  // Inserting into the set succeeds only for a new text. The callers run every frame, so without
  // this the same warning would flood the log.
  if (warned_.insert(text).second) pc::Log::Warning(text);
}

void Arrow::SetGoals(std::vector<pc::Ref<pc::Transform>> goals) {
  target = std::move(goals);
  freeGuide_ = false;
  handOverIn_ = kHandOverPause;
  if (IsActiveAndEnabled()) TakeCurrentGoal();
}

void Arrow::GuideFreely(pc::SceneObject& island) {
  SetIsland(island);
  target.clear();
  currIndex = 0;
  currTarget.Reset();
  freeGuide_ = true;
}

void Arrow::ComeHome() {
  seatedOn_.Reset();
  isCloseTrget = true;
  if (toPosition) toPosition->SetEnabled(false);
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr) return;
  pc::Transform& self = GetTransform();
  self.SetParent(&character->GetTransform(), false);
  self.SetLocalPosition({0.0f, kAboveHead, 0.0f});
  self.SetLocalEulerAngles(pc::Vec3(0.0f));
}

bool Arrow::ArrowsShown() const {
  const pc::Transform* arrows = GetTransform().Find("Arrows");
  return arrows != nullptr && arrows->Object().ActiveSelf();
}

void Arrow::ShowArrows(bool shown) {
  pc::Transform* arrows = GetTransform().Find("Arrows");
  if (arrows != nullptr && arrows->Object().ActiveSelf() != shown) {
    arrows->Object().SetActive(shown);
  }
}

void Arrow::TakeCurrentGoal() {
  // A free guide chooses its goals itself, frame by frame.
  if (freeGuide_) return;
  if (target.empty()) {
    WarnOnce("Guide arrow " + Object().Path() +
             ": the island gives it no goals (\"arrowArea\" is empty); it stays parked");
    currTarget.Reset();
    return;
  }
  const int index = std::clamp(currIndex, 0, static_cast<int>(target.size()) - 1);
  currTarget = target[static_cast<size_t>(index)];
  if (!currTarget) {
    WarnOnce("Guide arrow " + Object().Path() + ": goal " + std::to_string(index) +
             " is empty; the arrow stays parked until another goal is revealed");
  }
}

void Arrow::RestoreRevealedGoals() {
  int furthest = furthest_;
  if (Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
      save != nullptr && save->HasKey(kGoalIndexKey)) {
    // INT_MIN is the fallback value, so a result equal to it is handled like a negative index:
    // warned about and not used.
    const int saved = save->LoadDataOr<int32_t>(kGoalIndexKey, INT_MIN);
    const int count = static_cast<int>(target.size());
    if (saved == INT_MIN || saved < 0) {
      pc::Log::Warning(
          "Save key \"ArrowGoalIndex\" holds no goal index; the guide arrow starts "
          "at goal 0");
    } else if (count > 0 && saved >= count) {
      pc::Log::Warning("Save key \"ArrowGoalIndex\" holds goal " + std::to_string(saved) +
                       " but the island has " + std::to_string(count) +
                       " goals; the guide arrow resumes at goal " + std::to_string(count - 1));
      // A saved goal 7 on an island with 5 goals resumes at goal 4. The maximum keeps progress
      // already made in this run from being lowered.
      furthest = std::max(furthest, count - 1);
    } else {
      furthest = std::max(furthest, saved);
    }
  }
  // With nothing beyond goal 0 there is nothing to restore, and the current goal stays as it is.
  if (target.empty() || furthest <= 0) return;
  furthest = std::min(furthest, static_cast<int>(target.size()) - 1);
  // Every goal up to the furthest is switched on, even one the player skipped, because only a
  // single index is saved. Empty entries are passed over.
  for (int i = 0; i <= furthest; ++i) {
    if (pc::Transform* goal = target[static_cast<size_t>(i)].Get()) goal->Object().SetActive(true);
  }
  if (furthest >= kHideArrowsGoal) {
    if (pc::Transform* arrows = GetTransform().Find("Arrows")) arrows->Object().SetActive(false);
  }
  // A shop goal already revealed is not revealed again by the watch.
  isA = isA || furthest >= kFishShopGoal;
  isD = isD || furthest >= kInsectShopGoal;
  furthest_ = furthest;
  currIndex = furthest;
  TakeCurrentGoal();
}

// --- lifecycle

void Arrow::OnEnabled() { TakeCurrentGoal(); }

void Arrow::OnDisabled() {
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::UnlockArea);
  // Switched off mid-flight (the boat puts it away), it would miss the frame that shows it.
  if (hiddenForShowcase_) DrawArrow(true);
}

void Arrow::OnStarted() {
  isCloseTrget = true;
  // Parked, not yet above the head: nothing to turn towards.
  if (toPosition) toPosition->SetEnabled(false);
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  const bool firstRun = save == nullptr || !save->HasKey(kFirstEnterKey);
  if (firstRun && currTarget) FlyCameraTo(*currTarget);
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::UnlockArea,
                                  MsgCallback::Bind<&Arrow::UnlockNextArea>(this));
  if (Mgr::GameMgr* game = Mgr::GameMgr::Instance()) game->arrow = pc::Ref<Arrow>(this);
}

void Arrow::OnFrame() {
  KeepOutOfShowcase();
  if (freeGuide_) {
    FreeGuideStep();
    return;
  }
  AchieveUnlockCondition();
  PointAtGoal();
  WatchForHandOver();
}

void Arrow::OnApplicationQuit() {
  // A chest opened just before the quit still reveals its goal, whichever quits first; a
  // checkpoint saves the goal it will reveal and leaves the opening running.
  if (!GetWorld().SavingCheckpoint()) Chest::FinishAllOpenings(GetWorld());
  // Has to follow the finishing of the chests, so that a goal they reveal is already counted in
  // furthest_.
  SaveWay();
}

void Arrow::SaveWay() const {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save == nullptr) return;
  // Its island gone with a trip, there is no way on it left to keep.
  if (std::none_of(target.begin(), target.end(), [](const auto& goal) { return bool(goal); })) {
    return;
  }
  // Works on copies, so a checkpoint can save goals still to be revealed without changing the
  // running game.
  int furthest = furthest_;
  bool lastOnItsWay = lastGoalPending_;
  if (GetWorld().SavingCheckpoint()) {
    // What a chest still opening will reveal, as the quit would have it revealed.
    const int pending = Chest::PendingReveal(GetWorld());
    // A chest may name a goal outside this list or an empty one; such a goal would be refused by
    // RevealOnRequest, so it is not saved either.
    if (pending >= 0 && pending < static_cast<int>(target.size()) &&
        target[static_cast<size_t>(pending)]) {
      furthest = std::max(furthest, pending);
      lastOnItsWay = lastOnItsWay || pending == kHideArrowsGoal;
    }
  }
  // The last goal is on its way once the one before it has been shown.
  if (lastOnItsWay && kLastGoal < static_cast<int>(target.size())) {
    furthest = std::max(furthest, kLastGoal);
  }
  // One index is enough: if goal 3 is saved, goals 0 to 3 are switched on again at the next
  // restore.
  save->SaveData(kGoalIndexKey, furthest);
}

void Arrow::SavePutAwayArrows(pc::World& world) {
  for (const Arrow* arrow : world.FindComponents<Arrow>(true)) {
    // Covers arrows that have started but are now inactive or disabled. One that never started is
    // left out, so it cannot overwrite the saved way.
    if (arrow->HasStarted() && !arrow->IsActiveAndEnabled()) arrow->SaveWay();
  }
}

// --- revealing

void Arrow::MakeCurrent(int index) {
  // The index is not checked here; RevealOnRequest and ShopOnGoal establish that it is in range
  // and its goal not empty.
  currTarget = target[static_cast<size_t>(index)];
  // Only ever grows: revealing goal 2 after goal 4 points the arrow at 2 but still saves 4.
  furthest_ = std::max(furthest_, index);
  ShowUnlockArea();
}

void Arrow::ShowUnlockArea() {
  pc::Transform* goal = currTarget.Get();
  if (goal == nullptr) return;
  goal->Object().SetActive(true);
  FlyCameraTo(*goal);
}

void Arrow::FlyCameraTo(pc::Transform& goal) {
  if (!characterCtr) return;
  characterCtr->MovecharacterCamera(&goal, nullptr);
  KeepOutOfShowcase();
}

void Arrow::KeepOutOfShowcase() {
  const bool flying = characterCtr && characterCtr->IsShowingCamera();
  if (flying != hiddenForShowcase_) DrawArrow(!flying);
}

void Arrow::DrawArrow(bool drawn) {
  hiddenForShowcase_ = !drawn;
  for (pc::MeshRenderer* mesh : Object().GetComponentsInChildren<pc::MeshRenderer>(true)) {
    mesh->SetEnabled(drawn);
  }
}

void Arrow::UnlockNextArea(const Msg::MsgArgs& args) {
  // The free guide finds a chest's goal by itself; the index belongs to the first island's way.
  if (freeGuide_) return;
  RevealOnRequest(args.Int(0));
}

void Arrow::RevealOnRequest(int index) {
  const int count = static_cast<int>(target.size());
  // The index comes from a message, so it is checked before it is used on the list.
  if (index < 0 || index >= count || !target[static_cast<size_t>(index)]) {
    WarnOnce("Guide arrow " + Object().Path() + ": \"UnlockArea\" asks for goal " +
             std::to_string(index) + ", which is not among its " + std::to_string(count) +
             " goals; ignored");
    return;
  }
  if (index == kHideArrowsGoal) {
    // From here on the arrow is not seen, though it goes on working.
    if (pc::Transform* arrows = GetTransform().Find("Arrows")) arrows->Object().SetActive(false);
    // Lets SaveWay count the last goal during the delay; a quit before the timer fires would
    // otherwise lose it.
    lastGoalPending_ = true;
    // The callback holds a reference it can test, because the arrow may be gone when the delay
    // ends.
    pc::Ref<Arrow> self(this);
    auto revealLast = [self] {
      if (!self) return;
      self->lastGoalPending_ = false;
      // Goes through the full request again, so the last goal is checked against the list as it
      // stands after the delay.
      self->RevealOnRequest(kLastGoal);
    };
    if (Mgr::GameMgr* game = Mgr::GameMgr::Instance()) {
      game->DelayExeIEnumerator(kLastGoalDelay, revealLast);
    } else {
      GetWorld().StartRoutine(*this, kLastGoalDelay, revealLast);
    }
  }
  MakeCurrent(index);
}

template <class Shop>
Shop* Arrow::ShopOnGoal(int index, std::string_view child, std::string_view watch) {
  // The reason and the ending are shared by the three failures below, each of which warns once and
  // returns null. The lookup is repeated while the watch runs, so a goal that becomes valid later
  // is picked up.
  const std::string why = "Guide arrow " + Object().Path() + ": goal " + std::to_string(index);
  const std::string off = "; the " + std::string(watch) + " watch is off";
  if (index >= static_cast<int>(target.size())) {
    WarnOnce(why + " is not in the island's list of " + std::to_string(target.size()) + off);
    return nullptr;
  }
  pc::Transform* goal = target[static_cast<size_t>(index)].Get();
  if (goal == nullptr) {
    WarnOnce(why + " is empty" + off);
    return nullptr;
  }
  pc::Transform* area = goal->Find(child);
  Shop* shop = area != nullptr ? area->Object().GetComponent<Shop>() : nullptr;
  if (shop == nullptr) {
    WarnOnce(why + " (" + goal->Object().Path() + ") has no \"" + std::string(child) +
             "\" child with its shop" + off);
  }
  return shop;
}

void Arrow::AchieveUnlockCondition() {
  // Polled every frame. Each shop has its own flag, set once its goal is revealed, which ends that
  // watch.
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr || target.empty()) return;
  if (!isA) {
    if (auto* fishShop = ShopOnGoal<SellFishArea>(kFishShopGoal, "SellFishCollider", "fish shop")) {
      // Reaching the amount exactly is enough: with 10 required, 9 does nothing and 10 reveals the
      // shop. A shop already unlocked is not revealed.
      if (CarriedFish(*character) >= static_cast<float>(fishShop->unLockFishAmount) &&
          fishShop->areaLockState == AreaLockState::Locked) {
        MakeCurrent(kFishShopGoal);
        isA = true;
      }
    }
  }
  // The net and its data are required in backpack mode too, and CarriedInsects relies on this
  // check in creel mode.
  if (!character->isHasInsectNet || !character->insectNet || !character->insectNet->insectNetData ||
      isD) {
    return;
  }
  auto* insectShop =
      ShopOnGoal<SellInsectArea>(kInsectShopGoal, "SellInsectCollider", "insect shop");
  if (insectShop == nullptr) return;
  if (CarriedInsects(*character) >= static_cast<float>(insectShop->unLockInsectAmount) &&
      insectShop->areaLockState == AreaLockState::Locked) {
    MakeCurrent(kInsectShopGoal);
    isD = true;
  }
}

// --- pointing

void Arrow::PointAtGoal() {
  CharacterCtr* character = characterCtr.Get();
  pc::Transform* goal = currTarget.Get();
  if (character == nullptr || goal == nullptr) return;
  pc::Transform& self = GetTransform();
  const float distance = glm::distance(character->GetTransform().Position(), goal->Position());
  // At exactly closedDis the arrow is still overhead. With a closedDis of 5 it hovers at distance
  // 7 and sits on the goal at 4.
  if (distance >= closedDis) {
    // Reparenting happens only on the change from parked to hovering, not on every frame.
    if (isCloseTrget) {
      self.SetParent(&character->GetTransform(), true);
      self.SetLocalPosition({0.0f, kAboveHead, 0.0f});
      if (toPosition) toPosition->SetEnabled(true);
      isCloseTrget = false;
    }
    // Refreshed each frame, so the arrow follows a goal that moves or is replaced.
    if (toPosition) toPosition->SetPoint(goal->Position());
    return;
  }
  if (isCloseTrget) return;
  pc::Transform* seat = goal->Find("ArrowPos");
  if (seat == nullptr) {
    WarnOnce("Guide arrow " + Object().Path() + ": goal " + goal->Object().Path() +
             " has no \"ArrowPos\" child; the arrow sits on the goal itself");
    seat = goal;
  }
  self.SetParent(seat, true);
  // Clears the overhead offset and the turn left from pointing, so the arrow takes the seat's own
  // place and direction.
  self.SetLocalPosition(pc::Vec3(0.0f));
  self.SetLocalEulerAngles(pc::Vec3(0.0f));
  // Turning must stop here, or it would go on rotating the parked arrow.
  if (toPosition) toPosition->SetEnabled(false);
  isCloseTrget = true;
}

// --- guiding freely

bool Arrow::WayDone() const {
  const CharacterCtr* character = characterCtr.Get();
  return character != nullptr && static_cast<int>(target.size()) > kLastGoal &&
         furthest_ >= kLastGoal && !lastGoalPending_ && !character->IsShowingCamera() &&
         character->CameraShowsWaiting() == 0;
}

void Arrow::WatchForHandOver() {
  if (!WayDone()) {
    handOverIn_ = kHandOverPause;
    return;
  }
  handOverIn_ -= GetWorld().DeltaTime();
  if (handOverIn_ <= 0.0f) StartFreeGuide();
}

void Arrow::StartFreeGuide() {
  freeGuide_ = true;
  currTarget.Reset();
  ComeHome();
  FreeGuideStep();
}

void Arrow::FreeGuideStep() {
  CharacterCtr* character = characterCtr.Get();
  pc::Transform* goal = character != nullptr ? ChooseFreeGoal(*character) : nullptr;
  if (goal == nullptr) {
    // Nothing worth doing that the player can do: out of sight, parked above the head.
    if (currTarget || !isCloseTrget || seatedOn_) ComeHome();
    currTarget.Reset();
    ShowArrows(false);
    return;
  }
  currTarget = pc::Ref<pc::Transform>(goal);
  // Shown again whatever hid it: the first island's way, or an insect shop that opened.
  ShowArrows(true);
  PointFreely(*goal);
}

bool Arrow::OnIsland(const pc::Component& thing) const {
  const pc::SceneObject& object = thing.Object();
  if (!object.ActiveInHierarchy() || object.IsDestroyPending()) return false;
  const pc::SceneObject* island = island_.Get();
  return island == nullptr || thing.GetTransform().IsChildOf(island->GetTransform());
}

// The next thing worth doing, first match wins:
//   1. a chest shown and not yet opened: coins for the taking;
//   2. an open shop for the catch carried: fish to the fish shop, insects (with the net) to
//      the insect shop; once a load is carried, or nothing of that kind is left to catch, and
//      for as long as there is some left to sell once the guide points there;
//   3. a locked shop the catch carried opens (or, nothing of that kind left to catch, goes
//      towards opening);
//   4. a locked place the purse pays off now: the net stand (not owned yet) or a ladder, the
//      nearer first, else the boat;
//   5. the nearest pond with fish or grassland with insects (with the net) the character can
//      reach: on the ground, or up a plateau whose ladder is open;
//   6. the boat: once open or free it is what the island is for, and with nothing else left it
//      is where the passage will be offered.
// Among several of one step the nearest; of two as near, the first in scene order. The upgrade
// area is left to the player: spending coins there is a choice, never the way on.
pc::Transform* Arrow::ChooseFreeGoal(const CharacterCtr& character) const {
  pc::World& world = GetWorld();
  const pc::Vec3 at = character.GetTransform().Position();
  const float fish = CarriedFish(character);
  const float insects = CarriedInsectsWithNet(character);
  const int32_t coins = character.characterData ? character.characterData->Coin() : 0;
  const pc::Transform* heading = currTarget.Get();

  // Plateau heights an open ladder climbs to.
  std::vector<float> openTops;
  for (const LadderArea* ladder : world.ComponentsOf<LadderArea>()) {
    if (OnIsland(*ladder) && ladder->areaLockState == AreaLockState::UnLock) {
      openTops.push_back(ladder->GetTransform().Position().y + ladder->climbSize.y);
    }
  }
  auto reachable = [&](const pc::Transform& goal) {
    const float y = goal.Position().y;
    if (y < at.y + kRaisedFloor) return true;
    return std::any_of(openTops.begin(), openTops.end(),
                       [y](float top) { return std::abs(top - y) <= kRaisedFloor; });
  };

  Nearest stock(world, at);
  bool fishLeft = false;
  bool insectsLeft = false;
  for (FishPondArea* pond : world.ComponentsOf<FishPondArea>()) {
    if (!OnIsland(*pond) || pond->fishCount <= 0 || !reachable(pond->GetTransform())) continue;
    fishLeft = true;
    stock.Offer(pond->GetTransform());
  }
  if (character.isHasInsectNet) {
    for (GrasslandArea* field : world.ComponentsOf<GrasslandArea>()) {
      if (!OnIsland(*field) || field->insectCount <= 0 || !reachable(field->GetTransform())) {
        continue;
      }
      insectsLeft = true;
      stock.Offer(field->GetTransform());
    }
  }

  Nearest chest(world, at);
  for (Chest* box : world.ComponentsOf<Chest>()) {
    if (OnIsland(*box) && !box->IsOpened() && reachable(box->GetTransform())) {
      chest.Offer(box->GetTransform());
    }
  }
  if (chest.Best() != nullptr) return chest.Best();

  // Whether `carried` is worth taking to a shop that wants `wanted` of it.
  auto worthTaking = [&](float carried, float wanted, bool moreToCatch, const pc::Transform& goal) {
    return carried >= 1.0f && (carried >= wanted || !moreToCatch || heading == &goal);
  };
  Nearest sell(world, at);
  Nearest payShop(world, at);
  for (SellFishArea* shop : world.ComponentsOf<SellFishArea>()) {
    if (!OnIsland(*shop)) continue;
    pc::Transform& goal = RootOf(*shop);
    if (shop->areaLockState == AreaLockState::UnLock) {
      if (worthTaking(fish, kSellLoad, fishLeft, goal)) sell.Offer(goal);
    } else if (worthTaking(fish, static_cast<float>(shop->unLockFishAmount), fishLeft, goal)) {
      payShop.Offer(goal);
    }
  }
  for (SellInsectArea* shop : world.ComponentsOf<SellInsectArea>()) {
    if (!OnIsland(*shop)) continue;
    pc::Transform& goal = RootOf(*shop);
    if (shop->areaLockState == AreaLockState::UnLock) {
      if (worthTaking(insects, kSellLoad, insectsLeft, goal)) sell.Offer(goal);
    } else if (worthTaking(insects, static_cast<float>(shop->unLockInsectAmount), insectsLeft,
                           goal)) {
      payShop.Offer(goal);
    }
  }
  if (sell.Best() != nullptr) return sell.Best();
  if (payShop.Best() != nullptr) return payShop.Best();

  auto payable = [&](const AreaBase& area, int32_t price) {
    return area.areaLockState == AreaLockState::Locked && coins > 0 && price <= coins;
  };
  Nearest payCoins(world, at);
  if (!character.isHasInsectNet) {
    for (InsectNetCollider* stand : world.ComponentsOf<InsectNetCollider>()) {
      if (OnIsland(*stand) && payable(*stand, stand->unlockCoin)) payCoins.Offer(RootOf(*stand));
    }
  }
  for (LadderArea* ladder : world.ComponentsOf<LadderArea>()) {
    if (OnIsland(*ladder) && payable(*ladder, ladder->unlockCoin)) {
      payCoins.Offer(ladder->GetTransform());
    }
  }
  if (payCoins.Best() != nullptr) return payCoins.Best();

  Nearest boat(world, at);
  Nearest payBoat(world, at);
  for (BoatArea* area : world.ComponentsOf<BoatArea>()) {
    if (!OnIsland(*area)) continue;
    boat.Offer(RootOf(*area));
    if (!area->IsFree() && payable(*area, area->unlockCoin)) payBoat.Offer(RootOf(*area));
  }
  if (payBoat.Best() != nullptr) return payBoat.Best();
  if (stock.Best() != nullptr) return stock.Best();
  return boat.Best();
}

void Arrow::PointFreely(pc::Transform& goal) {
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr) return;
  const float distance = glm::distance(character->GetTransform().Position(), goal.Position());
  if (distance >= closedDis) {
    if (isCloseTrget) {
      pc::Transform& self = GetTransform();
      self.SetParent(&character->GetTransform(), true);
      self.SetLocalPosition({0.0f, kAboveHead, 0.0f});
      if (toPosition) toPosition->SetEnabled(true);
      isCloseTrget = false;
      seatedOn_.Reset();
    }
    if (toPosition) toPosition->SetPoint(goal.Position());
    return;
  }
  // Close by: on this goal, also when the goal changed while the arrow sat on another.
  if (seatedOn_.Get() == &goal) return;
  Seat(goal);
}

void Arrow::Seat(pc::Transform& goal) {
  pc::Transform& self = GetTransform();
  if (pc::Transform* seat = goal.Find("ArrowPos")) {
    self.SetParent(seat, true);
    self.SetLocalPosition(pc::Vec3(0.0f));
    self.SetLocalEulerAngles(pc::Vec3(0.0f));
  } else {
    self.SetParent(&goal, true);
    self.SetPosition(goal.Position() + pc::Vec3(0.0f, kSeatHeight, 0.0f));
    self.SetEulerAngles(kSeatTilt);
  }
  if (toPosition) toPosition->SetEnabled(false);
  isCloseTrget = true;
  seatedOn_ = pc::Ref<pc::Transform>(&goal);
}

void Arrow::Register(pc::ComponentRegistry& r) {
  // The goal list is not a content field; it arrives through SetGoals.
  r.Register<Arrow>("Arrow")
      .Field("toPosition", &Arrow::toPosition)
      .Field("characterCtr", &Arrow::characterCtr)
      .Field("closedDis", &Arrow::closedDis);
}

}  // namespace Pebblecove::GameLogic
