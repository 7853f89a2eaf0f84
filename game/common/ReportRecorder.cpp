#include "game/common/ReportRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/World.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/CoinPriceArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/managers/LevelsMgr.h"

namespace Pebblecove {

namespace {

using namespace GameLogic;

// The name a lockable area is saved under; empty for areas that are no goal to pay off:
// ponds, grasslands, the ladder's top, and the upgrade stand, which is revealed (by a chest)
// rather than bought.
std::string LockableName(const AreaBase& area) {
  if (const auto* shop = dynamic_cast<const ShopArea*>(&area)) return shop->SaveKey();
  if (const auto* priced = dynamic_cast<const CoinPriceArea*>(&area)) return priced->SaveKey();
  if (const auto* boat = dynamic_cast<const BoatArea*>(&area)) return boat->SaveKey();
  return {};
}

void TakeCharacter(pc::World& world, ReportSnapshot& s) {
  pc::SceneObject* player = world.FindWithTag("Player");
  CharacterCtr* c = player != nullptr ? player->GetComponent<CharacterCtr>() : nullptr;
  if (c == nullptr) return;
  if (c->characterData) s.coins = c->characterData->Coin();
  const CarrierData* pocket = c->fishPocket ? c->fishPocket->pocketData.get() : nullptr;
  const CarrierData* net = c->insectNet ? c->insectNet->insectNetData.get() : nullptr;
  if (pocket != nullptr) s.pocketLevel = pocket->Level();
  if (net != nullptr) s.netLevel = net->Level();
  if (c->carryType == CarryType::Creel) {
    s.fish = pocket != nullptr ? pocket->Amount() : 0.0f;
    s.insects = net != nullptr ? net->Amount() : 0.0f;
  } else if (BackPack* pack = c->backPack.Get(); pack != nullptr && pack->backPackData) {
    s.fish = pack->backPackData->FishAmount();
    s.insects = pack->backPackData->InsectAmount();
  }
}

// Catch counts are whole in play; a fraction is kept short.
std::string Amount(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::round(value * 100.0f) / 100.0f);
  return text;
}

std::string Seconds(double time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", time);
  return text;
}

// Names come from the content; a comma or quote must not split a row.
std::string CsvField(const std::string& value) {
  if (value.find_first_of(",\"\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char ch : value) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

}  // namespace

ReportSnapshot ReportSnapshot::Take(pc::World& world) {
  ReportSnapshot s;
  TakeCharacter(world, s);
  Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance();
  if (levels == nullptr) return s;
  // Until the saved island is built the level manager's index is not the saved one yet.
  pc::SceneObject* root = levels->currentLevelGo.Get();
  if (root == nullptr) return s;
  s.island = levels->currentLevelIndex + 1;
  for (AreaBase* area : root->GetComponentsInChildren<AreaBase>(true)) {
    const std::string name = LockableName(*area);
    if (name.empty()) continue;
    // Several trigger zones may share one saved object (a shop's parts): one goal.
    bool& unlocked = s.areas[name];
    unlocked = unlocked || area->areaLockState == AreaLockState::UnLock;
    if (const std::optional<int32_t> left = area->Remaining()) {
      auto [price, first] = s.remaining.try_emplace(name, *left);
      if (!first) price->second = std::min(price->second, *left);
    }
  }
  for (Chest* chest : root->GetComponentsInChildren<Chest>(true)) {
    s.chests[chest->Object().Name()] = chest->IsOpened() || Chest::WasOpened(chest->Object());
  }
  return s;
}

int ReportSnapshot::UnlockedAreas() const {
  int count = 0;
  for (const auto& [name, unlocked] : areas) count += unlocked ? 1 : 0;
  return count;
}

std::string ReportProgress(pc::World& world) {
  const ReportSnapshot s = ReportSnapshot::Take(world);
  return "island " + std::to_string(s.island) + ", coins " + std::to_string(s.coins) + ", goals " +
         std::to_string(s.UnlockedAreas()) + "/" + std::to_string(s.areas.size());
}

std::unique_ptr<ReportRecorder> ReportRecorder::Open(const std::filesystem::path& folder,
                                                     std::string& error) {
  std::unique_ptr<ReportRecorder> recorder(new ReportRecorder());
  const std::filesystem::path timeline = folder / "timeline.csv";
  const std::filesystem::path events = folder / "events.csv";
  recorder->timeline_.open(timeline, std::ios::trunc);
  if (!recorder->timeline_) {
    error = "cannot write report file " + timeline.string();
    return nullptr;
  }
  recorder->events_.open(events, std::ios::trunc);
  if (!recorder->events_) {
    error = "cannot write report file " + events.string();
    return nullptr;
  }
  recorder->timeline_ << kTimelineHeader << "\n";
  recorder->events_ << kEventsHeader << "\n";
  recorder->Flush();
  return recorder;
}

void ReportRecorder::Sample(pc::World& world) {
  if (closed_) return;
  Record(world.Time(), ReportSnapshot::Take(world));
}

void ReportRecorder::Event(double time, int island, const char* kind, const std::string& what) {
  events_ << Seconds(time) << "," << island << "," << kind << "," << CsvField(what) << "\n";
}

void ReportRecorder::Record(double time, const ReportSnapshot& now) {
  // Nothing to tell before an island stands: a run resumed on a later island would otherwise
  // start with a trip from the first one.
  if (closed_ || now.island == 0) return;
  if (seen_ && now.island != last_.island && last_.island > 0) {
    // Booked on the island left behind, naming the island sailed to by its level root
    // ("Level1" on the first trip; after the last island, "Level1" again).
    Event(time, last_.island, "trip", "Level" + std::to_string(now.island - 1));
    lastPaid_.clear();
  } else if (seen_ && now.island == last_.island) {
    // A price that starts falling: the moment paying begins (its end is the unlock, or the
    // next start when the payer walked off or ran out).
    for (const auto& [name, left] : now.remaining) {
      auto before = last_.remaining.find(name);
      if (before == last_.remaining.end() || left >= before->second) continue;
      auto paid = lastPaid_.find(name);
      if (paid == lastPaid_.end() || time - paid->second > kPayGap)
        Event(time, now.island, "pay", name);
      lastPaid_[name] = time;
    }
    for (const auto& [name, unlocked] : now.areas) {
      auto before = last_.areas.find(name);
      // A goal that appears unlocked with its island was unlocked before the run began.
      if (unlocked && before != last_.areas.end() && !before->second) {
        Event(time, now.island, "unlock", name);
      }
    }
    for (const auto& [name, opened] : now.chests) {
      auto before = last_.chests.find(name);
      if (opened && before != last_.chests.end() && !before->second) {
        Event(time, now.island, "chest", name);
      }
    }
  }
  // A carrier that appears (0 before) brings its level along; only a rise is a purchase.
  if (seen_ && last_.pocketLevel > 0 && now.pocketLevel > last_.pocketLevel) {
    Event(time, now.island, "upgrade", "FishPocket " + std::to_string(now.pocketLevel));
  }
  if (seen_ && last_.netLevel > 0 && now.netLevel > last_.netLevel) {
    Event(time, now.island, "upgrade", "InsectNet " + std::to_string(now.netLevel));
  }
  seen_ = true;
  last_ = now;

  const auto second = static_cast<int64_t>(std::floor(time + 1e-6));
  if (second > lastRowSecond_) {
    lastRowSecond_ = second;
    timeline_ << Seconds(time) << "," << now.island << "," << now.coins << "," << Amount(now.fish)
              << "," << Amount(now.insects) << "," << now.pocketLevel << "," << now.netLevel
              << "\n";
  }
  // Flushed every second of game time, so a killed run still leaves what it had.
  if (time - lastFlush_ >= 1.0 || time < lastFlush_) {
    lastFlush_ = time;
    Flush();
  }
}

void ReportRecorder::Flush() {
  timeline_.flush();
  events_.flush();
}

void ReportRecorder::Close() {
  if (closed_) return;
  closed_ = true;
  timeline_.close();
  events_.close();
}

}  // namespace Pebblecove
