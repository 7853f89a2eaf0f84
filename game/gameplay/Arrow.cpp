/*
 * Guides the player through an island's ordered goals with an arrow that hovers over the character
 * or sits on the goal. SetGoals supplies the list, and RestoreRevealedGoals, which needs that
 * list, brings back saved progress. Goals are revealed by an "UnlockArea" message or by the
 * per-frame watch on the carried catch; both go through MakeCurrent, which records the furthest
 * index. PointAtGoal then places the arrow each frame, and SaveWay stores the furthest index for
 * the next run.
 */
#include "game/gameplay/Arrow.h"

#include <algorithm>
#include <climits>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/motion/TurnTowardsPoint.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/managers/GameMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

// GameStart writes this key on quitting, so its absence marks the first run.
constexpr std::string_view kFirstEnterKey = "IsFirstEnterGame";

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

}  // namespace

// --- goals

void Arrow::WarnOnce(const std::string& text) {
  // Inserting into the set succeeds only for a new text. The callers run every frame, so without
  // this the same warning would flood the log.
  if (warned_.insert(text).second) pc::Log::Warning(text);
}

void Arrow::SetGoals(std::vector<pc::Ref<pc::Transform>> goals) {
  target = std::move(goals);
  // An inactive arrow keeps the new list and takes its goal in OnEnabled.
  if (IsActiveAndEnabled()) TakeCurrentGoal();
}

void Arrow::TakeCurrentGoal() {
  if (target.empty()) {
    WarnOnce("Guide arrow " + Object().Path() +
             ": the island gives it no goals (\"arrowArea\" is empty); it stays parked");
    currTarget.Reset();
    return;
  }
  // Keeps the index inside the current list, which may be shorter than the one it was set for.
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
}

void Arrow::OnStarted() {
  // True means parked. PointAtGoal lifts the arrow above the head only from this state, so it must
  // be set before the first frame.
  isCloseTrget = true;
  // Parked, not yet above the head: nothing to turn towards.
  if (toPosition) toPosition->SetEnabled(false);
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  // Without a save manager the run counts as a first one, and the camera shows the opening goal.
  const bool firstRun = save == nullptr || !save->HasKey(kFirstEnterKey);
  if (firstRun && characterCtr && currTarget) {
    characterCtr->MovecharacterCamera(currTarget.Get(), nullptr);
  }
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::UnlockArea,
                                  MsgCallback::Bind<&Arrow::UnlockNextArea>(this));
  if (Mgr::GameMgr* game = Mgr::GameMgr::Instance()) game->arrow = pc::Ref<Arrow>(this);
}

void Arrow::OnFrame() {
  AchieveUnlockCondition();
  PointAtGoal();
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
  // Activated before the camera moves, so the goal is there to be seen when it arrives.
  goal->Object().SetActive(true);
  if (characterCtr) characterCtr->MovecharacterCamera(goal, nullptr);
}

void Arrow::UnlockNextArea(const Msg::MsgArgs& args) { RevealOnRequest(args.Int(0)); }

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

void Arrow::Register(pc::ComponentRegistry& r) {
  // The goal list is not a content field; it arrives through SetGoals.
  r.Register<Arrow>("Arrow")
      .Field("toPosition", &Arrow::toPosition)
      .Field("characterCtr", &Arrow::characterCtr)
      .Field("closedDis", &Arrow::closedDis);
}

}  // namespace Pebblecove::GameLogic
