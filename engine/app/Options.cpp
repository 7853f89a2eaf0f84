/*
 * Turns the command line into one Options value, or into a single text for the caller to show. The
 * parsing library collects flag values as plain strings, and small parsers here then check them,
 * so each refusal names the flag, what it takes and what was typed. Defaults are filled in first
 * and replaced only by flags that were given. The first bad value ends the work, so a returned
 * Options has passed every check here. Flags that do nothing without a window are gathered last,
 * for a warning that a separate function words.
 */
#include "engine/app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/app/Platform.h"
#include "engine/app/Version.h"
#include "engine/core/NumberText.h"
#include "engine/render/RenderScale.h"

namespace pc {

// Tries the platform's own folder, then XDG_DATA_HOME, then HOME, and takes the first that is
// usable. It only builds a path; no folder is created here.
std::filesystem::path DefaultSaveDir() {
  if (std::optional<std::filesystem::path> own = PlatformSaveDir()) return *own;
  // A relative folder there is ignored, as the base directory rules say: the save must not
  // move with the folder the game happens to be started in.
  if (const char* xdg = std::getenv("XDG_DATA_HOME");
      xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "pebblecove";
  }
  // An empty HOME counts as unset: joined to the rest it would give the relative path
  // .local/share/pebblecove, which depends on where the game is started.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "pebblecove";
  }
  // Last resort when the environment names no usable folder; only here does the save follow the
  // starting folder.
  return std::filesystem::current_path() / "pebblecove-save";
}

namespace {

// A whole number of decimal digits only: no sign, no spaces, no exponent.
std::optional<int> ParseSide(std::string_view text) {
  int value = 0;
  // from_chars would accept a leading minus for an int, so the first character is checked to be a
  // digit. This also keeps front() off an empty text.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Number too large for an int sets ec, and leftover characters leave end short of the text's
  // end: "960px" stops at the p and is refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kMaxWindowSide) return std::nullopt;
  return value;
}

// "\"abc\"": the value as the player typed it, in the errors' quotes.
std::string InQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A flag's number: a decimal that is the whole text, finite, at or above `low` (above it when
// `lowTaken` is false). `takes` says what the flag takes in words ("a number of seconds, 0 or
// more"); a value outside it leaves a one-line `error` that says so in plain numbers.
std::optional<double> ParseNumberFlag(std::string_view flag, std::string_view text, double low,
                                      bool lowTaken, std::string_view takes, std::string& error) {
  // An empty result means the text is no decimal at all; infinities and NaN can come back as
  // values and are sorted out next.
  const std::optional<double> value = ParseDecimal(text);
  // Must come before the range test: NaN compares false with everything, so it would pass both `<
  // low` and `== low`. Cutting the first two characters relies on `takes` starting with "a ": for
  // --seconds inf the error reads "--seconds takes a finite number of seconds, 0 or more, not
  // "inf"".
  if (value && !std::isfinite(*value)) {
    // "a number..." becomes "a finite number...".
    error = std::string(flag) + " takes a finite " + std::string(takes.substr(2)) + ", not " +
            InQuotes(text);
    return std::nullopt;
  }
  // With low 0, the text "0" passes for --seconds, where lowTaken is true, and is refused for
  // --stats-every, where it is false.
  if (!value || *value < low || (!lowTaken && *value == low)) {
    error = std::string(flag) + " takes " + std::string(takes) + ", not " + InQuotes(text);
    return std::nullopt;
  }
  return value;
}

// A whole number of decimal digits within 0..UINT32_MAX: no sign, no point, no exponent.
std::optional<uint32_t> ParseSeed(std::string_view text) {
  uint32_t value = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow is reported through ec, not wrapped: 4294967295 is read, 4294967296 is refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Splits at the first x and needs a valid side on both halves. "540x960" gives 540 and 960; "x960"
// fails on its empty width, and "540x960x2" fails because "960x2" is not all digits.
std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseSide(text.substr(0, x));
  const auto height = ParseSide(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

// Matches the exact lower-case words; anything else, the empty text included, gives nothing and
// leaves the error to the caller.
std::optional<AutoplayUpgrades> ParseAutoplayUpgrades(std::string_view text) {
  if (text == "when-it-pays") return AutoplayUpgrades::WhenItPays;
  if (text == "never") return AutoplayUpgrades::Never;
  return std::nullopt;
}

std::optional<float> ParseRenderScale(std::string_view text) {
  // A decimal may be "nan" or "inf" too; neither is in range.
  const std::optional<double> read = ParseDecimal(text);
  if (!read) return std::nullopt;
  const double value = *read;
  // Both ends of the range are allowed. The test is made on the double, before the result is
  // narrowed to float.
  if (!std::isfinite(value) || value < kMinRenderScale || value > kMaxRenderScale) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

// Builds one sentence from the flags ParseOptions gathered, in their stored order; empty when
// there are none, so the caller has nothing to print.
std::string HeadlessIgnoredWarning(const Options& options) {
  const std::vector<std::string>& flags = options.ignoredWithoutWindow;
  if (flags.empty()) return {};
  std::string named;
  for (size_t i = 0; i < flags.size(); ++i) {
    // The last name is joined with "and", the ones between with commas: three flags read "A, B and
    // C", two read "A and B".
    if (i > 0) named += i + 1 == flags.size() ? " and " : ", ";
    named += flags[i];
  }
  return named + (flags.size() == 1 ? " needs a window; with --headless it is ignored"
                                    : " need a window; with --headless they are ignored");
}

// Has three outcomes. A value means the run can start. Nothing with exitNow false means `error`
// holds a refusal. Nothing with exitNow true means `error` holds the help or version text that was
// asked for, which is not a failure.
std::optional<Options> ParseOptions(int argc, char** argv,
                                    const std::filesystem::path& defaultContent, std::string& error,
                                    bool& exitNow) {
  exitNow = false;
  Options options;
  options.contentDir = defaultContent;
  // Worked out before parsing so that --help can show the real folder as the default of
  // --save-dir.
  options.saveDir = DefaultSaveDir();
  CLI::App app{"Pebblecove: fish, catch insects, sell, and sail from island to island."};
  // These strings are bound by reference to the parser and filled by app.parse, so they must
  // outlive it. Numbers are taken as text too, which leaves their checks and error wording to the
  // parsers above.
  std::string seconds;
  std::string seed;
  std::string saveDir;
  std::string contentDir;
  std::string script;
  std::string dump;
  std::string screenshot;
  std::string report;
  bool version = false;
  app.add_flag("--version", version,
               "print the version, the source revision and the libraries' versions, then exit");
  app.add_flag("--headless", options.headless, "no window; fixed frame time");
  auto* secondsOpt =
      app.add_option("--seconds", seconds, "quit orderly after S seconds of game time (0 or more)");
  app.add_option("--save-dir", saveDir, "folder of the save file");
  app.add_option("--content", contentDir, "content folder");
  auto* seedOpt =
      app.add_option("--seed", seed, "seed of the game's random numbers (0 to 4294967295)");
  app.add_option("--script", script, "timed input, one JSON object a line");
  app.add_flag("--autoplay", options.autoplay, "a built-in player plays the game");
  app.add_flag("--skip-title", options.skipTitle, "windowed: start playing at once, no title");
  std::string upgrades;
  auto* upgradesOpt = app.add_option(
      "--autoplay-upgrades", upgrades,
      "with --autoplay: never, or when-it-pays (the default) to buy upgrades that raise a catch");
  app.add_option("--dump-state", dump, "after the quit pass, write the game's state as JSON");
  std::string record;
  app.add_option("--record", record,
                 "record the run's input into FILE, a script that --script replays exactly");
  app.add_option("--screenshot", screenshot, "windowed: write the last frame as PNG");
  app.add_option("--report", report, "write the run's timeline and events as CSV into DIR");
  app.add_flag("--frame-stats", options.frameStats, "print frame-time percentiles at exit");
  std::string saveLog;
  app.add_option("--save-log", saveLog, "log each save's contents before and after its commit");
  std::string statsEvery;
  auto* statsOpt =
      app.add_option("--stats-every", statsEvery,
                     "headless: print memory and live counts every S game seconds (more than 0)");
  std::string window;
  auto* windowOpt = app.add_option("--window", window,
                                   "windowed: the window's size in screen points, WxH (540x960)");
  std::string renderScale;
  auto* renderScaleOpt = app.add_option(
      "--render-scale", renderScale,
      "windowed: draw the 3D scene at S of the window's resolution (0.5 to 1); without it the "
      "scale follows the frame time");
  std::string frameRate;
  auto* frameRateOpt = app.add_option(
      "--frame-rate", frameRate,
      "windowed: the frames per second the render scale keeps up with (24 to 480); without it "
      "the display's refresh rate");
  app.add_flag("--check-invariants", options.checkInvariants,
               "check the game's rules every frame; the first that breaks ends the run with "
               "status 3");
  std::string logLevel;
  auto* logLevelOpt = app.add_option(
      "--log-level", logLevel,
      "the least level of log lines shown: debug, info, warning (the default) or error");
  // What each flag's value is, and what it is when the flag is left out, as --help shows them.
  struct ValueHelp {
    const char* flag;
    const char* value;
    std::string byDefault;  // empty: none to show (the text says what happens without it)
  };
  // Affects the help text only: default_str shows a default but does not set one, so a value here
  // has to be kept equal to the one Options really starts with.
  for (const ValueHelp& help : {
           ValueHelp{"--seconds", "S", ""},
           ValueHelp{"--save-dir", "DIR", options.saveDir.string()},
           ValueHelp{"--content", "DIR", defaultContent.string()},
           ValueHelp{"--seed", "N", std::to_string(options.seed)},
           ValueHelp{"--script", "FILE", ""},
           ValueHelp{"--autoplay-upgrades", "POLICY", "when-it-pays"},
           ValueHelp{"--dump-state", "FILE", ""},
           ValueHelp{"--screenshot", "FILE", ""},
           ValueHelp{"--report", "DIR", ""},
           ValueHelp{"--save-log", "FILE", ""},
           ValueHelp{"--record", "FILE", ""},
           ValueHelp{"--stats-every", "S", ""},
           ValueHelp{"--window", "WxH", "540x960"},
           ValueHelp{"--render-scale", "S", ""},
           ValueHelp{"--frame-rate", "FPS", ""},
           ValueHelp{"--log-level", "LEVEL", "warning"},
       }) {
    // get_option throws for a name that was never added, and this loop runs outside the try below,
    // so each flag in the table must be registered above.
    CLI::Option* option = app.get_option(help.flag);
    option->type_name(help.value);
    if (!help.byDefault.empty()) option->default_str(help.byDefault);
  }
  // CallForHelp derives from ParseError, so it has to be caught first; otherwise asking for help
  // would be reported as an error.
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
  // Whatever else is given: a packager or a player asking which build this is wants only that.
  if (version) {
    // Comes after parsing but before the values are checked: an unknown flag still fails, while
    // --version --window abc prints the version.
    error = VersionText();
    exitNow = true;
    return std::nullopt;
  }
  // count() tells a flag that was given from one left out, which the string alone cannot do when
  // the value is empty. Left out, the option keeps its default.
  if (windowOpt->count() > 0) {
    const auto size = ParseWindowSize(window);
    if (!size) {
      error = "--window takes WIDTHxHEIGHT in screen points, each from 1 to " +
              std::to_string(kMaxWindowSide) + " (such as 540x960), not \"" + window + "\"";
      return std::nullopt;
    }
    options.windowWidth = size->first;
    options.windowHeight = size->second;
  }
  if (upgradesOpt->count() > 0) {
    const auto policy = ParseAutoplayUpgrades(upgrades);
    if (!policy) {
      error = "--autoplay-upgrades takes never or when-it-pays, not \"" + upgrades + "\"";
      return std::nullopt;
    }
    options.autoplayUpgrades = *policy;
  }
  if (renderScaleOpt->count() > 0) {
    options.renderScale = ParseRenderScale(renderScale);
    if (!options.renderScale) {
      error = "--render-scale takes a number from 0.5 to 1, not \"" + renderScale + "\"";
      return std::nullopt;
    }
  }
  if (frameRateOpt->count() > 0) {
    int rate = 0;
    const auto [end, failure] =
        std::from_chars(frameRate.data(), frameRate.data() + frameRate.size(), rate);
    // A minus sign is read by from_chars but falls to the range test, and "59.94" stops at the
    // point, leaving characters over; both are refused.
    if (failure != std::errc() || end != frameRate.data() + frameRate.size() ||
        rate < kMinFrameRate || rate > kMaxFrameRate) {
      error = "--frame-rate takes a whole number of frames per second from " +
              std::to_string(kMinFrameRate) + " to " + std::to_string(kMaxFrameRate) + ", not \"" +
              frameRate + "\"";
      return std::nullopt;
    }
    options.frameRate = rate;
  }
  if (logLevelOpt->count() > 0) {
    const auto level = ParseLogLevel(logLevel);
    if (!level) {
      error = "--log-level takes debug, info, warning or error, not \"" + logLevel + "\"";
      return std::nullopt;
    }
    options.logLevel = *level;
  }
  if (secondsOpt->count() > 0) {
    options.seconds =
        ParseNumberFlag("--seconds", seconds, 0.0, true, "a number of seconds, 0 or more", error);
    // ParseNumberFlag has already written the error.
    if (!options.seconds) return std::nullopt;
  }
  if (statsOpt->count() > 0) {
    options.statsEvery = ParseNumberFlag("--stats-every", statsEvery, 0.0, false,
                                         "a number of seconds more than 0", error);
    if (!options.statsEvery) return std::nullopt;
  }
  // Kept apart from the seed itself, so that a seed typed with the default's value can still be
  // told from none given.
  options.seedGiven = seedOpt->count() > 0;
  options.record = record;
  if (seedOpt->count() > 0) {
    const std::optional<uint32_t> read = ParseSeed(seed);
    if (!read) {
      error = "--seed takes a whole number from 0 to 4294967295, not " + InQuotes(seed);
      return std::nullopt;
    }
    options.seed = *read;
  }
  // A path flag given empty is a mistake (an unset shell variable, say), never "the default":
  // an empty --save-dir would play on the player's own save.
  for (const char* flag : {"--save-dir", "--content", "--script", "--dump-state", "--screenshot",
                           "--report", "--save-log", "--record"}) {
    const CLI::Option* given = app.get_option(flag);
    if (given->count() > 0 && given->as<std::string>().empty()) {
      error = std::string(flag) + " takes a path, not an empty one";
      return std::nullopt;
    }
  }
  if (options.headless) {
    // In the order --help lists them, so that the warning reads the same however they were typed.
    for (const char* flag :
         {"--skip-title", "--screenshot", "--window", "--render-scale", "--frame-rate"}) {
      if (app.get_option(flag)->count() > 0) options.ignoredWithoutWindow.emplace_back(flag);
    }
  }
  options.saveLog = saveLog;
  // The two folders have defaults, so they are replaced only by a given path. The other paths are
  // copied as they are: a flag given empty was refused above, so empty here means the flag was
  // left out.
  if (!saveDir.empty()) options.saveDir = saveDir;
  if (!contentDir.empty()) options.contentDir = contentDir;
  options.script = script;
  options.dumpState = dump;
  options.screenshot = screenshot;
  options.report = report;
  return options;
}

}  // namespace pc
