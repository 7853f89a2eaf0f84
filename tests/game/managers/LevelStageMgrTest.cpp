// The stages of an island: collected from the direct children of its root at every build,
// finished one after another with the island finished after the last, and the last stage
// kind that shows the win effect and opens the win panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gameplay/levels/LevelStageBase.h"
#include "game/managers/LevelStageMgr.h"
#include "support/PanelWorld.h"

namespace {

using Mgr::LevelStageMgr;
using Pebblecove::GameLogic::Level::LevelStageBase;

// Global because the stages are created from JSON through the registry, which leaves the test no
// chance to hand them a list of its own.
std::vector<std::string> gEvents;

// Writes "<object> start" and "<object> finish" into gEvents.
class ProbeStage : public LevelStageBase {
 public:
  void OnStartStage() override { gEvents.push_back(Object().Name() + " start"); }
  void OnFinishedStage() override { gEvents.push_back(Object().Name() + " finish"); }
};

// `type` must be a registered component name; `children` lets a stage be nested below another one.
nlohmann::json Stage(const std::string& name, const char* type = "ProbeStage",
                     nlohmann::json children = nlohmann::json::array()) {
  return {{"name", name}, {"components", {{{"type", type}}}}, {"children", children}};
}
nlohmann::json Plain(const std::string& name) { return {{"name", name}}; }

class LevelStageMgrTest : public pctest::PanelWorldTest {
 protected:
  LevelStageMgrTest() { registry_.Register<ProbeStage>("ProbeStage"); }

  void BuildIslands(const std::vector<nlohmann::json>& islands) {
    // Cleared before the world is built, so an event caused by the build itself would still be
    // seen.
    gEvents.clear();
    MakeWorld();
    MakeCanvases();
    MakeIslands(islands);
    Frames(1);
    Mgr::LevelsMgr::Instance()->StartLevel();
  }
  std::vector<std::string> Collected() const {
    std::vector<std::string> names;
    for (const auto& stage : Stages().levelStages) names.push_back(stage->Object().Name());
    return names;
  }
  static LevelStageMgr& Stages() { return LevelStageMgr::Instance(); }
};

TEST_F(LevelStageMgrTest, CollectsStagesOnDirectChildrenInOrderAtEveryBuild) {
  BuildIslands({IslandJson(nlohmann::json::array(
                    {Stage("A"), Plain("B"),
                     Stage("C", "ProbeStage", nlohmann::json::array({Stage("D")}))})),
                IslandJson(nlohmann::json::array({Plain("E"), Stage("F")}))});
  // B has no stage, and D is a child of C and thus a grandchild of the root, so neither is listed.
  EXPECT_EQ(Collected(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Stages().currentStageIndex, 0);
  EXPECT_TRUE(gEvents.empty());  // building starts no stage

  // Moves the index off 0 first; otherwise the reset by the next build could not be told from an
  // index that never moved.
  Stages().GoNextStage();
  ASSERT_EQ(Stages().currentStageIndex, 1);
  Mgr::LevelsMgr::Instance()->StartNextLevel();
  // The new island's list replaces the old one: A and C are gone rather than followed by F.
  EXPECT_EQ(Collected(), (std::vector<std::string>{"F"}));
  EXPECT_EQ(Stages().currentStageIndex, 0);
}

TEST_F(LevelStageMgrTest, IslandWithoutStagesIgnoresEveryStageOperation) {
  BuildIslands({IslandJson(nlohmann::json::array({Plain("A"), Plain("B")}))});
  EXPECT_TRUE(Stages().levelStages.empty());
  Stages().SetCurrentLevelStage(nullptr);
  Stages().StartNextStage();
  Stages().GoNextStage();
  EXPECT_EQ(Stages().currentStageIndex, 0);
  ASSERT_NE(WinEffect(), nullptr);
  EXPECT_FALSE(WinEffect()->ActiveSelf());
  EXPECT_FALSE(Shown(PanelType::PanelWin));
}

TEST_F(LevelStageMgrTest, EachStageFinishesOnceInOrderAndTheLastFinishesTheIsland) {
  BuildIslands({IslandJson(nlohmann::json::array({Stage("A"), Stage("B"), Stage("C")}))});
  // With null the manager starts the stage at the current index, here A. From then on GoNextStage
  // finishes the current stage and raises the index without starting the next; StartNextStage does
  // that.
  Stages().SetCurrentLevelStage(nullptr);
  Stages().GoNextStage();
  Stages().StartNextStage();
  Stages().GoNextStage();
  EXPECT_FALSE(WinEffect()->ActiveSelf());
  // Finishes C, which was never started, so the events hold no "C start". The win effect depends
  // on finishing the last stage, not on having started it.
  Stages().GoNextStage();
  EXPECT_TRUE(WinEffect()->ActiveSelf());
  // An index equal to the number of stages marks the island as finished, and later calls leave it
  // there.
  EXPECT_EQ(Stages().currentStageIndex, 3);

  Stages().GoNextStage();  // past the last: nothing more happens
  Stages().StartNextStage();
  EXPECT_EQ(gEvents,
            (std::vector<std::string>{"A start", "A finish", "B start", "B finish", "C finish"}));
  EXPECT_EQ(Stages().currentStageIndex, 3);
}

TEST_F(LevelStageMgrTest, LastStageKindShowsTheWinEffectAndOpensTheWinPanel) {
  BuildIslands({IslandJson(nlohmann::json::array({Stage("Final", "Level_Stage_3")}))});
  ASSERT_EQ(Collected(), (std::vector<std::string>{"Final"}));
  EXPECT_FALSE(WinEffect()->ActiveSelf());
  // Starting this stage is enough to win: no GoNextStage follows, unlike with the probe stages
  // above.
  Stages().StartNextStage();
  EXPECT_TRUE(WinEffect()->ActiveSelf());
  EXPECT_TRUE(Shown(PanelType::PanelWin));
  // The panel is a copy created under the canvas root, hence the (Clone) in its path.
  EXPECT_NE(world_->FindByPath("UIRoot/WinPanel(Clone)/Card/ButtonNext"), nullptr);
}

}  // namespace
