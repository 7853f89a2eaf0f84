// The panels that frame a level, on their real templates and a tiny list of islands: the
// main panel's finger hint and its first touch, the win panel's next button and the lose
// panel's restart button.

#include <gtest/gtest.h>

#include <string>

#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/common/EventTriggerListener.h"
#include "game/gameplay/ui/LosePanel.h"
#include "game/gameplay/ui/MainPanel.h"
#include "game/gameplay/ui/WinPanel.h"
#include "support/PanelWorld.h"

namespace {

using Pebblecove::GameLogic::UI::LosePanel;
using Pebblecove::GameLogic::UI::MainPanel;
using Pebblecove::GameLogic::UI::WinPanel;

// Both paths run from the canvas through the opened copy, whose name ends in "(Clone)", to the
// button. The tests use them to find the object, to swap its callback and to tap it, so renaming
// Card or a button in a template breaks all three uses.
constexpr const char* kNext = "UIRoot/WinPanel(Clone)/Card/ButtonNext";
constexpr const char* kRestart = "UIRoot/LosePanel(Clone)/Card/ButtonRestart";

// Starts each test with the first of three islands running and no panel opened yet. The tests open
// a panel, tap or press, then read the outcome from levels_ and from which panels are shown.
class LevelPanelsTest : public pctest::PanelWorldTest {
 protected:
  void SetUp() override {
    MakeWorld();
    MakeCanvases();
    // The count matters: indexes run from 0 to 2, and the wrap test reaches the last one with two
    // steps.
    levels_ = &MakeIslands({IslandJson(), IslandJson(), IslandJson()});
    Frames(1);
    levels_->StartLevel();
    Frames(1);
  }
  // Dereferences without a check, so the panel must already have its finger bound.
  pc::UIRect& FingerRect(MainPanel& panel) const {
    return *panel.finger->GetComponent<pc::UIRect>();
  }
  std::string Island() const { return levels_->currentLevelGo->Name(); }
  EventTriggerListener& ListenerOn(const std::string& path) const {
    return *EventTriggerListener::Get(world_->FindByPath(path));
  }
  pc::TweenSystem& Tweens() const { return pc::TweenSystem::Of(*world_); }

  Mgr::LevelsMgr* levels_ = nullptr;
};

// One loop of the hop lasts 1.5 s. Half of it, 0.75 s, finds the finger between its ends and
// raised, and a further 1.5 s must bring it back to that same point.
TEST_F(LevelPanelsTest, MainPanelFingerHopsInOneLoopThatRestartsOnEveryOpening) {
  MainPanel* panel = Open<MainPanel>(PanelType::PanelMain);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->finger);
  EXPECT_EQ(panel->finger->Object().Name(), "Finger");
  pc::UIRect& finger = FingerRect(*panel);
  EXPECT_EQ(finger.AnchoredPosition(), pc::Vec2(200.0f, 420.0f));
  // One second is not a whole number of loops, so the finger is well away from its start.
  // Otherwise the check after the second opening would pass without any restart.
  RunSeconds(1.0);
  EXPECT_LT(finger.AnchoredPosition().x, 100.0f);

  // Opened again without closing: the same panel comes back and its finger is already at the
  // starting point.
  EXPECT_EQ(Open<MainPanel>(PanelType::PanelMain), panel);
  EXPECT_EQ(finger.AnchoredPosition(), pc::Vec2(200.0f, 420.0f));
  RunSeconds(0.75);
  // A copy, because finger is a live reference that moves on with the next frames.
  const pc::Vec2 midHop = finger.AnchoredPosition();
  EXPECT_LT(midHop.x, 200.0f);
  EXPECT_GT(midHop.x, -50.0f);
  EXPECT_GT(midHop.y, 470.0f);  // up in the air half way across
  RunSeconds(1.5);              // one loop later: the same point of the hop again
  // One unit of tolerance leaves room for time that advances in whole frames.
  EXPECT_NEAR(finger.AnchoredPosition().x, midHop.x, 1.0f);
  EXPECT_NEAR(finger.AnchoredPosition().y, midHop.y, 1.0f);
  // The count returned is the number of tweens stopped. Two would mean that both openings' loops
  // were pulling at the same finger.
  EXPECT_EQ(pc::KillTweensOf(finger), 1);  // the first opening's loop is gone
}

// Presses twice, at x = 300 and then x = 500, to show that the place does not matter and that the
// second opening reacts like the first.
TEST_F(LevelPanelsTest, MainPanelClosesAtTheFirstPointerDownAndSetsTheTweenCapacityEachTime) {
  MainPanel* panel = Open<MainPanel>(PanelType::PanelMain);
  pc::InputState& input = pc::InputState::Of(*world_);
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    // Lowered after the panel has opened, so the 2000 and 50 read below can come from the press
    // alone.
    Tweens().SetCapacity(10, 5);
    const pc::Vec2 anywhere{300.0f + 200.0f * static_cast<float>(press), 1500.0f};
    input.Push(pc::InputEvent::PointerDown(anywhere));
    Frames(1);
    EXPECT_FALSE(Shown(PanelType::PanelMain));  // hidden while the finger is still down
    EXPECT_EQ(Tweens().CapacityTweens(), 2000);
    EXPECT_EQ(Tweens().CapacitySequences(), 50);
    input.Push(pc::InputEvent::PointerUp(anywhere));
    Frames(1);
    // Reopens the panel for the next round; the last round leaves it open for the closing check
    // after the loop.
    EXPECT_EQ(Open<MainPanel>(PanelType::PanelMain), panel);
  }
  // Closing leaves the hint hopping; only the next opening stops it.
  Mgr::UIMgr::Instance().Close(PanelType::PanelMain);
  RunSeconds(0.5);
  // Three openings have happened by now, one before the loop and one after each press, yet a
  // single tween is left to stop.
  EXPECT_EQ(pc::KillTweensOf(FingerRect(*panel)), 1);
}

// Each opening assigns the callback anew on the one listener. Adding a second listener or callback
// instead would make a single tap advance two islands.
TEST_F(LevelPanelsTest, WinPanelKeepsOneNextCallbackAndNextBuildsTheNextIslandAndShowsMain) {
  WinPanel* panel = Open<WinPanel>(PanelType::PanelWin);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->btnNext);
  EXPECT_EQ(&panel->btnNext->Object(), world_->FindByPath(kNext));
  // Something else bound meanwhile: the next opening puts the panel's own callback back.
  int strayClicks = 0;
  ListenerOn(kNext).onClick = [&](pc::SceneObject*) { ++strayClicks; };
  Mgr::UIMgr::Instance().Close(PanelType::PanelWin);
  Open<WinPanel>(PanelType::PanelWin);
  EXPECT_EQ(world_->FindByPath(kNext)->GetComponents<EventTriggerListener>().size(), 1u);

  // The reference turns false once its object is destroyed, so it has to be taken before the tap
  // replaces the island.
  pc::Ref<pc::SceneObject> old = levels_->currentLevelGo;
  Tap(kNext);
  EXPECT_EQ(strayClicks, 0);
  EXPECT_EQ(levels_->currentLevelIndex, 1);  // one step, not two
  EXPECT_EQ(Island(), "Level1");
  EXPECT_FALSE(old);
  EXPECT_FALSE(Shown(PanelType::PanelWin));
  EXPECT_TRUE(Shown(PanelType::PanelMain));
}

// Two steps from index 0 reach Level2, the last of three. The next step lands on Level1, not
// Level0: wrapping round leaves out the first island.
TEST_F(LevelPanelsTest, NextFromTheLastIslandWrapsToTheSecond) {
  levels_->StartNextLevel();
  levels_->StartNextLevel();
  Frames(1);
  ASSERT_EQ(Island(), "Level2");
  Open<WinPanel>(PanelType::PanelWin);
  Tap(kNext);
  EXPECT_EQ(Island(), "Level1");
  EXPECT_TRUE(Shown(PanelType::PanelMain));
}

// Opened as the journey's end the card grows and shows the figures; opened by content again it
// is the island-cleared card with its own next button once more.
TEST_F(LevelPanelsTest, WinPanelAsTheJourneysEndThenAsContentOpensIt) {
  // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, hence "1:02:05" below.
  WinPanel* panel =
      Open<WinPanel>(PanelType::PanelWin, WinPanel::JourneyEndArgs(3725.0f, 1234, 5, nullptr));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->card && panel->txtTitle && panel->txtButton && panel->journeyStats);
  EXPECT_TRUE(panel->ShowsJourneyEnd());
  EXPECT_TRUE(panel->journeyStats->ActiveInHierarchy());
  EXPECT_EQ(panel->txtTitle->Text(), "Journey complete!");
  EXPECT_EQ(panel->txtButton->Text(), "Sail on");
  EXPECT_EQ(panel->txtJourneyTime->Text(), "1:02:05");
  EXPECT_EQ(panel->txtCoinsEarned->Text(), "1234");
  EXPECT_EQ(panel->txtIslandsSailed->Text(), "5");
  EXPECT_EQ(panel->card->sizeDelta.y, 860.0f);
  Mgr::UIMgr::Instance().Close(PanelType::PanelWin);

  // No arguments this time, on the same panel object, so everything the journey's end changed has
  // to be put back: texts, figures and the card's height, from 860 to 580.
  Open<WinPanel>(PanelType::PanelWin);
  EXPECT_FALSE(panel->ShowsJourneyEnd());
  EXPECT_FALSE(panel->journeyStats->ActiveInHierarchy());
  EXPECT_EQ(panel->txtTitle->Text(), "Island cleared!");
  EXPECT_EQ(panel->txtMessage->Text(), "On to the next one.");
  EXPECT_EQ(panel->txtButton->Text(), "Next");
  EXPECT_EQ(panel->card->sizeDelta.y, 580.0f);
  Tap(kNext);
  EXPECT_EQ(Island(), "Level1");
  EXPECT_TRUE(Shown(PanelType::PanelMain));
  // The win panel's next button goes straight to the new island, without the black cover.
  EXPECT_FALSE(Shown(PanelType::BlackPanel));
}

// Unlike the win panel, this one leaves a replaced callback in place when it reopens.
TEST_F(LevelPanelsTest, LosePanelBindsRestartOnItsFirstOpeningOnly) {
  LosePanel* panel = Open<LosePanel>(PanelType::PanelLose);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->btnRestart);
  EXPECT_EQ(&panel->btnRestart->Object(), world_->FindByPath(kRestart));
  ASSERT_TRUE(ListenerOn(kRestart).onClick);
  int rebound = 0;
  ListenerOn(kRestart).onClick = [&](pc::SceneObject*) { ++rebound; };
  Mgr::UIMgr::Instance().Close(PanelType::PanelLose);
  Open<LosePanel>(PanelType::PanelLose);
  Tap(kRestart);
  EXPECT_EQ(rebound, 1);  // the later opening left the binding alone
  // The replacement merely counts, so the panel staying open shows that its own restart callback
  // did not run as well.
  EXPECT_TRUE(Shown(PanelType::PanelLose));
}

TEST_F(LevelPanelsTest, RestartRebuildsTheSameIslandAndShowsMain) {
  // Moves off index 0 first, so that restarting this island can be told from starting the list
  // again.
  levels_->StartNextLevel();
  Frames(1);
  pc::Ref<pc::SceneObject> old = levels_->currentLevelGo;
  Open<LosePanel>(PanelType::PanelLose);
  // A second opening must not lead to a second rebuild on one tap.
  Open<LosePanel>(PanelType::PanelLose);
  Tap(kRestart);
  // Name and index stay the same across a restart; the destroyed old object is what proves the
  // rebuild.
  EXPECT_FALSE(old);
  EXPECT_EQ(levels_->currentLevelIndex, 1);
  EXPECT_EQ(Island(), "Level1");
  EXPECT_EQ(world_->Find("Levels")->Children().size(), 1u);
  EXPECT_FALSE(Shown(PanelType::PanelLose));
  EXPECT_TRUE(Shown(PanelType::PanelMain));
}

}  // namespace
