/*
 * Compares the running game with rules it must keep, and describes the first broken one as text;
 * an empty string means all is well. After a frame it runs a fixed list of checks on coins, jars,
 * ranges, position, labels, counters, object counts and the way to the boat. After a checkpoint it
 * rebuilds the values the save should hold and compares them with its entries. The checks share
 * island_, a reading of the current island that CurrentIsland renews when the island changes, and
 * a few timers that let short disagreements pass.
 */
#include "game/managers/GameInvariants.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIText.h"
#include "game/common/BackPackData.h"
#include "game/common/PanelType.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CarrierData.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/CharacterData.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/CoinPriceArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/CoinLedger.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgDispatcher.h"

namespace Mgr {
namespace {

using namespace Pebblecove::GameLogic;

// Gives nullptr when the panel is of another class or there is none. Callers then count no sale
// coins in flight and skip the counters.
UI::CharacterDataPanel* StatusPanel() {
  return dynamic_cast<UI::CharacterDataPanel*>(
      UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
}

// "Areas/FishPond1" for an object under the island's root "Level0".
std::string PathUnder(const pc::SceneObject& object, const pc::SceneObject& root) {
  // Built from the object upwards, each parent put in front. The root's own name is left out, so
  // an area in the live island and its twin in a separately built template get the same path and
  // can be matched by it.
  std::string path;
  for (const pc::SceneObject* at = &object; at != nullptr && at != &root; at = at->Parent()) {
    path = path.empty() ? at->Name() : at->Name() + "/" + path;
  }
  return path;
}

// Counts the object itself and its whole subtree: a leaf gives 1, a parent of two leaves gives 3.
int CountObjects(const pc::SceneObject& object) {
  int count = 1;
  const pc::Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) count += CountObjects(t.GetChild(i)->Object());
  return count;
}

// Rounds to the nearest whole, halves away from zero: 2.5 becomes 3. AfterCheckpoint cuts
// fractions off instead, so the two must not be swapped.
int64_t Whole(float amount) { return static_cast<int64_t>(std::llround(amount)); }

std::string Named(const pc::SceneObject& object) { return object.Path(); }

// What an area's label must read while it shows a price or a count.
std::string ExpectLabel(const pc::TextLabel3D* label, int64_t value, std::string_view what,
                        const pc::SceneObject& area) {
  // An area without a label has nothing to contradict and passes. The comparison is on exact text,
  // so a label with padding or a unit would fail.
  if (label == nullptr || label->Text() == std::to_string(value)) return {};
  return "lock state: " + Named(area) + " " + std::string(what) + " " + std::to_string(value) +
         " but its label reads \"" + label->Text() + "\"";
}

std::string ExpectShown(const pc::Ref<pc::SceneObject>& marker, bool shown, std::string_view name,
                        const AreaBase& area) {
  // ActiveSelf looks at the marker's own switch, so a marker under a hidden parent is still judged
  // by how the area set it.
  if (!marker || marker->ActiveSelf() == shown) return {};
  // `shown` is what the marker should be, so the message names the opposite as what was found.
  return "lock state: " + Named(area.Object()) + " is " +
         (area.areaLockState == AreaLockState::UnLock ? "open" : "locked") + " but its " +
         std::string(name) + " is " + (shown ? "hidden" : "shown");
}

}  // namespace

std::unique_ptr<pc::InvariantCheck> MakeGameInvariants(pc::World& /*world*/) {
  return std::make_unique<GameInvariants>();
}

// --- the island

CharacterCtr* GameInvariants::Character(pc::World& world) const {
  // A character without its characterData counts as none. The checks lean on this: once they have
  // a character they read its purse without testing again.
  pc::SceneObject* player = world.FindWithTag("Player");
  CharacterCtr* character = player != nullptr ? player->GetComponent<CharacterCtr>() : nullptr;
  return character != nullptr && character->characterData ? character : nullptr;
}

GameInvariants::Island* GameInvariants::CurrentIsland(pc::World& world) {
  LevelsMgr* levels = LevelsMgr::Instance();
  pc::SceneObject* root = levels != nullptr ? levels->currentLevelGo.Get() : nullptr;
  if (root == nullptr) return nullptr;
  // Comparing the root object as well as the index catches an island built again under the same
  // index, as a start over does. The returned pointer is to island_ itself, so its contents change
  // with the next reading.
  if (island_.root.Get() != root || island_.index != levels->currentLevelIndex) {
    ReadIsland(world, *root, levels->currentLevelIndex);
  }
  return &island_;
}

void GameInvariants::ReadIsland(pc::World& world, pc::SceneObject& root, int index) {
  // Starting from a fresh Island drops the areas, ladders, chests and shore of the one before; the
  // loops below only add.
  island_ = Island{};
  island_.root = pc::Ref<pc::SceneObject>(&root);
  island_.index = index;
  // The island's own numbers, from its template built apart: a price restored from the save
  // is already lower than the island asks.
  std::vector<std::pair<std::string, int64_t>> asked;
  LevelsMgr* levels = LevelsMgr::Instance();
  // The index is held to the list before it is used. When any of these conditions fails, `asked`
  // stays empty and the areas keep the unknown value of -1.
  if (world.Content() != nullptr && levels != nullptr && index >= 0 &&
      index < static_cast<int>(levels->levelsGo.size()) && levels->levelsGo[index]) {
    pc::World scratch(pc::WorldSettings{.content = world.Content()});
    const auto built = levels->levelsGo[static_cast<size_t>(index)].Get()->Build(scratch);
    // PathUnder needs one root to measure from, so a template that builds none or several gives no
    // numbers.
    if (built.size() == 1) {
      for (const AreaBase* area : built.front()->GetComponentsInChildren<AreaBase>(true)) {
        // Only paths and numbers are copied out, because the scratch world ends with this block.
        // Areas without a remaining amount are left out.
        if (std::optional<int32_t> value = area->Remaining()) {
          asked.emplace_back(PathUnder(area->Object(), *built.front()), *value);
        }
      }
    }
  }
  for (AreaBase* area : root.GetComponentsInChildren<AreaBase>(true)) {
    // -1 stands for a value the template did not give; CheckBounds then falls back to the largest
    // purse as the upper limit.
    IslandArea entry{.area = pc::Ref<AreaBase>(area), .islandValue = -1};
    const std::string path = PathUnder(area->Object(), root);
    for (const auto& [at, value] : asked) {
      if (at == path) entry.islandValue = value;
    }
    island_.areas.push_back(entry);
    if (auto* ladder = dynamic_cast<LadderArea*>(area)) {
      island_.ladders.emplace_back(ladder);
    }
  }
  for (Chest* chest : root.GetComponentsInChildren<Chest>(true)) {
    // openedBefore is noted while the island is read. ReadHoldings later counts no coins from such
    // a chest, even if its object still looks closed.
    island_.chests.push_back(
        {.chest = pc::Ref<Chest>(chest), .openedBefore = Chest::WasOpened(chest->Object())});
  }
  // The shore walls ring the island; the boat's wharf reaches past them into the sea, and the
  // character walks out on it to its area.
  const pc::Vec3 centre = root.GetTransform().Position();
  // Widens the shore to the farthest point seen, measured flat with height ignored. A wall 30 and
  // 40 away along x and z gives 50; an area 48 and 14 away is also at 50, but counts as 50 +
  // kAreaReach.
  auto reach = [&](const pc::Transform& t, float beyond) {
    const pc::Vec3 at = t.Position() - centre;
    island_.shoreRadius = std::max(island_.shoreRadius, std::hypot(at.x, at.z) + beyond);
  };
  if (pc::Transform* walls = root.GetTransform().Find("Walls")) {
    for (int i = 0; i < walls->ChildCount(); ++i) reach(*walls->GetChild(i), 0.0f);
    // Areas widen a shore that walls have already given. Without walls the radius stays 0, which
    // CheckPosition takes as no shore to test; areas alone would draw a ring that the character
    // could rightly leave.
    if (island_.shoreRadius > 0.0f) {
      for (const IslandArea& entry : island_.areas) reach(entry.area->GetTransform(), kAreaReach);
    }
  }
  // Progress answers and the free passage timer belong to the island before, so both start again.
  holdingsRead_ = false;
  freeDueSince_ = -1.0;
}

// Adds sale coins still flying to the status panel and what chests still owe. The chests are taken
// from the whole world, not from island_, so this works without a current island.
int64_t GameInvariants::CoinsOnTheWay(pc::World& world) const {
  int64_t coming = 0;
  if (const UI::CharacterDataPanel* panel = StatusPanel()) coming += panel->ValueInFlight();
  for (const Chest* chest : world.ComponentsOf<Chest>()) coming += chest->OwedValue();
  return coming;
}

// --- every frame

std::string GameInvariants::AfterFrame(pc::World& world) {
  // Before the character has restored its purse there is nothing to hold to.
  if (Character(world) == nullptr) return {};
  // The order matters for the report: the first broken rule ends the round, and later ones stay
  // unseen until it holds again.
  for (auto check :
       {&GameInvariants::CheckCoins, &GameInvariants::CheckJars, &GameInvariants::CheckBounds,
        &GameInvariants::CheckPosition, &GameInvariants::CheckLockShows,
        &GameInvariants::CheckCounters,
        &GameInvariants::CheckLiveCounts, &GameInvariants::CheckProgress}) {
    if (std::string broken = (this->*check)(world); !broken.empty()) return broken;
  }
  return {};
}

std::string GameInvariants::CheckCoins(pc::World& world) {
  CharacterCtr* character = Character(world);
  const CoinLedger* ledger = world.GetSystem<CoinLedger>();
  // GetSystem is used rather than CoinLedger::Of, so that checking never creates a ledger. One
  // that is not open yet has no starting purse to compare with.
  if (character == nullptr || ledger == nullptr || !ledger->IsOpen()) return {};
  const int64_t purse = character->characterData->Coin();
  const int64_t sales = StatusPanel() != nullptr ? StatusPanel()->ValueInFlight() : 0;
  const int64_t chests = CoinsOnTheWay(world) - sales;
  // Both sides must agree exactly. With a start of 100, sales of 30, chests of 50 and 20 paid, the
  // ledger expects 160; a purse of 140 with 15 in the air and 5 owed by chests matches. A coin
  // that lands moves from one term to another and leaves the sum alone.
  if (purse + sales + chests == ledger->Expected()) return {};
  return "coins: " + Named(character->Object()) + " purse " + std::to_string(purse) +
         " + sale coins in the air " + std::to_string(sales) + " + chest coins owed " +
         std::to_string(chests) + " = " + std::to_string(purse + sales + chests) + ", but start " +
         std::to_string(ledger->Start()) + " + sales " + std::to_string(ledger->Sales()) +
         " + chests " + std::to_string(ledger->Chests()) + " - paid " +
         std::to_string(ledger->PaidOut()) + " = " + std::to_string(ledger->Expected());
}

std::string GameInvariants::CheckJars(pc::World& world) {
  CharacterCtr* character = Character(world);
  BackPack* pack = character != nullptr ? character->backPack.Get() : nullptr;
  // Jars are compared only in the NonCreel mode and once the backpack has started; in other modes
  // this check has nothing to say.
  if (pack == nullptr || !pack->backPackData || !pack->HasStarted() ||
      character->carryType != CarryType::NonCreel) {
    return {};
  }
  struct Kind {
    std::string_view jar;
    float amount;
  };
  for (const Kind kind : {Kind{BackPack::kGlassFish, pack->backPackData->FishAmount()},
                          Kind{BackPack::kGlassInsect, pack->backPackData->InsectAmount()}}) {
    const int jars = pack->JarCount(kind.jar);
    const int onTheWay = pack->JarsOnTheWay(kind.jar);
    // The comparison is exact, so the backpack must hold whole amounts. 5 fish with 3 jars on the
    // back and 2 on the way pass; 4.5 would fail with any number of jars.
    if (static_cast<float>(jars + onTheWay) != kind.amount) {
      return "jars: " + Named(pack->Object()) + " carries " + UI::FormatAmount(kind.amount) + " " +
             std::string(kind.jar) + " but has " + std::to_string(jars) + " jars on its back and " +
             std::to_string(onTheWay) + " on the way";
    }
    // The sum above also holds for a jar that never lands, so waiting jars are timed from the last
    // catch as well.
    if (onTheWay > 0 && world.Time() - pack->LastCatchAt() > kJarsLandWithin) {
      return "jars: " + Named(pack->Object()) + " still waits for " + std::to_string(onTheWay) +
             " " + std::string(kind.jar) + " jars " +
             std::to_string(world.Time() - pack->LastCatchAt()) + " s after its last catch";
    }
  }
  return {};
}

std::string GameInvariants::CheckBounds(pc::World& world) {
  CharacterCtr* character = Character(world);
  if (character == nullptr) return {};
  const std::string who = Named(character->Object());
  // Both ends are allowed: with limits 0 and 50, the values 0 and 50 pass while -1 and 51 are
  // reported.
  auto outside = [](std::string what, int64_t value, int64_t low, int64_t high) -> std::string {
    if (value >= low && value <= high) return {};
    return "bounds: " + what + " is " + std::to_string(value) + ", outside " + std::to_string(low) +
           " to " + std::to_string(high);
  };
  auto amount = [](std::string what, float value) -> std::string {
    // Fractions are allowed here, unlike in CheckJars. NaN and infinity are reported as out of
    // range.
    if (std::isfinite(value) && value >= 0.0f && value <= float{kMaxCarried}) return {};
    return "bounds: " + what + " is " + UI::FormatAmount(value) + ", outside 0 to " +
           std::to_string(kMaxCarried);
  };
  // Each reading adds a line, empty when it is in range. The first line with text is returned, so
  // the order of the pushes decides which of several faults is named.
  std::vector<std::string> found;
  found.push_back(
      outside(who + " purse", character->characterData->Coin(), 0, CharacterData::kMaxCoin));
  found.push_back(
      outside(who + " islands sailed", character->islandsSailed, 0, CharacterData::kMaxCoin));
  if (character->fishPocket && character->fishPocket->pocketData) {
    const CarrierData& data = *character->fishPocket->pocketData;
    found.push_back(outside(who + " fish pocket level", data.Level(), 1, kMaxLevel));
    found.push_back(amount(who + " fish pocket amount", data.Amount()));
  }
  if (character->insectNet && character->insectNet->insectNetData) {
    const CarrierData& data = *character->insectNet->insectNetData;
    found.push_back(outside(who + " insect net level", data.Level(), 1, kMaxLevel));
    found.push_back(amount(who + " insect net amount", data.Amount()));
  }
  if (BackPack* pack = character->backPack.Get(); pack != nullptr && pack->backPackData) {
    found.push_back(amount(who + " backpack fish", pack->backPackData->FishAmount()));
    found.push_back(amount(who + " backpack insects", pack->backPackData->InsectAmount()));
  }
  // An empty island list is skipped, since its highest index would be -1 and no index could pass.
  if (LevelsMgr* levels = LevelsMgr::Instance(); levels != nullptr && !levels->levelsGo.empty()) {
    found.push_back(outside("island index", levels->currentLevelIndex, 0,
                            static_cast<int64_t>(levels->levelsGo.size()) - 1));
  }
  if (Island* island = CurrentIsland(world)) {
    for (const IslandArea& entry : island->areas) {
      const AreaBase* area = entry.area.Get();
      if (area == nullptr) continue;
      const std::optional<int32_t> left = area->Remaining();
      if (!left) continue;
      // An open boat owes nothing; paying may take it below 0 only by a fault.
      const int64_t high = entry.islandValue >= 0 ? entry.islandValue : CharacterData::kMaxCoin;
      found.push_back(outside(Named(area->Object()) + " remaining", *left, 0, high));
    }
    for (const IslandChest& entry : island->chests) {
      if (const Chest* chest = entry.chest.Get()) {
        found.push_back(
            outside(Named(chest->Object()) + " coins", chest->coin, 0, CharacterData::kMaxCoin));
      }
    }
  }
  for (std::string& line : found) {
    if (!line.empty()) return line;
  }
  return {};
}

std::string GameInvariants::CheckPosition(pc::World& world) {
  CharacterCtr* character = Character(world);
  Island* island = CurrentIsland(world);
  if (character == nullptr || island == nullptr || !island->root) return {};
  const pc::Vec3 at = character->GetTransform().Position();
  const pc::Vec3 centre = island->root->GetTransform().Position();
  auto where = [&] {
    return " at (" + UI::FormatAmount(at.x) + ", " + UI::FormatAmount(at.y) + ", " +
           UI::FormatAmount(at.z) + ")";
  };
  // This must come first: comparisons with NaN are false, so a lost position would slip through
  // both tests below.
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
    return "position: " + Named(character->Object()) + " is nowhere" + where();
  }
  // Height is measured from the island's own root, so an island placed higher or lower moves the
  // limit with it.
  if (at.y < centre.y + kBelowGround) {
    return "position: " + Named(character->Object()) + " is below the ground" + where() +
           ", ground at " + UI::FormatAmount(centre.y);
  }
  const float out = std::hypot(at.x - centre.x, at.z - centre.z);
  // Distance is taken flat from the island's middle, with kShoreSlack allowed beyond the farthest
  // wall or area. A radius of 0 means that no shore was read.
  if (island->shoreRadius > 0.0f && out > island->shoreRadius + kShoreSlack) {
    return "position: " + Named(character->Object()) + " is off " + Named(*island->root) + where() +
           ", " + UI::FormatAmount(out) + " from its middle, its shore at " +
           UI::FormatAmount(island->shoreRadius);
  }
  return {};
}

std::string GameInvariants::CheckLockShows(pc::World& world) {
  Island* island = CurrentIsland(world);
  if (island == nullptr) return {};
  for (const IslandArea& entry : island->areas) {
    const AreaBase* area = entry.area.Get();
    if (area == nullptr) continue;
    const bool open = area->areaLockState == AreaLockState::UnLock;
    std::string broken;
    // The first class that matches decides what is checked, so a class has to be tested ahead of
    // any class it derives from. Within a branch the circles are checked before the label, and a
    // circle that is wrong hides a wrong label until it is put right.
    if (const auto* shop = dynamic_cast<const ShopArea*>(area)) {
      broken = ExpectShown(shop->lockCir, !open, "lock circle", *area);
      if (broken.empty()) broken = ExpectShown(shop->unlockCir, open, "open circle", *area);
      // Prices are compared only while the area is locked; an open shop's label may read anything.
      if (broken.empty() && !open) {
        broken = ExpectLabel(shop->textUnLock.Get(), *area->Remaining(), "asks", area->Object());
      }
    } else if (const auto* boat = dynamic_cast<const BoatArea*>(area)) {
      broken = ExpectShown(boat->lockCir, !open, "lock circle", *area);
      if (broken.empty()) broken = ExpectShown(boat->unlockCir, open, "open circle", *area);
      if (broken.empty() && !open && !boat->IsFree()) {
        broken = ExpectLabel(boat->textUnLock.Get(), boat->unlockCoin, "asks", area->Object());
      }
      // A free boat must read "Free" whether it is open or locked. The price test above leaves
      // free boats out, so the two label rules never clash.
      if (broken.empty() && boat->IsFree() && boat->textUnLock &&
          boat->textUnLock->Text() != "Free") {
        broken = "lock state: " + Named(area->Object()) + " is free but its label reads \"" +
                 boat->textUnLock->Text() + "\"";
      }
    } else if (const auto* ladder = dynamic_cast<const LadderArea*>(area)) {
      broken = ExpectShown(ladder->lockCir, !open, "lock circle", *area);
      if (broken.empty() && !open) {
        broken = ExpectLabel(ladder->textUnLock.Get(), ladder->unlockCoin, "asks", area->Object());
      }
    } else if (const auto* priced = dynamic_cast<const CoinPriceArea*>(area)) {
      if (!open) {
        broken = ExpectLabel(priced->textUnLock.Get(), priced->unlockCoin, "asks", area->Object());
      }
    } else if (const auto* pond = dynamic_cast<const FishPondArea*>(area)) {
      // The count is compared with the label only after the pond has started; before that the two
      // need not agree.
      if (pond->HasStarted()) {
        broken = ExpectLabel(pond->textMesh.Get(), pond->fishCount, "holds", area->Object());
      }
    } else if (const auto* grass = dynamic_cast<const GrasslandArea*>(area)) {
      if (grass->HasStarted()) {
        broken = ExpectLabel(grass->textMesh.Get(), grass->insectCount, "holds", area->Object());
      }
    }
    if (!broken.empty()) return broken;
  }
  return {};
}

// The fish and insect counters show what the character carries in its mode: the pocket and
// the net, or the backpack. A player decides from them where to walk.
std::string GameInvariants::CheckCounters(pc::World& world) {
  CharacterCtr* character = Character(world);
  const UI::CharacterDataPanel* panel = StatusPanel();
  // Until the panel has restored its counters, or when either text is absent, there is no shown
  // value to judge.
  if (character == nullptr || panel == nullptr || !panel->CountersRestored() ||
      !panel->txtFishCount || !panel->txtInsectCount) {
    return {};
  }
  float fish = 0.0f;
  float insects = 0.0f;
  // In the NonCreel mode the backpack alone counts. Otherwise the pocket and the net do, and one
  // that is absent counts as 0, so the counter must then show the text for 0.
  if (character->carryType == CarryType::NonCreel) {
    if (!character->backPack || !character->backPack->backPackData) return {};
    fish = character->backPack->backPackData->FishAmount();
    insects = character->backPack->backPackData->InsectAmount();
  } else {
    if (character->fishPocket && character->fishPocket->pocketData) {
      fish = character->fishPocket->pocketData->Amount();
    }
    if (character->insectNet && character->insectNet->insectNetData) {
      insects = character->insectNet->insectNetData->Amount();
    }
  }
  const std::string shownFish = panel->txtFishCount->Text();
  const std::string shownInsects = panel->txtInsectCount->Text();
  // The carried amounts go through FormatAmount and are compared as text, so any rounding it does
  // cannot look like a difference.
  if (shownFish == UI::FormatAmount(fish) && shownInsects == UI::FormatAmount(insects)) {
    countersOffSince_ = -1.0;
    return {};
  }
  // A negative time means the counters agreed last time. A difference starting at 12.0 is reported
  // once the time passes 12.0 + kCountersAgreeWithin; a single frame of agreement starts the wait
  // anew.
  if (countersOffSince_ < 0.0) countersOffSince_ = world.Time();
  if (world.Time() - countersOffSince_ <= kCountersAgreeWithin) return {};
  return "counters: " + Named(panel->Object()) + " shows " + shownFish + " fish and " +
         shownInsects + " insects, but " + Named(character->Object()) + " carries " +
         UI::FormatAmount(fish) + " and " + UI::FormatAmount(insects) + " in " +
         (character->carryType == CarryType::NonCreel ? "its backpack" : "its pocket and net");
}

std::string GameInvariants::CheckLiveCounts(pc::World& world) {
  struct Count {
    const char* what;
    int64_t now;
    int64_t cap;
  };
  // The scene's objects are counted by a walk over all of them: twice a game second is soon
  // enough to see a leak long before it nears the cap, and keeps the walk off most frames.
  if (world.FrameCount() % kCountObjectsEvery == 0) {
    objects_ = 0;
    for (const auto& root : world.Roots()) objects_ += CountObjects(*root);
  }
  const int objects = objects_;
  pc::TweenSystem& tweens = pc::TweenSystem::Of(world);
  for (const Count& count :
       {Count{"scene objects", objects, kMaxObjects},
        Count{"tweens", tweens.ActiveTweenCount(), kMaxTweens},
        Count{"sequences", tweens.ActiveSequenceCount(), kMaxSequences},
        Count{"timed routines", world.PendingRoutineCount(), kMaxRoutines},
        Count{"message handlers", static_cast<int64_t>(Msg::MsgDispatcher::TotalHandlerCount()),
              kMaxHandlers}}) {
    // Reaching the cap still passes; one more is reported.
    if (count.now > count.cap) {
      return "live counts: " + std::to_string(count.now) + " " + count.what + ", above the cap " +
             std::to_string(count.cap) + " no run nears";
    }
  }
  return {};
}

// --- the way on

Holdings GameInvariants::ReadHoldings(pc::World& world) {
  // Gathers what the player has and could still get into plain values, for CanReachBoat,
  // FreePassageDue and Describe to work from. Without a character or an island the holdings stay
  // at their defaults.
  Holdings h;
  CharacterCtr* character = Character(world);
  Island* island = CurrentIsland(world);
  if (character == nullptr || island == nullptr) return h;
  // Coins on the way count as held. Otherwise a sale would briefly show the goods gone and the
  // money not yet there, and a passable island could look like a dead end.
  h.purse = int64_t{character->characterData->Coin()} + CoinsOnTheWay(world);
  if (character->fishPocket && character->fishPocket->pocketData) {
    h.fish += Whole(character->fishPocket->pocketData->Amount());
  }
  if (character->insectNet && character->insectNet->insectNetData) {
    h.insects += Whole(character->insectNet->insectNetData->Amount());
  }
  // The backpack is added to the pocket and the net whatever the carry mode, unlike in
  // CheckCounters, which looks at the current mode alone.
  if (BackPack* pack = character->backPack.Get(); pack != nullptr && pack->backPackData) {
    h.fish += Whole(pack->backPackData->FishAmount());
    h.insects += Whole(pack->backPackData->InsectAmount());
  }
  h.hasNet = character->isHasInsectNet;
  // The coins a locked area's chest would bring. It gives 0 for an area without a chest, for a
  // chest already open and for one opened before the island was read.
  auto chestValue = [&](const pc::Ref<pc::SceneObject>& object) -> int64_t {
    const Chest* chest = object ? object->GetComponent<Chest>() : nullptr;
    if (chest == nullptr || chest->IsOpened()) return 0;
    for (const IslandChest& entry : island->chests) {
      if (entry.chest.Get() == chest && entry.openedBefore) return 0;
    }
    return chest->coin;
  };
  for (const IslandChest& entry : island->chests) {
    const Chest* chest = entry.chest.Get();
    // Only chests in sight are added here. A chest tied to a locked ladder or shop is also entered
    // with that area below, as the coins that opening it brings.
    if (chest != nullptr && !entry.openedBefore && !chest->IsOpened() &&
        chest->Object().ActiveInHierarchy()) {
      h.chests += chest->coin;
    }
  }
  const auto& registered = AreaMgr::Instance().areaBases;
  for (const pc::Ref<LadderArea>& ladder : island->ladders) {
    const bool open = ladder && ladder->areaLockState == AreaLockState::UnLock;
    // A ladder that is gone still gets an entry, closed, hidden and priced 0. Stocks refer to
    // ladders by position, so dropping one would shift the later numbers onto the wrong ladders.
    h.ladders.push_back({.open = open,
                         .shown = ladder && ladder->Object().ActiveInHierarchy(),
                         .price = ladder ? int64_t{ladder->unlockCoin} : 0,
                         .chest = ladder && !open ? chestValue(ladder->chest) : 0});
  }
  for (const IslandArea& entry : island->areas) {
    AreaBase* area = entry.area.Get();
    if (area == nullptr) continue;
    const bool open = area->areaLockState == AreaLockState::UnLock;
    const auto* pond = dynamic_cast<const FishPondArea*>(area);
    const auto* grass = dynamic_cast<const GrasslandArea*>(area);
    if (pond != nullptr || grass != nullptr) {
      Holdings::Stock stock{.insects = grass != nullptr,
                            .amount = pond != nullptr ? pond->fishCount : grass->insectCount,
                            .ladders = {},
                            .countedByBoat = true};
      // Lists the ladders that lead to this pond or grassland, by their position in
      // island->ladders, which is also their position in h.ladders. An area no ladder leads to
      // keeps an empty list.
      for (size_t i = 0; i < island->ladders.size(); ++i) {
        if (island->ladders[i] && island->ladders[i]->LeadsTo(*area)) {
          stock.ladders.push_back(static_cast<int>(i));
        }
      }
      // The boat goes by the areas registered with AreaMgr. One outside that list still holds
      // stock the player might catch, but is marked as not counted by the boat.
      stock.countedByBoat = std::any_of(registered.begin(), registered.end(),
                                        [&](const auto& r) { return r.Get() == area; });
      h.stocks.push_back(stock);
    } else if (const auto* fishShop = dynamic_cast<const SellFishArea*>(area)) {
      // Shops must always have a Remaining() value, since it is read here without a test. An open
      // shop adds no chest, because its chest counts only as a reward for opening.
      h.shops.push_back({.insects = false,
                         .open = open,
                         .price = *area->Remaining(),
                         .sellsFor = fishShop->fishPrice,
                         .chest = open ? 0 : chestValue(area->chest)});
    } else if (const auto* insectShop = dynamic_cast<const SellInsectArea*>(area)) {
      h.shops.push_back({.insects = true,
                         .open = open,
                         .price = *area->Remaining(),
                         .sellsFor = insectShop->insectPrice,
                         .chest = open ? 0 : chestValue(area->chest)});
    } else if (const auto* stand = dynamic_cast<const InsectNetCollider*>(area)) {
      // A stand that is already open leaves netForSale unset; whether the player has the net is
      // read from the character instead.
      if (!open) {
        h.netForSale = true;
        h.netPrice = stand->unlockCoin;
      }
    } else if (const auto* boat = dynamic_cast<const BoatArea*>(area)) {
      h.boatOpen = open;
      h.boatFree = boat->IsFree();
      h.boatPrice = boat->unlockCoin;
    }
  }
  return h;
}

std::string GameInvariants::CheckProgress(pc::World& world) {
  Island* island = CurrentIsland(world);
  // On a trip the registry is cleared and the next island not yet built: nothing to sail from.
  const BoatArea* boat = AreaMgr::Instance().GetArea<BoatArea>();
  // A boat registered from outside the current root belongs to another island and is not judged
  // against this one's holdings. The timer is cleared so that the wait does not run on across a
  // trip.
  if (island == nullptr || boat == nullptr ||
      !boat->GetTransform().IsChildOf(island->root->GetTransform())) {
    freeDueSince_ = -1.0;
    return {};
  }
  const Holdings h = ReadHoldings(world);
  // The search for a way to the boat is repeated only when the holdings differ from the last ones.
  // holdingsRead_ forces it on a new island, whose holdings could happen to equal the old ones.
  if (!holdingsRead_ || !(h == lastHoldings_)) {
    lastReachable_ = CanReachBoat(h);
    lastHoldings_ = h;
    holdingsRead_ = true;
  }
  if (!lastReachable_) {
    return "progress: no way left to the boat " + Named(boat->Object()) + " on " +
           Named(*island->root) + ": " + Describe(h);
  }
  // The boat's rule says the passage is free now: the boat must say so too, once every coin
  // has landed and it is in sight.
  // A boat the island still hides hears nothing of it, and the guide shows it later.
  if (CoinsOnTheWay(world) == 0 && FreePassageDue(h) && !h.boatFree &&
      boat->Object().ActiveInHierarchy()) {
    // Starts with the first frame on which the passage is due. Any frame that fails the condition
    // clears it, so the boat has the full kFreePassageWithin after each change.
    if (freeDueSince_ < 0.0) freeDueSince_ = world.Time();
    if (world.Time() - freeDueSince_ > kFreePassageWithin) {
      return "free passage: " + Named(boat->Object()) + " is not free " +
             std::to_string(world.Time() - freeDueSince_) +
             " s after the player was left with no way to pay it: " + Describe(h);
    }
  } else {
    freeDueSince_ = -1.0;
  }
  return {};
}

// --- after a checkpoint

std::string GameInvariants::AfterCheckpoint(pc::World& world, pc::SaveStore& save) {
  CharacterCtr* character = Character(world);
  if (character == nullptr) return {};
  using Value = decltype(pc::SaveEntry::value);
  // Filled from the live game first and compared at the end. Parts that are absent or have not
  // started add nothing, so the save is not asked for their keys.
  std::vector<std::pair<std::string, Value>> expected;
  const int64_t purse = int64_t{character->characterData->Coin()} + CoinsOnTheWay(world);
  // The save must already include coins still in the air or owed by chests, or quitting then would
  // lose them: 95 in the purse and 5 on the way must be saved as 100. The clamp comes before the
  // cast so that the sum fits 32 bits.
  expected.emplace_back(
      "Coin", static_cast<int32_t>(std::clamp<int64_t>(purse, 0, CharacterData::kMaxCoin)));
  expected.emplace_back("IsHasInsectNet", character->isHasInsectNet);
  if (character->fishPocket && character->fishPocket->pocketData) {
    const CarrierData& data = *character->fishPocket->pocketData;
    expected.emplace_back("FishPocketLevel", data.Level());
    // Saved amounts are whole numbers with the fraction cut off, so 3.7 is expected as 3.
    expected.emplace_back("FishAmount", static_cast<int32_t>(data.Amount()));
  }
  if (character->insectNet && character->insectNet->insectNetData) {
    const CarrierData& data = *character->insectNet->insectNetData;
    expected.emplace_back("InsectNetLevel", data.Level());
    expected.emplace_back("InsectAmount", static_cast<int32_t>(data.Amount()));
  }
  if (BackPack* pack = character->backPack.Get();
      pack != nullptr && pack->backPackData && pack->HasStarted()) {
    expected.emplace_back(std::string(BackPack::kFishAmountKey),
                          static_cast<int32_t>(pack->backPackData->FishAmount()));
    expected.emplace_back(std::string(BackPack::kInsectAmountKey),
                          static_cast<int32_t>(pack->backPackData->InsectAmount()));
  }
  if (LevelsMgr* levels = LevelsMgr::Instance()) {
    expected.emplace_back("CurrentLevelIndex", levels->currentLevelIndex);
  }
  if (Island* island = CurrentIsland(world)) {
    for (const IslandArea& entry : island->areas) {
      const AreaBase* area = entry.area.Get();
      // Hidden areas are passed over; the save may hold their keys or not.
      if (area == nullptr || !area->Object().ActiveInHierarchy()) continue;
      const bool open = area->areaLockState == AreaLockState::UnLock;
      if (const auto* shop = dynamic_cast<const ShopArea*>(area)) {
        expected.emplace_back(shop->SaveKey(), open);
      } else if (const auto* priced = dynamic_cast<const CoinPriceArea*>(area)) {
        expected.emplace_back(priced->SaveKey(), open);
        expected.emplace_back(priced->PriceKey(), *priced->Remaining());
      } else if (const auto* boat = dynamic_cast<const BoatArea*>(area)) {
        expected.emplace_back(boat->SaveKey(), open);
        expected.emplace_back(boat->SaveKey() + "unlockCoin", boat->unlockCoin);
      } else if (const auto* pond = dynamic_cast<const FishPondArea*>(area);
                 pond != nullptr && pond->HasStarted()) {
        // Ponds and grasslands are saved under their bare object name, so two in the game with the
        // same name would share one entry.
        expected.emplace_back(pond->Object().Name(), pond->fishCount);
      } else if (const auto* grass = dynamic_cast<const GrasslandArea*>(area);
                 grass != nullptr && grass->HasStarted()) {
        expected.emplace_back(grass->Object().Name(), grass->insectCount);
      }
    }
    for (const IslandChest& entry : island->chests) {
      const Chest* chest = entry.chest.Get();
      // Only opened chests must be in the save. A closed one adds no expectation, so a wrong entry
      // for it is not noticed here.
      if (chest != nullptr && chest->HasStarted() && chest->IsOpened()) {
        expected.emplace_back(Chest::OpenedKey(chest->Object().Name()), true);
      }
    }
  }
  const std::vector<pc::SaveEntry> entries = save.Entries();
  auto shown = [](const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
          using T = std::decay_t<decltype(v)>;
          // Booleans are handled first, because std::to_string would print them as 1 and 0.
          if constexpr (std::is_same_v<T, bool>) {
            return v ? "true" : "false";
          } else if constexpr (std::is_same_v<T, std::string>) {
            return "\"" + v + "\"";
          } else {
            return std::to_string(v);
          }
        },
        value);
  };
  // The comparison goes one way: expected keys must be in the save, while further keys there are
  // ignored.
  for (const auto& [key, value] : expected) {
    // The key is captured under a new name because a lambda in C++17 cannot capture a structured
    // binding directly.
    const auto saved =
        std::find_if(entries.begin(), entries.end(),
                     [&wanted = key](const pc::SaveEntry& e) { return e.key == wanted; });
    if (saved == entries.end()) {
      return "checkpoint: the save has no key \"" + key + "\"; the game holds " + shown(value);
    }
    // The values are variants, so the type must match as well as the number: a saved float 5 does
    // not equal an expected integer 5.
    if (saved->value != value) {
      return "checkpoint: save key \"" + key + "\" holds " + shown(saved->value) +
             ", the game holds " + shown(value);
    }
  }
  return {};
}

}  // namespace Mgr
