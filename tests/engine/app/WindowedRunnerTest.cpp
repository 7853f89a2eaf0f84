#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/save/SaveStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string output;
};

// Runs the game binary with `environment` ("NAME=value ..." or "env -u NAME") before it.
RunResult RunGame(const std::string& environment, const std::string& args) {
  const std::string command = environment + " " + PEBBLECOVE_BINARY + " " + args + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
    result.output += buffer.data();
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

TEST(WindowedRunner, WithoutADisplayItSaysSoInOneLineAndTouchesNoSave) {
  pctest::TempDir dir;
  const RunResult r = RunGame("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                              "--seconds 1 --save-dir " + (dir.Path() / "save").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output,
            "pebblecove: cannot open a window: no display (run with --headless, or set DISPLAY)\n");
  EXPECT_FALSE(fs::exists(dir.Path() / "save"));
}

TEST(WindowedRunner, OffscreenRunWritesAScreenshotFrameStatsAndQuitsOrderly) {
  pctest::TempDir dir;
  const fs::path shot = dir.Path() / "shot.png";
  const RunResult r =
      RunGame("SDL_VIDEODRIVER=offscreen", "--skip-title --seconds 0.5 --frame-stats --save-dir " +
                                               (dir.Path() / "save").string() + " --screenshot " +
                                               shot.string());
  if (r.status == 2 && r.output.find("cannot") != std::string::npos) {
    GTEST_SKIP() << "no offscreen video device: " << r.output;
  }
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("frame time: median "), std::string::npos) << r.output;

  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr) << "the screenshot is a PNG";
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  // Sea, sand, grass and the player: a real picture has many colours, a blank one a few.
  std::set<uint32_t> colours;
  for (int i = 0; i < w * h; i += 97) {
    colours.insert(pixels[i * 4] << 16 | pixels[i * 4 + 1] << 8 | pixels[i * 4 + 2]);
  }
  stbi_image_free(pixels);
  EXPECT_GT(colours.size(), 20u);

  std::string error;
  auto save = pc::SaveStore::Open(dir.Path() / "save", &error);
  ASSERT_TRUE(save) << error;
  EXPECT_EQ(save->GetBool("IsFirstEnterGame"), true) << "the quit pass ran";
}

// The window takes the size asked for, in screen points, and the picture is that size; the
// scene drawn at half of it still makes a real picture.
TEST(WindowedRunner, WindowFlagSetsTheSizeOfTheWindowAndThePicture) {
  pctest::TempDir dir;
  const fs::path shot = dir.Path() / "shot.png";
  const RunResult r =
      RunGame("SDL_VIDEODRIVER=offscreen",
              "--skip-title --seconds 0.3 --window 360x640 --render-scale 0.5 --save-dir " +
                  (dir.Path() / "save").string() + " --screenshot " + shot.string());
  if (r.status == 2 && r.output.find("cannot") != std::string::npos) {
    GTEST_SKIP() << "no offscreen video device: " << r.output;
  }
  ASSERT_EQ(r.status, 0) << r.output;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  std::set<uint32_t> colours;
  for (int i = 0; i < w * h; i += 53) {
    colours.insert(pixels[i * 4] << 16 | pixels[i * 4 + 1] << 8 | pixels[i * 4 + 2]);
  }
  stbi_image_free(pixels);
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 640);
  EXPECT_GT(colours.size(), 20u);
}

// On a real display a window larger than the screen is refused in one line, before the save.
TEST(WindowedRunner, AWindowLargerThanTheScreenIsRefusedBeforeTheSave) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs a display";
  pctest::TempDir dir;
  const RunResult r = RunGame("env -u SDL_VIDEODRIVER",
                              "--seconds 0.1 --window 16000x16000 "
                              "--save-dir " +
                                  (dir.Path() / "save").string());
  if (r.output.find("no display") != std::string::npos) GTEST_SKIP() << r.output;
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_NE(r.output.find("--window takes WIDTHxHEIGHT up to the screen's "), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir.Path() / "save"));
}

// A headless run given the window's flags plays on and says once, in one line, that they are
// ignored; no picture is written. The least log level that still shows warnings shows it.
TEST(WindowedRunner, HeadlessRunsWarnOnceOfTheWindowOnlyFlags) {
  struct Case {
    std::string flags;
    std::string warning;  // the whole line; empty: no warning at all
  };
  const Case cases[] = {
      {"--window 100x100 --render-scale 0.5",
       "[warning] --window and --render-scale need a window; with --headless they are ignored"},
      {"--screenshot SHOT --frame-rate 30 --skip-title --log-level error", ""},
      {"--screenshot SHOT --skip-title --window 100x100 --render-scale 0.5 --frame-rate 30",
       "[warning] --skip-title, --screenshot, --window, --render-scale and --frame-rate need a "
       "window; with --headless they are ignored"},
  };
  for (const Case& c : cases) {
    pctest::TempDir dir;
    const fs::path shot = dir.Path() / "shot.png";
    std::string flags = c.flags;
    if (const size_t at = flags.find("SHOT"); at != std::string::npos) {
      flags.replace(at, 4, shot.string());
    }
    const RunResult r = RunGame(
        "", "--headless --seconds 0.1 --save-dir " + (dir.Path() / "save").string() + " " + flags);
    EXPECT_EQ(r.status, 0) << c.flags << ": " << r.output;
    std::vector<std::string> warnings;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("[warning]") != std::string::npos) warnings.push_back(line);
    }
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << c.flags << ": " << r.output;
    } else {
      EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.flags << ": " << r.output;
    }
    EXPECT_FALSE(fs::exists(shot)) << c.flags;
  }
}

// What the system tells a game it is about to lose: focus going, the move to the background,
// the end. Each is a checkpoint written then and there (the save log tells each commit), and
// the first island's two seconds take none of their own.
TEST(WindowedRunner, FocusLossBackgroundAndTerminationEachTakeACheckpoint) {
  pctest::TempDir dir;
  struct Run {
    const char* script;
    int checkpoints;
  };
  const Run runs[] = {
      {"", 0},
      {R"({"t":0.5,"app":"focus-lost"}
{"t":0.5,"app":"focus-gained"}
{"t":1.0,"app":"will-enter-background"}
{"t":1.5,"app":"terminating"}
)",
       3},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.script);
    const fs::path folder = dir.Path() / std::to_string(run.checkpoints);
    fs::create_directories(folder);
    { std::ofstream(folder / "play.script") << run.script; }
    const RunResult r = RunGame(
        "SDL_VIDEODRIVER=offscreen",
        "--seconds 2 --frame-stats --save-dir " + (folder / "save").string() + " --script " +
            (folder / "play.script").string() + " --save-log " + (folder / "save.log").string());
    if (r.status == 2 && r.output.find("cannot") != std::string::npos) {
      GTEST_SKIP() << "no offscreen video device: " << r.output;
    }
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("checkpoints: " + std::to_string(run.checkpoints) + ","),
              std::string::npos)
        << r.output;
    // Every save is told before its commit and after it: the checkpoints, then the quit.
    std::ifstream log(folder / "save.log");
    int pending = 0;
    int done = 0;
    for (std::string line; std::getline(log, line);) {
      pending += line.rfind("pending ", 0) == 0 ? 1 : 0;
      done += line == "done" ? 1 : 0;
    }
    EXPECT_EQ(pending, run.checkpoints + 1);
    EXPECT_EQ(done, run.checkpoints + 1);
  }
}

// The title waits for a person: a window without --skip-title opens on it (play stands still
// there, so such a run is checked in-process), every other way of running skips it and starts
// at once. Only a person at a window gets the pause button.
TEST(WindowedRunner, SkipTitleScriptsAndTheBuiltInPlayerStartAtOnce) {
  pctest::TempDir dir;
  struct Run {
    const char* name;
    const char* environment;
    const char* flags;
    bool pauseButton;
  };
  const Run runs[] = {
      {"skip-title", "SDL_VIDEODRIVER=offscreen", "--skip-title", true},
      {"script", "SDL_VIDEODRIVER=offscreen", "--script {script}", false},
      {"autoplay", "SDL_VIDEODRIVER=offscreen", "--autoplay", false},
      {"headless", "", "--headless", false},
  };
  const fs::path script = dir.Path() / "walk.script";
  { std::ofstream(script) << R"({"t":0.2,"joystick":[0,1]})" << "\n"; }
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    const fs::path folder = dir.Path() / run.name;
    fs::create_directories(folder);
    std::string flags = run.flags;
    if (const size_t at = flags.find("{script}"); at != std::string::npos) {
      flags.replace(at, 8, script.string());
    }
    const RunResult r =
        RunGame(run.environment, flags + " --seconds 1 --save-dir " + (folder / "save").string() +
                                     " --dump-state " + (folder / "state.json").string());
    if (r.status == 2 && r.output.find("cannot") != std::string::npos) {
      GTEST_SKIP() << "no offscreen video device: " << r.output;
    }
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(folder / "state.json");
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_GE(dump["time"].get<double>(), 1.0 - 1e-3) << "play ran from the start";
    nlohmann::json panels = nlohmann::json::array({"CharacterDataPanel"});
    if (run.pauseButton) panels.push_back("PauseButtonPanel");
    EXPECT_EQ(dump["openPanels"], panels);
    EXPECT_EQ(dump["save"]["IsFirstEnterGame"]["value"], true) << "the journey began";
  }
}

}  // namespace
