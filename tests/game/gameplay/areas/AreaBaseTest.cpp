/*
 * Checks the area base on its own: it keeps the first character that enters, starts locked with a
 * zero amount, unlocks on request, and is reached by the world's quit pass.
 */
#include <gtest/gtest.h>

#include "game/gameplay/areas/AreaBase.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "support/AreaWorld.h"

namespace {

using Pebblecove::GameLogic::AreaBase;
using Pebblecove::GameLogic::CharacterCtr;

// Counts the saves the quit pass asks for.
class CountingArea : public AreaBase {
 public:
  int quits = 0;
  void OnQuit() override { ++quits; }
};

class AreaBaseTest : public pctest::AreaWorldTest {};

TEST_F(AreaBaseTest, FirstCharacterInIsKeptForGood) {
  MakeWorld();
  MakeCharacter();
  auto& other = world_->CreateObject("Other").AddComponent<CharacterCtr>();
  auto& area = world_->CreateObject("Area").AddComponent<CountingArea>();
  Frames(1);
  EXPECT_FALSE(area.characterCtr);
  area.OnEnterArea(character_);
  area.OnEnterArea(&other);
  area.OnExitArea();
  // Entering again after an exit shows that leaving does not free the place for another character.
  area.OnEnterArea(&other);
  EXPECT_EQ(area.characterCtr.Get(), character_);
}

TEST_F(AreaBaseTest, StartsLockedAndTheQuitPassReachesTheDerivedSave) {
  MakeWorld();
  auto& area = world_->CreateObject("Area").AddComponent<CountingArea>();
  Frames(1);
  EXPECT_EQ(area.areaLockState, AreaLockState::Locked);
  EXPECT_EQ(area.resAmount, 0);
  area.UnlockedArea();
  EXPECT_EQ(area.areaLockState, AreaLockState::UnLock);
  // The test never calls OnQuit itself, so a count of 1 means the pass reached the override
  // exactly once.
  world_->RunQuitPass();
  EXPECT_EQ(area.quits, 1);
}

}  // namespace
