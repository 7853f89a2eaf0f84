/*
 * Adds a line to a log in the save folder when a game starts; failing to open it costs a warning,
 * and the caller isn't told.
 */
#include "engine/app/Analytics.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include "engine/core/Log.h"

namespace pc {

void RecordGameStart(const std::filesystem::path& saveFolder) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32] = {};
  std::strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%SZ", &utc);
  // Append mode keeps earlier lines and creates a missing file, but not a missing folder.
  std::ofstream out(saveFolder / "analytics.log", std::ios::app);
  if (!out) {
    Log::Warning("Cannot write " + (saveFolder / "analytics.log").string());
    return;
  }
  out << stamp << " " << PEBBLECOVE_VERSION << "\n";
}

}  // namespace pc
