// The end of the journey round the islands, in the real game on its real content: the last
// island's passage shows the win panel with the journey's figures once, its button makes the
// real trip on to the second island, and what it needs is kept across restarts.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/motion/Walker.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/gameplay/ui/WinPanel.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgDispatcher.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::UI::CharacterDataPanel;
using Pebblecove::GameLogic::UI::FormatJourneyTime;
using Pebblecove::GameLogic::UI::WinPanel;

constexpr const char* kBoat = "Levels/Level4/Areas/Boat5/BoatCollider";
constexpr const char* kGo = "UIRootJoystick/GoNextLevelPanel(Clone)/Card/GoButton";
constexpr const char* kNext = "UIRoot/WinPanel(Clone)/Card/ButtonNext";
// A pond of the last island, with a count left that the trip deletes.
constexpr const char* kPondKey = "FishPond9";

class JourneyEndTest : public pctest::GameFixture {
 protected:
  // A player on the fifth island with its boat paid off, some way into the journey.
  void OnTheLastIsland(float played, int32_t earned, int32_t sailed) {
    auto save = OpenSave();
    save->SetBool("IsFirstEnterGame", true);
    save->SetInt("CurrentLevelIndex", 4);
    save->SetBool("Boat5", true);
    save->SetInt(kPondKey, 3);
    save->SetFloat("JourneyTime", played);
    save->SetInt("JourneyCoinsEarned", earned);
    save->SetInt("IslandsSailed", sailed);
  }

  void Tap(const std::string& path) {
    pc::SceneObject* element = World().FindByPath(path);
    ASSERT_NE(element, nullptr) << path;
    ASSERT_TRUE(element->ActiveInHierarchy()) << path;
    const pc::Vec2 at = element->GetComponent<pc::UIRect>()->ScreenRectangle().Center();
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerDown(at));
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerUp(at));
    Frame();
  }
  bool Shown(PanelType kind) const {
    const auto* panel = Mgr::UIMgr::Instance().Panel(kind);
    return panel != nullptr && panel->Object().ActiveInHierarchy();
  }

  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }
  WinPanel* Win() {
    return dynamic_cast<WinPanel*>(Mgr::UIMgr::Instance().Panel(PanelType::PanelWin));
  }
  int Island() const { return Mgr::LevelsMgr::Instance()->currentLevelIndex; }
  std::string Caption() {
    return World()
        .FindByPath("UIRoot/CharacterDataPanel(Clone)")
        ->GetComponent<CharacterDataPanel>()
        ->levelName->Text();
  }

  // Walks into the open boat (put there, as a script's teleport does) and presses Go.
  void TakeThePassage() {
    pc::SceneObject* boat = World().FindByPath(kBoat);
    ASSERT_NE(boat, nullptr);
    Character().GetTransform().SetPosition(boat->GetTransform().Position());
    for (int i = 0; i < 30 && !Shown(PanelType::GoNextLevelPanel); ++i) Frame();
    ASSERT_TRUE(Shown(PanelType::GoNextLevelPanel));
    Tap(kGo);
  }
  // Back to the fifth island in the same run, trip by trip.
  void SailRoundToTheLastIsland() {
    while (Island() != 4) {
      Msg::MsgDispatcher::SendLogicMsg(nullptr, Msg::MsgRegisterName::GoNextIsland);
      Frame();
    }
    RunFor(0.5);
  }
};

TEST_F(JourneyEndTest, TheLastPassageEndsTheJourneyOnceAndItsButtonSailsOnToTheSecondIsland) {
  OnTheLastIsland(100.0f, 777, 4);
  StartGame();
  TakeThePassage();

  // The ending instead of the fade: the island's win effect and the journey's figures.
  WinPanel* win = Win();
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(Shown(PanelType::PanelWin));
  EXPECT_TRUE(win->ShowsJourneyEnd());
  EXPECT_FALSE(Shown(PanelType::BlackPanel));
  EXPECT_TRUE(World().FindByPath("Levels/Level4/WinEffect")->ActiveSelf());
  EXPECT_TRUE(win->journeyStats->ActiveInHierarchy());
  EXPECT_EQ(win->txtTitle->Text(), "Journey complete!");
  EXPECT_EQ(win->txtJourneyTime->Text().rfind("1:4", 0), 0u)
      << win->txtJourneyTime->Text() << ": 100 s saved and a few played now";
  EXPECT_EQ(win->txtCoinsEarned->Text(), "777");
  EXPECT_EQ(win->txtIslandsSailed->Text(), "5") << "this passage counts";
  EXPECT_FALSE(Character().isJourneyComplete);
  RunFor(3.0);
  EXPECT_EQ(Island(), 4) << "nothing sails until the button is pressed";

  // The button makes the real trip: the fade, the ponds' keys gone, the character free.
  Tap(kNext);
  EXPECT_FALSE(Shown(PanelType::PanelWin));
  EXPECT_TRUE(Shown(PanelType::BlackPanel));
  EXPECT_TRUE(Character().isJourneyComplete);
  RunFor(2.1);
  EXPECT_EQ(Island(), 1);
  EXPECT_EQ(Caption(), "ISLAND 2");
  EXPECT_FALSE(OpenSave()->HasKey(kPondKey));
  EXPECT_EQ(Character().islandsSailed, 5);
  EXPECT_TRUE(Character().WalkerController()->Enabled());
  EXPECT_FALSE(Shown(PanelType::PanelMain)) << "a trip, not the content's next button";

  // Round again: the fifth island's passage is an ordinary trip now.
  SailRoundToTheLastIsland();
  TakeThePassage();
  EXPECT_FALSE(Shown(PanelType::PanelWin));
  EXPECT_TRUE(Shown(PanelType::BlackPanel));
  RunFor(2.1);
  EXPECT_EQ(Island(), 1);
  EXPECT_EQ(Caption(), "ISLAND 2");
}

TEST_F(JourneyEndTest, AQuitWhileTheEndingShowsKeepsItForNextTimeAndASeenOneStaysSeen) {
  OnTheLastIsland(50.0f, 300, 4);
  StartGame();
  TakeThePassage();
  ASSERT_TRUE(Shown(PanelType::PanelWin));
  QuitGame();
  {
    auto save = OpenSave();
    EXPECT_EQ(save->GetBool("IsJourneyComplete"), false);
    EXPECT_GT(*save->GetFloat("JourneyTime"), 50.0f);
    EXPECT_EQ(save->GetInt("JourneyCoinsEarned"), 300);
    EXPECT_EQ(save->GetInt("IslandsSailed"), 4);
    EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 4);
  }

  // Not seen through: the next passage shows it again, with the time played since.
  StartGame();
  EXPECT_GT(Character().JourneySeconds(), 50.0f);
  TakeThePassage();
  ASSERT_TRUE(Shown(PanelType::PanelWin));
  ASSERT_TRUE(Win()->ShowsJourneyEnd());
  EXPECT_EQ(Win()->txtCoinsEarned->Text(), "300");
  Tap(kNext);
  RunFor(2.1);
  QuitGame();
  {
    auto save = OpenSave();
    EXPECT_EQ(save->GetBool("IsJourneyComplete"), true);
    EXPECT_EQ(save->GetInt("IslandsSailed"), 5);
    EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 1);
    save->SetInt("CurrentLevelIndex", 4);
  }

  // Seen: a later start on the fifth island sails on without it.
  StartGame();
  EXPECT_TRUE(Character().isJourneyComplete);
  EXPECT_EQ(Character().islandsSailed, 5);
  TakeThePassage();
  EXPECT_FALSE(Shown(PanelType::PanelWin));
  RunFor(2.1);
  EXPECT_EQ(Island(), 1);
}

TEST_F(JourneyEndTest, ASaveFromBeforeTheJourneyWasCountedPlaysOnFromNothingWithoutAWord) {
  {
    auto save = OpenSave();
    save->SetBool("IsFirstEnterGame", true);
    save->SetInt("CurrentLevelIndex", 2);
    save->SetInt("Coin", 500);
  }
  pc::LogCapture capture;
  StartGame();
  for (const pc::LogLine& line : capture.Lines()) {
    EXPECT_EQ(line.text.find("Journey"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("IslandsSailed"), std::string::npos) << line.text;
  }
  CharacterCtr& c = Character();
  EXPECT_FALSE(c.isJourneyComplete);
  EXPECT_EQ(c.islandsSailed, 0);
  EXPECT_EQ(c.characterData->Earned(), 0);
  EXPECT_LT(c.JourneySeconds(), 0.1f);
  // Coins coming in count, coins paid out do not.
  c.characterData->AddCoin(40);
  c.characterData->AddCoin(-25);
  RunFor(2.0);
  QuitGame();
  auto save = OpenSave();
  EXPECT_EQ(save->GetInt("Coin"), 515);
  EXPECT_EQ(save->GetInt("JourneyCoinsEarned"), 40);
  EXPECT_EQ(save->GetInt("IslandsSailed"), 0);
  EXPECT_NEAR(*save->GetFloat("JourneyTime"), 2.0f, 0.1f);
  EXPECT_EQ(save->GetBool("IsJourneyComplete"), false);
}

TEST(JourneyTimeText, ReadsAsMinutesAndSecondsOrHoursMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case& c :
       {Case{0.0f, "0:00"}, Case{59.9f, "0:59"}, Case{61.0f, "1:01"}, Case{2052.4f, "34:12"},
        Case{3599.0f, "59:59"}, Case{3600.0f, "1:00:00"}, Case{3725.0f, "1:02:05"},
        Case{40000.0f, "11:06:40"}, Case{-5.0f, "0:00"}}) {
    EXPECT_EQ(FormatJourneyTime(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
