/*
 * Checks which island is built when a game starts, moves on or restarts, through full runs of the
 * game. A test may first write an index into the save; StartGame then builds an island under
 * "Levels", and the tests read the result from the manager and from the scene. A replaced island
 * leaves only when the frame ends, so after a change of island a frame must run before a single
 * child can be counted. QuitGame stores the index for the next run.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/LevelsMgr.h"
#include "support/GameFixture.h"

namespace {

using Mgr::LevelsMgr;

class LevelsMgrTest : public pctest::GameFixture {
 protected:
  LevelsMgr& Levels() { return *LevelsMgr::Instance(); }
  pc::SceneObject& LevelsParent() { return *World().Find("Levels"); }
  // Call this before StartGame, so that the run finds the index in the save.
  void SaveIndex(int index) { OpenSave()->SetInt("CurrentLevelIndex", index); }
};

TEST_F(LevelsMgrTest, FirstRunBuildsStartLevelUnderLevelsAndShowsTheArrow) {
  StartGame();
  ASSERT_NE(LevelsMgr::Instance(), nullptr);
  EXPECT_EQ(Levels().currentLevelIndex, 0);
  ASSERT_EQ(LevelsParent().Children().size(), 1u);
  EXPECT_EQ(LevelsParent().Children()[0]->Name(), "Level0");
  EXPECT_TRUE(World().FindByPath("Player/ArrowParent")->ActiveSelf());
}

// Off the first island the arrow has no way of goals; it is switched on all the same and
// guides freely.
TEST_F(LevelsMgrTest, SavedIndexIsRestoredAndTheArrowGuidesFreelyThere) {
  SaveIndex(2);
  StartGame();
  EXPECT_EQ(Levels().currentLevelIndex, 2);
  EXPECT_EQ(Levels().currentLevelGo->Name(), "Level2");
  pc::SceneObject* parent = World().FindByPath("Player/ArrowParent");
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->ActiveSelf());
  auto* arrow = parent->GetComponent<Pebblecove::GameLogic::Arrow>();
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->GuidesFreely());
  EXPECT_TRUE(arrow->target.empty());
}

TEST_F(LevelsMgrTest, SavedIndexOutsideTheListFallsBackToStartLevelWithAWarning) {
  SaveIndex(7);
  pc::LogCapture log;
  StartGame();
  EXPECT_EQ(Levels().currentLevelIndex, 0);
  EXPECT_EQ(Levels().currentLevelGo->Name(), "Level0");
  EXPECT_TRUE(
      log.Contains("Saved island index 7 is not one of the 5 islands; starting island 0 instead"));
}

TEST_F(LevelsMgrTest, AdvancingFromTheLastIslandWrapsToTheSecond) {
  SaveIndex(4);
  StartGame();
  // From index 4, the last of five, the next is 1 and not 0: the start island is left out of the
  // round.
  Levels().StartNextLevel();
  session_->Frame(kFrame);
  EXPECT_EQ(Levels().currentLevelIndex, 1);
  ASSERT_EQ(LevelsParent().Children().size(), 1u);
  EXPECT_EQ(LevelsParent().Children()[0]->Name(), "Level1");
}

TEST_F(LevelsMgrTest, WithASingleTemplateAdvancingRebuildsTheFirst) {
  StartGame();
  // With one entry left there is no index 1 to go to, so the next index is 0 again. No frame runs,
  // so only the manager's own current island is looked at.
  Levels().levelsGo.resize(1);
  Levels().StartNextLevel();
  EXPECT_EQ(Levels().currentLevelIndex, 0);
  EXPECT_EQ(Levels().currentLevelGo->Name(), "Level0");
}

TEST_F(LevelsMgrTest, RestartDestroysTheOldIslandAtTheEndOfTheFrameAndBuildsTheSameIndex) {
  SaveIndex(1);
  StartGame();
  // A Ref turns false once its object is destroyed, which lets the test watch the old island
  // across the frame.
  pc::Ref<pc::SceneObject> old = Levels().currentLevelGo;
  Levels().RestartLevel();
  EXPECT_TRUE(old);  // still there until the frame ends
  EXPECT_EQ(LevelsParent().Children().size(), 2u);
  session_->Frame(kFrame);
  EXPECT_FALSE(old);
  ASSERT_EQ(LevelsParent().Children().size(), 1u);
  EXPECT_EQ(LevelsParent().Children()[0]->Name(), "Level1");
  EXPECT_EQ(Levels().currentLevelIndex, 1);
}

TEST_F(LevelsMgrTest, QuitAfterAdvancingStoresTheIndexAndTheNextRunResumesThere) {
  StartGame();
  Levels().StartNextLevel();
  session_->Frame(kFrame);
  QuitGame();
  auto save = OpenSave();
  EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 1);
  EXPECT_EQ(save->GetBool("IsFirstEnterGame"), true);
  // Lets go of the test's own save before the second run starts.
  save.reset();
  StartGame();
  EXPECT_EQ(Levels().currentLevelGo->Name(), "Level1");
}

TEST_F(LevelsMgrTest, FinishedLevelShowsItsWinEffect) {
  StartGame();
  auto* level = Levels().GetLevel();
  ASSERT_NE(level, nullptr);
  pc::SceneObject* effect = World().FindByPath("Levels/Level0/WinEffect");
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->ActiveSelf());
  level->OnFinishedLevel();
  EXPECT_TRUE(effect->ActiveSelf());
}

}  // namespace
