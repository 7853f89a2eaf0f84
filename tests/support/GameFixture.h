#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/app/GameSession.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "game/GameComponents.h"
#include "support/TempDir.h"

namespace pctest {

// The real game on the real content, headless, with a save folder of its own.
class GameFixture : public testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  pc::Options MakeOptions() const {
    pc::Options options;
    options.headless = true;
    options.contentDir = PEBBLECOVE_CONTENT_DIR;
    options.saveDir = saveDir_.Path();
    options.autoplay = autoplay_;
    options.autoplayUpgrades = autoplayUpgrades_;
    options.checkInvariants = checkInvariants_;
    return options;
  }

  // Starts a run; `boot` loads the boot scene and runs one frame (the game scene loads at its
  // end, and starts on the next).
  void StartGame(bool boot = true) {
    session_.reset();
    std::string error;
    session_ = pc::GameSession::Create(MakeOptions(), Pebblecove::MakeGameHooks(), error);
    ASSERT_TRUE(session_) << error;
    if (boot) {
      ASSERT_TRUE(session_->Boot());
      session_->Frame(kFrame);
      session_->Frame(kFrame);
    }
  }

  // Orderly quit and end of the run; the save folder stays for the next StartGame.
  void QuitGame() {
    if (!session_) return;
    session_->Quit();
    session_.reset();
  }

  // A save that has seen a run already: the first island's guide then skips its opening camera
  // flight to the first goal, and play starts at once.
  void AsReturningPlayer() { OpenSave()->SetBool("IsFirstEnterGame", true); }

  // Writes keys straight into the save file between runs.
  std::unique_ptr<pc::SaveStore> OpenSave() {
    std::string error;
    return pc::SaveStore::Open(saveDir_.Path(), &error);
  }

  pc::World& World() { return session_->GetWorld(); }

  // One frame of the running session, and frames for a while or until something holds.
  void Frame() { session_->Frame(kFrame); }
  // A run whose rules broke runs no more frames: the loops end there.
  bool Stopped() const { return !session_->BrokenInvariant().empty(); }
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until && !Stopped()) Frame();
  }
  // False when `done` did not hold within `limit` seconds.
  bool RunUntil(const std::function<bool()>& done, double limit) {
    const double until = World().Time() + limit;
    while (!done()) {
      if (World().Time() > until || Stopped()) return false;
      Frame();
    }
    return true;
  }

  void TearDown() override { session_.reset(); }

  TempDir saveDir_;
  bool autoplay_ = false;  // the built-in player steers
  pc::AutoplayUpgrades autoplayUpgrades_ = pc::AutoplayUpgrades::WhenItPays;
  bool checkInvariants_ = false;  // the game's rules are checked after every frame
  std::unique_ptr<pc::GameSession> session_;
};

}  // namespace pctest
