#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

std::vector<std::string> g_calls;

struct Latecomer : pc::EngineSystem {
  void OnInput(pc::World&) override { g_calls.push_back("latecomer.input"); }
  void OnTweens(pc::World&, float) override { g_calls.push_back("latecomer.tweens"); }
};

// Installs another system the first time it runs, as the lazy Of() accessors do.
struct Installer : pc::EngineSystem {
  void OnInput(pc::World& world) override {
    g_calls.push_back("installer.input");
    if (world.GetSystem<Latecomer>() == nullptr) {
      // Enough systems that the list must grow while it is being walked.
      for (int i = 0; i < 8; ++i) world.AddSystem<pc::EngineSystem>();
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

}  // namespace
