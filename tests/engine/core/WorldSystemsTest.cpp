/*
 * Drives a World frame by frame through small recording systems and components, then checks which
 * hooks ran. One test installs a system from inside a running phase, one compares paused with
 * resumed frames, and one follows pause requests to a handler. Each test builds its own World, but
 * the call log is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

// Outlives each test, so a test that reads it must clear it first. One list for both systems keeps
// their relative order visible.
std::vector<std::string> g_calls;

struct Latecomer : pc::EngineSystem {
  void OnInput(pc::World&) override { g_calls.push_back("latecomer.input"); }
  void OnTweens(pc::World&, float) override { g_calls.push_back("latecomer.tweens"); }
};

// Installs another system the first time it runs, as the lazy Of() accessors do.
struct Installer : pc::EngineSystem {
  void OnInput(pc::World& world) override {
    g_calls.push_back("installer.input");
    // Without this guard every further frame would add another nine systems.
    if (world.GetSystem<Latecomer>() == nullptr) {
      // Enough systems that the list must grow while it is being walked.
      for (int i = 0; i < 8; ++i) world.AddSystem<pc::EngineSystem>();
      // Added behind the eight plain systems, so its input hook runs this frame only if the walk
      // reaches the list's new end.
      world.AddSystem<Latecomer>();
    }
  }
};

TEST(WorldSystems, ASystemInstalledDuringAPhaseJoinsFromThatPassOn) {
  g_calls.clear();
  pc::World world;
  world.AddSystem<Installer>();
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"installer.input", "latecomer.input", "latecomer.tweens"}));
}

// Counts the phases a frame runs.
struct PhaseCounter : pc::EngineSystem {
  int input = 0, tweens = 0, animation = 0, draw = 0;
  void OnInput(pc::World&) override { ++input; }
  void OnTweens(pc::World&, float) override { ++tweens; }
  void OnAnimation(pc::World&, float) override { ++animation; }
  void OnDraw(pc::World&) override { ++draw; }
};

struct Ticker : pc::Component {
  int frames = 0, steps = 0, lates = 0, starts = 0;
  // OnStarted has no flag in this mask, yet the pause test expects it to be called.
  Ticker() { UseHooks(pc::kFrameHook | pc::kPhysicsStepHook | pc::kLateFrameHook); }
  void OnStarted() override { ++starts; }
  void OnFrame() override { ++frames; }
  void OnPhysicsStep() override { ++steps; }
  void OnLateFrame() override { ++lates; }
};

TEST(WorldSystems, PausedPlayRoutesInputAndDrawsWhileGameTimeStandsStill) {
  pc::World world;
  auto& phases = world.AddSystem<PhaseCounter>();
  auto& ticker = world.CreateObject("Ticker").AddComponent<Ticker>();
  int fired = 0;
  world.StartRoutine(ticker, 0.05f, [&] { ++fired; });
  world.SetPlayPaused(true);
  EXPECT_TRUE(world.PlayHushed());
  for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_DOUBLE_EQ(world.Time(), 0.0);
  EXPECT_EQ(world.FrameCount(), 30);
  EXPECT_EQ(phases.input, 30);
  EXPECT_EQ(phases.draw, 30);
  // Neither count can go below zero, so a zero sum proves both are zero.
  EXPECT_EQ(phases.tweens + phases.animation, 0);
  // A component that became live still starts; nothing of play runs.
  EXPECT_EQ(ticker.starts, 1);
  EXPECT_EQ(ticker.frames + ticker.steps + ticker.lates, 0);
  EXPECT_EQ(fired, 0);

  world.SetPlayPaused(false);
  EXPECT_FALSE(world.PlayHushed());
  for (int i = 0; i < 6; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_NEAR(world.Time(), 0.1, 1e-6);
  EXPECT_EQ(ticker.frames, 6);
  EXPECT_EQ(ticker.lates, 6);
  // Six frames make 0.1 s of game time, which holds five physics steps of 0.02 s, so steps trail
  // frames by one.
  EXPECT_EQ(ticker.steps, 5);
  EXPECT_EQ(phases.tweens, 6);
  // The 0.05 s wait did not run down during the thirty paused frames; it ends within the six
  // resumed ones.
  EXPECT_EQ(fired, 1);

  // Paused quietly (a title with its music): play stands still, the sound is not held.
  world.SetPlayPaused(true, /*hushed=*/false);
  EXPECT_TRUE(world.PlayPaused());
  EXPECT_FALSE(world.PlayHushed());
}

TEST(WorldSystems, APauseAskIsAnsweredOnlyWhenTheGameListens) {
  pc::World world;
  EXPECT_FALSE(world.AskPause(pc::PauseAsk::Key));
  std::vector<pc::PauseAsk> heard;
  world.SetPauseHandler([&](pc::PauseAsk ask) { heard.push_back(ask); });
  EXPECT_TRUE(world.AskPause(pc::PauseAsk::FocusLost));
  EXPECT_TRUE(world.AskPause(pc::PauseAsk::Background));
  EXPECT_EQ(heard, (std::vector<pc::PauseAsk>{pc::PauseAsk::FocusLost, pc::PauseAsk::Background}));
  // An empty handler counts as none, so the next ask returns false again.
  world.SetPauseHandler({});
  EXPECT_FALSE(world.AskPause(pc::PauseAsk::Key));
}

}  // namespace
