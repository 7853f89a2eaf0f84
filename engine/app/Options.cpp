#include "engine/app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

namespace pc {

std::filesystem::path DefaultSaveDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "pebblecove";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "pebblecove";
  }
  return std::filesystem::current_path() / "pebblecove-save";
}

std::optional<Options> ParseOptions(int argc, char** argv,
                                    const std::filesystem::path& defaultContent, std::string& error,
                                    bool& exitNow) {
  exitNow = false;
  Options options;
  options.contentDir = defaultContent;
  options.saveDir = DefaultSaveDir();
  CLI::App app{"Pebblecove: fish, catch insects, sell, and sail from island to island."};
  double seconds = 0.0;
  std::string saveDir;
  std::string contentDir;
  std::string script;
  std::string dump;
  std::string screenshot;
  std::string report;
  app.add_flag("--headless", options.headless, "no window; fixed frame time");
  auto* secondsOpt =
      app.add_option("--seconds", seconds, "quit orderly after S seconds of game time")
          ->check(CLI::NonNegativeNumber);
  app.add_option("--save-dir", saveDir, "folder of the save file");
  app.add_option("--content", contentDir, "content folder");
  app.add_option("--seed", options.seed, "seed of the game's random numbers");
  app.add_option("--script", script, "timed input, one JSON object a line");
  app.add_flag("--autoplay", options.autoplay, "a built-in player plays the game");
  app.add_option("--dump-state", dump, "after the quit pass, write the game's state as JSON");
  app.add_option("--screenshot", screenshot, "windowed: write the last frame as PNG");
  app.add_option("--report", report, "write the run's timeline and events as CSV into DIR");
  app.add_flag("--frame-stats", options.frameStats, "print frame-time percentiles at exit");
  std::string saveLog;
  app.add_option("--save-log", saveLog, "log each save's contents before and after its commit");
  double statsEvery = 0.0;
  auto* statsOpt = app.add_option("--stats-every", statsEvery,
                                  "headless: print memory and live counts every S game seconds")
                       ->check(CLI::PositiveNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    error = app.help();
    exitNow = true;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return std::nullopt;
  }
  if (secondsOpt->count() > 0) options.seconds = seconds;
  if (statsOpt->count() > 0) options.statsEvery = statsEvery;
  options.saveLog = saveLog;
  if (!saveDir.empty()) options.saveDir = saveDir;
  if (!contentDir.empty()) options.contentDir = contentDir;
  options.script = script;
  options.dumpState = dump;
  options.screenshot = screenshot;
  options.report = report;
  return options;
}

}  // namespace pc
