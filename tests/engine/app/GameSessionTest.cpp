// A window's session shows its first frame before the content that frame can do without is
// checked (GameHooks::contentCheckedAfterFirstFrame). The save may not pay for that: until the
// rest is read and sound nothing lands, and a broken file found then ends the run as a start
// refused for it does, with the save as it was before the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;

enum class End { Frames, Checkpoint, Quit };

struct Case {
  const char* name;
  bool headless;
  bool broken;  // one of the islands left for later is not JSON
  End end;      // what comes after the first frame
};

class GameSessionLaterCheckTest : public testing::TestWithParam<Case> {
 protected:
  GameSessionLaterCheckTest() {
    fs::create_directories(dir_.Path() / "content/Scenes");
    fs::create_directories(dir_.Path() / "content/Resources/Levels");
    std::ofstream(dir_.Path() / "content/Scenes/0-Boot.json") << R"({"name": "Boot", "roots": []})";
    std::ofstream(dir_.Path() / "content/Resources/Levels/First.json") << R"({"name": "First"})";
    island_ = dir_.Path() / "content/Resources/Levels/Second.json";
    std::ofstream(island_) << (GetParam().broken ? R"({"name": )" : R"({"name": "Second"})");
  }

  std::unique_ptr<pc::SaveStore> OpenSave() {
    std::string error;
    auto save = pc::SaveStore::Open(dir_.Path() / "save", &error);
    EXPECT_TRUE(save) << error;
    return save;
  }

  pctest::TempDir dir_;
  fs::path island_;
};

TEST_P(GameSessionLaterCheckTest, NothingLandsBeforeTheRestIsCheckedAndABrokenFileEndsTheRun) {
  const Case& c = GetParam();
  OpenSave()->SetInt("coins", 7);
  pc::Options options;
  options.headless = c.headless;
  options.contentDir = dir_.Path() / "content";
  options.saveDir = dir_.Path() / "save";
  int gameChecks = 0;
  pc::GameHooks hooks;
  hooks.checkContent = [&](pc::ContentLibrary&) {
    ++gameChecks;
    return Lines{};
  };
  hooks.contentCheckedAfterFirstFrame = {"Levels/"};
  const std::string fault = island_.string() + ": not valid JSON";

  pc::LogCapture log;
  std::string error;
  std::unique_ptr<pc::GameSession> session = pc::GameSession::Create(options, hooks, error);
  if (c.headless) {
    // Without a window there is no first frame to hurry: refused before the save is opened.
    ASSERT_EQ(session == nullptr, c.broken) << error;
    if (c.broken) {
      EXPECT_EQ(error, fault);
      EXPECT_EQ(OpenSave()->Entries().size(), 1u);
      return;
    }
    EXPECT_FALSE(session->ContentCheckPending());
    EXPECT_EQ(gameChecks, 1);
  } else {
    ASSERT_TRUE(session) << error;
    EXPECT_TRUE(session->ContentCheckPending());
    EXPECT_EQ(gameChecks, 0);
  }
  ASSERT_TRUE(session->Boot());
  // Written by the start and its first frame: held until a checkpoint or the quit.
  session->Save()->SetInt("coins", 8);
  session->Save()->SetInt("trips", 1);
  session->Frame(kFrame);
  EXPECT_EQ(session->ContentCheckPending(), !c.headless);

  bool saved = false;
  switch (c.end) {
    case End::Frames:
      for (int i = 0; i < 4; ++i) session->Frame(kFrame);
      break;
    case End::Checkpoint:
      saved = session->Checkpoint();
      break;
    case End::Quit:
      saved = session->Quit();
      break;
  }
  EXPECT_FALSE(session->ContentCheckPending());
  EXPECT_EQ(gameChecks, c.broken ? 0 : 1);
  EXPECT_EQ(session->ContentProblem(), c.broken ? fault : "");
  if (c.broken) {
    if (c.end != End::Frames) {
      EXPECT_FALSE(saved);
    }
    // The run stands still where the fault was found.
    const int64_t frames = session->GetWorld().FrameCount();
    session->Frame(kFrame);
    EXPECT_EQ(session->GetWorld().FrameCount(), frames);
    EXPECT_FALSE(session->Quit());
  } else if (c.end == End::Frames) {
    EXPECT_EQ(session->GetWorld().FrameCount(), 5);
  } else {
    EXPECT_TRUE(saved);
  }
  session.reset();

  // Warned once, when the file was read.
  int errors = 0;
  for (const pc::LogLine& line : log.Lines()) errors += line.level == pc::LogLevel::Error ? 1 : 0;
  EXPECT_EQ(errors, c.broken ? 1 : 0);
  const std::unique_ptr<pc::SaveStore> save = OpenSave();
  EXPECT_EQ(save->GetInt("coins").value_or(0), c.broken ? 7 : 8);
  EXPECT_EQ(save->HasKey("trips"), !c.broken);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, GameSessionLaterCheckTest,
    testing::Values(Case{"WindowSoundAfterFrames", false, false, End::Frames},
                    Case{"WindowSoundCheckpointBeforeTheSecondFrame", false, false,
                         End::Checkpoint},
                    Case{"WindowSoundQuitAfterTheFirstFrame", false, false, End::Quit},
                    Case{"WindowBrokenFoundByTheFrames", false, true, End::Frames},
                    Case{"WindowBrokenFoundByACheckpoint", false, true, End::Checkpoint},
                    Case{"WindowBrokenFoundByTheQuit", false, true, End::Quit},
                    Case{"HeadlessSound", true, false, End::Quit},
                    Case{"HeadlessBrokenRefusedAtTheStart", true, true, End::Quit}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
