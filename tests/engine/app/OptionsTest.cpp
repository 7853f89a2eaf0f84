/*
 * Feeds command lines to the option parser and compares the parsed values or the exact text it
 * answers with. Parse builds the argument array from strings and returns a Parsed: options is
 * filled on success, and otherwise error holds the text to show. Help also comes back without
 * options, so exitNow is what separates it from a mistake. The later tests cover the warning about
 * flags that a headless run ignores and the default save folder. That folder depends on
 * environment variables, which belong to the whole process, so a fixture saves and restores them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Options.h"

namespace {

namespace fs = std::filesystem;

struct Parsed {
  std::optional<pc::Options> options;
  std::string error;
  bool exitNow = false;
};

// Parses the flags as the game's command line would hand them over, after the program's name.
Parsed Parse(std::vector<std::string> args) {
  // The name goes in before the pointers are taken, because inserting afterwards could move the
  // strings and leave argv dangling.
  args.insert(args.begin(), "pebblecove");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  Parsed parsed;
  // "/content" stands in as the default content folder, and the help test expects to see it as the
  // default of --content.
  parsed.options = pc::ParseOptions(static_cast<int>(argv.size()), argv.data(), "/content",
                                    parsed.error, parsed.exitNow);
  return parsed;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

struct BadCase {
  std::vector<std::string> args;
  std::string error;  // the whole line
};

// Every numeric flag refuses what is not a finite number within its range, and says the range
// in plain numbers (never the largest double in its 309 digits).
TEST(Options, NumericFlagsRefuseWhatIsNotAFiniteNumberInRange) {
  const std::string seconds = "--seconds takes a number of seconds, 0 or more, not ";
  // Two wordings for one flag: "nan" and "inf" do parse as floating-point values, so the message
  // asks for a finite one. "1e400" is beyond the largest double, about 1.8e308, and gets the plain
  // wording, as "abc" and "-1" do.
  const std::string finiteSeconds = "--seconds takes a finite number of seconds, 0 or more, not ";
  const std::string every = "--stats-every takes a number of seconds more than 0, not ";
  // 4294967295 is 2^32 - 1, the largest 32-bit seed, so 4294967296 is the first value too large.
  // Exponents are refused here: "1e3" is an error for --seed but means 1000 for --seconds.
  const std::string seed = "--seed takes a whole number from 0 to 4294967295, not ";
  const std::string scale = "--render-scale takes a number from 0.5 to 1, not ";
  // Unlike the texts above, this one stops before ", not ", so its rows add that part themselves.
  const std::string rate = "--frame-rate takes a whole number of frames per second from 24 to 480";
  const BadCase cases[] = {
      {{"--seconds", "nan"}, finiteSeconds + "\"nan\""},
      {{"--seconds", "inf"}, finiteSeconds + "\"inf\""},
      {{"--seconds=-inf"}, finiteSeconds + "\"-inf\""},
      {{"--seconds", "NaN"}, finiteSeconds + "\"NaN\""},
      {{"--seconds", "1e400"}, seconds + "\"1e400\""},
      {{"--seconds", "-1"}, seconds + "\"-1\""},
      {{"--seconds", "-0.001"}, seconds + "\"-0.001\""},
      {{"--seconds", "abc"}, seconds + "\"abc\""},
      {{"--seconds", "5s"}, seconds + "\"5s\""},
      {{"--seconds", ""}, seconds + "\"\""},
      {{"--stats-every", "0"}, every + "\"0\""},
      {{"--stats-every", "-5"}, every + "\"-5\""},
      {{"--stats-every", "nan"},
       "--stats-every takes a finite number of seconds more than 0, "
       "not \"nan\""},
      {{"--stats-every", "inf"},
       "--stats-every takes a finite number of seconds more than 0, "
       "not \"inf\""},
      {{"--seed", "-1"}, seed + "\"-1\""},
      {{"--seed", "4294967296"}, seed + "\"4294967296\""},
      {{"--seed", "99999999999"}, seed + "\"99999999999\""},
      {{"--seed", "1.5"}, seed + "\"1.5\""},
      {{"--seed", "nan"}, seed + "\"nan\""},
      {{"--seed", "1e3"}, seed + "\"1e3\""},
      {{"--render-scale", "nan"}, scale + "\"nan\""},
      {{"--render-scale", "inf"}, scale + "\"inf\""},
      {{"--render-scale", "1e400"}, scale + "\"1e400\""},
      {{"--frame-rate", "nan"}, rate + ", not \"nan\""},
      {{"--frame-rate", "1e400"}, rate + ", not \"1e400\""},
      {{"--window", "nanxnan"},
       "--window takes WIDTHxHEIGHT in screen points, each from 1 to 16384 (such as 540x960), "
       "not \"nanxnan\""},
  };
  for (const BadCase& c : cases) {
    const Parsed parsed = Parse(c.args);
    EXPECT_FALSE(parsed.options) << Joined(c.args);
    // A mistake must leave exitNow false, or a caller could take it for a request for help.
    EXPECT_FALSE(parsed.exitNow) << Joined(c.args);
    EXPECT_EQ(parsed.error, c.error) << Joined(c.args);
  }
}

TEST(Options, NumericFlagsTakeFiniteNumbersInRange) {
  struct Good {
    std::vector<std::string> args;
    // -1 stands for "not given". Neither flag accepts a negative number, so it can't be mistaken
    // for a parsed value, and each row also checks that the flags it leaves out stay unset.
    double seconds = -1.0;
    double statsEvery = -1.0;
    uint32_t seed = 1;
  };
  // Fields are filled by position, so a seed row repeats both -1 values to reach the third number.
  // "1e300" shows that a huge but finite run time is accepted, and "007" that leading zeros are,
  // giving 7.
  const Good cases[] = {
      {{"--seconds", "0"}, 0.0},
      {{"--seconds", "2.5"}, 2.5},
      {{"--seconds", "1e3"}, 1000.0},
      {{"--seconds", "1e300"}, 1e300},
      {{"--stats-every", "0.5"}, -1.0, 0.5},
      {{"--stats-every", "1e-3"}, -1.0, 1e-3},
      {{"--seed", "0"}, -1.0, -1.0, 0u},
      {{"--seed", "4294967295"}, -1.0, -1.0, 4294967295u},
      {{"--seed", "007"}, -1.0, -1.0, 7u},
  };
  for (const Good& c : cases) {
    const Parsed parsed = Parse(c.args);
    ASSERT_TRUE(parsed.options) << Joined(c.args) << ": " << parsed.error;
    EXPECT_EQ(parsed.options->seconds.value_or(-1.0), c.seconds) << Joined(c.args);
    EXPECT_EQ(parsed.options->statsEvery.value_or(-1.0), c.statsEvery) << Joined(c.args);
    EXPECT_EQ(parsed.options->seed, c.seed) << Joined(c.args);
  }
}

// An empty path (an unset shell variable) is a mistake, never "the default": an empty
// --save-dir once played on the player's own save.
TEST(Options, PathFlagsGivenEmptyAreRefused) {
  for (const std::string flag : {"--save-dir", "--content", "--script", "--dump-state",
                                 "--screenshot", "--report", "--save-log"}) {
    const Parsed parsed = Parse({flag, ""});
    EXPECT_FALSE(parsed.options) << flag;
    EXPECT_EQ(parsed.error, flag + " takes a path, not an empty one");
  }
  // Relative paths are kept as typed and not made absolute, so they compare equal to the plain
  // names.
  const Parsed given = Parse({"--save-dir", "saves", "--content", "here"});
  ASSERT_TRUE(given.options) << given.error;
  EXPECT_EQ(given.options->saveDir, fs::path("saves"));
  EXPECT_EQ(given.options->contentDir, fs::path("here"));
}

// "--" ends the flags; the game takes nothing after them.
TEST(Options, DoubleDashEndsTheFlags) {
  // A closing "--" with nothing after it is accepted, and the flags before it keep their effect.
  const Parsed ended = Parse({"--headless", "--seconds", "3", "--"});
  ASSERT_TRUE(ended.options) << ended.error;
  EXPECT_TRUE(ended.options->headless);
  EXPECT_EQ(ended.options->seconds, 3.0);
  // After "--" the text --seconds is a surplus argument and no longer a flag, so the whole line is
  // refused. Only its mention in the error is checked, which leaves the wording free.
  const Parsed extra = Parse({"--headless", "--", "--seconds", "3"});
  EXPECT_FALSE(extra.options);
  EXPECT_NE(extra.error.find("--seconds"), std::string::npos) << extra.error;
}

// The window-only flags do nothing in a headless run; the game says so in one line naming all
// of them (in the order --help lists them), and takes their values as it would with a window.
TEST(Options, WindowOnlyFlagsWithHeadlessMakeOneWarning) {
  struct Case {
    std::vector<std::string> args;
    std::string warning;  // empty: none
  };
  // The third row gives the flags in another order than the warning lists them, with --headless
  // last, so neither may depend on the order typed. One flag takes "needs" and "it is", several
  // take "need" and "they are". The last two rows expect no warning: one has no --headless, the
  // other has no flag that needs a window.
  const Case cases[] = {
      {{"--headless", "--window", "100x100", "--render-scale", "0.5"},
       "--window and --render-scale need a window; with --headless they are ignored"},
      {{"--headless", "--screenshot", "shot.png"},
       "--screenshot needs a window; with --headless it is ignored"},
      {{"--frame-rate", "30", "--render-scale", "0.5", "--window", "100x100", "--screenshot",
        "shot.png", "--skip-title", "--headless"},
       "--skip-title, --screenshot, --window, --render-scale and --frame-rate need a window; "
       "with --headless they are ignored"},
      {{"--headless", "--skip-title", "--"},
       "--skip-title needs a window; with --headless it is ignored"},
      {{"--window", "100x100", "--render-scale", "0.5", "--skip-title"}, ""},
      {{"--headless", "--seconds", "1", "--autoplay"}, ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.args);
    ASSERT_TRUE(parsed.options) << Joined(c.args) << ": " << parsed.error;
    // The warning is built from the parsed options alone, so they must still show which window
    // flags were given.
    EXPECT_EQ(pc::HeadlessIgnoredWarning(*parsed.options), c.warning) << Joined(c.args);
  }
  // Ignored, still read: a value out of range is refused as it is with a window.
  const Parsed bad = Parse({"--headless", "--render-scale", "2"});
  EXPECT_FALSE(bad.options);
  EXPECT_EQ(bad.error, "--render-scale takes a number from 0.5 to 1, not \"2\"");
  const Parsed taken = Parse({"--headless", "--window", "100x200"});
  ASSERT_TRUE(taken.options) << taken.error;
  EXPECT_EQ(taken.options->windowWidth, 100);
  EXPECT_EQ(taken.options->windowHeight, 200);
}

TEST(Options, HelpNamesEachValueAndItsDefault) {
  const Parsed help = Parse({"--help"});
  // Help also returns no options and puts its text in error, so exitNow has to be checked before
  // that text is treated as a failure.
  EXPECT_FALSE(help.options);
  EXPECT_TRUE(help.exitNow);
  // "=" introduces a default, as in --seed N=1. Where a fragment ends in a space, as in "--seconds
  // S ", it also proves that no default is shown, because "=" directly after the value's name
  // would break the match.
  for (const std::string shown :
       {"--seconds S ", "--save-dir DIR=", "--content DIR=/content", "--seed N=1", "--script FILE",
        "--autoplay-upgrades POLICY=when-it-pays", "--dump-state FILE", "--screenshot FILE",
        "--report DIR", "--save-log FILE", "--stats-every S ", "--window WxH=540x960",
        "--render-scale S ", "--frame-rate FPS", "--log-level LEVEL=warning"}) {
    EXPECT_NE(help.error.find(shown), std::string::npos) << shown << " in:\n" << help.error;
  }
}

// Puts the variables back as the test found them.
class DefaultSaveDirTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied at once, since a later setenv may invalidate the pointer getenv
      // returned. An unset variable is stored as nullopt to keep it apart from one set to an empty
      // string.
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // A fixed home makes the fallback path predictable. XDG_DATA_HOME is left alone here because
    // each row of the test sets or removes it.
    setenv("HOME", "/home/wren", 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        // A variable that was unset is removed again; setting it to an empty string would leave
        // later tests with a different environment.
        unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The base directory rules: an absolute XDG_DATA_HOME is the data folder; one that is relative
// or empty is ignored for ~/.local/share.
TEST_F(DefaultSaveDirTest, TakesAnAbsoluteDataHomeAndIgnoresARelativeOne) {
  struct Case {
    std::optional<std::string> dataHome;
    fs::path expected;
  };
  // "~/share" counts as relative: expanding the tilde is the shell's work, and here the text
  // reaches the program unexpanded. The empty and unset rows must agree on the fallback, so both
  // are listed.
  const Case cases[] = {
      {"/data/wren", "/data/wren/pebblecove"},
      {"relative/share", "/home/wren/.local/share/pebblecove"},
      {".", "/home/wren/.local/share/pebblecove"},
      {"~/share", "/home/wren/.local/share/pebblecove"},
      {"", "/home/wren/.local/share/pebblecove"},
      {std::nullopt, "/home/wren/.local/share/pebblecove"},
  };
  for (const Case& c : cases) {
    if (c.dataHome) {
      setenv("XDG_DATA_HOME", c.dataHome->c_str(), 1);
    } else {
      // The environment outlives each pass of the loop, so the last row has to remove the variable
      // explicitly or it would test the previous row's empty value again.
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(pc::DefaultSaveDir(), c.expected) << c.dataHome.value_or("(unset)");
  }
}

}  // namespace
