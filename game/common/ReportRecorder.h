#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/app/GameSession.h"

namespace pc {
class World;
}

namespace Pebblecove {

// What the balance report looks at in one frame.
struct ReportSnapshot {
  int island = 0;  // level index + 1; 0 before any island is built
  int32_t coins = 0;
  float fish = 0.0f;  // carried, in the current carry mode
  float insects = 0.0f;
  int32_t pocketLevel = 0;  // 0 while the carrier does not exist
  int32_t netLevel = 0;
  // The lockable areas of the island by their save-key names: unlocked or not, and the price
  // still asked.
  std::map<std::string, bool> areas;
  std::map<std::string, int32_t> remaining;
  // The island's chests by name: opened or not.
  std::map<std::string, bool> chests;

  static ReportSnapshot Take(pc::World& world);
  int UnlockedAreas() const;
};

// The game's part of a progress line: "island 1, coins 35, goals 2/9".
std::string ReportProgress(pc::World& world);

// Writes the designer's balance report of a run: DIR/timeline.csv, one row per second of game
// time, and DIR/events.csv, a row for every unlock, upgrade, chest and trip, and for every
// start of paying a price, found by comparing each frame's snapshot with the one before.
class ReportRecorder : public pc::RunRecorder {
 public:
  // A price that falls again after this long without falling is a new stretch of paying (a
  // price drains by one unit every tick, a tenth of a second at most).
  static constexpr double kPayGap = 1.0;
  static constexpr const char* kTimelineHeader =
      "time,island,coins,fish,insects,pocket_level,net_level";
  static constexpr const char* kEventsHeader = "time,island,kind,what";

  // Opens both files in `folder`; nullptr and a one-line error when one cannot be written.
  static std::unique_ptr<ReportRecorder> Open(const std::filesystem::path& folder,
                                              std::string& error);

  void Sample(pc::World& world) override;
  void Close() override;
  // Compares one snapshot at `time` with the last one, writing what changed.
  void Record(double time, const ReportSnapshot& now);

 private:
  ReportRecorder() = default;
  void Event(double time, int island, const char* kind, const std::string& what);
  void Flush();

  std::ofstream timeline_;
  std::ofstream events_;
  bool seen_ = false;
  ReportSnapshot last_;
  // When each price of the island last fell.
  std::map<std::string, double> lastPaid_;
  int64_t lastRowSecond_ = -1;
  double lastFlush_ = 0.0;
  bool closed_ = false;
};

}  // namespace Pebblecove
