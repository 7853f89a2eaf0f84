#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace pc {

// What the built-in player does with the upgrade area (--autoplay-upgrades): buy a level
// whenever it raises a catch and the island's prices leave the coins spare, or never buy one
// (nor leave the backpack), so the two can be played side by side for the balance report.
enum class AutoplayUpgrades { WhenItPays, Never };

// The command line of the game executable.
struct Options {
  bool headless = false;
  std::optional<double> seconds;
  std::filesystem::path saveDir;
  // Set by the game program, not a flag: the save folder is claimed for this process before
  // the save is opened (ClaimSaveFolder), so that a second game on it touches nothing.
  bool claimSaveFolder = false;
  std::filesystem::path contentDir;
  uint32_t seed = 1;
  // --seed was given: it overrides the seed a replayed recording names.
  bool seedGiven = false;
  std::filesystem::path script;
  bool autoplay = false;
  // Windowed: start at once, without the title (headless runs, scripts and the built-in
  // player never show it).
  bool skipTitle = false;
  AutoplayUpgrades autoplayUpgrades = AutoplayUpgrades::WhenItPays;
  std::filesystem::path dumpState;
  // Where the run's input is recorded as a script that --script replays (--record FILE).
  std::filesystem::path record;
  std::filesystem::path screenshot;
  // Folder of the designer's balance report (timeline and events of the run).
  std::filesystem::path report;
  bool frameStats = false;
  // Headless: a line of the run's own counts (memory, objects, tweens...) every so many game
  // seconds, for the soak.
  std::optional<double> statsEvery;
  // The crash harness's log: before each checkpoint's or quit's commit the save it will hold
  // ("pending <digest>"), and "done" once it has landed.
  std::filesystem::path saveLog;
  float frameTime = 1.0f / 60.0f;
  // Windowed: the window's size in screen points (--window WxH); the portrait default when
  // absent.
  std::optional<int> windowWidth;
  std::optional<int> windowHeight;
  // Windowed: the share of the window's resolution the 3D scene is drawn at (--render-scale,
  // kMinRenderScale to 1); absent, the renderer picks it from the frame time.
  std::optional<float> renderScale;
  // Windowed: the frames per second the render scale keeps up with (--frame-rate,
  // kMinFrameRate to kMaxFrameRate); absent, the display's refresh rate.
  std::optional<int> frameRate;
  // The least level of log lines written to standard error (--log-level).
  LogLevel logLevel = Log::kDefaultOutputLevel;
  // Checks the game's rules after every frame and stops the run, status 3, at the first that
  // breaks (--check-invariants).
  bool checkInvariants = false;
  // The window-only flags given with --headless, which a headless run ignores: the game says
  // so in one warning line (HeadlessIgnoredWarning), not once per flag, nor never.
  std::vector<std::string> ignoredWithoutWindow;
};

inline constexpr int kMinFrameRate = 24;
inline constexpr int kMaxFrameRate = 480;
// Where the display does not say (or says something outside those).
inline constexpr int kDefaultFrameRate = 60;

// The largest window side --window takes before a screen is asked: the largest picture the
// software renderer draws.
inline constexpr int kMaxWindowSide = 16384;

// Parses argv. On a bad flag returns nullopt with a one-line `error`; `exitNow` is set for
// --help and --version (the text is in `error`, and the exit is a success).
std::optional<Options> ParseOptions(int argc, char** argv,
                                    const std::filesystem::path& defaultContent, std::string& error,
                                    bool& exitNow);

// "540x960" as width and height, each 1 to kMaxWindowSide; nullopt for anything else.
std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text);
// "never" or "when-it-pays"; nullopt for anything else.
std::optional<AutoplayUpgrades> ParseAutoplayUpgrades(std::string_view text);
// "0.75" as a render scale within kMinRenderScale..1; nullopt for anything else.
std::optional<float> ParseRenderScale(std::string_view text);

// One line naming the window-only flags a headless run was given and ignores ("--window and
// --render-scale need a window; with --headless they are ignored"), or empty when there are none.
std::string HeadlessIgnoredWarning(const Options& options);

// The user's data folder for saves: $XDG_DATA_HOME/pebblecove or ~/.local/share/pebblecove.
std::filesystem::path DefaultSaveDir();

}  // namespace pc
