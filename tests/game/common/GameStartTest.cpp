/*
 * Plays the start, pause and restart menus from end to end: it boots a real game session on a save
 * folder, presses buttons by scene path and checks panels, clock, character and save. Tests first
 * seed the save if they need one, then boot with or without the title, click, let frames run and
 * read the results. Some quit and reopen the save to see what a run left behind. The session, its
 * world and the save folder are shared through the fixture, so a save must be seeded before the
 * boot that reads it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputState.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/common/GameStart.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/ui/MenuPanels.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/Settings.h"
#include "game/managers/UIMgr.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::UI::TitlePanel;

// The real game as a person at a window meets it: the title first (unless skipped), the
// pause button, the pause panel, the settings and a start over, all pressed through the
// pointer as a finger would.
class GameStartTest : public pctest::GameFixture {
 protected:
  void StartWithMenus(bool title = true) {
    // The old session is destroyed before the next is built; assigning alone would keep it alive
    // until Create had returned, with two sessions on one save folder.
    session_.reset();
    std::string error;
    session_ = pc::GameSession::Create(MakeOptions(), Pebblecove::MakeGameHooks(), error);
    ASSERT_TRUE(session_) << error;
    // The menus are set between Create and Boot, so the boot already runs with them on. With title
    // false the game goes straight into play, with the pause button showing.
    World().SetMenus(true, title);
    ASSERT_TRUE(session_->Boot());
    Frames(3);
  }

  // Runs whole frames of kFrame seconds each; 60 of them move an unpaused world's clock by about
  // one second.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) session_->Frame(kFrame);
  }

  // A press and release at the element's centre, a frame each.
  void Click(const std::string& path) {
    // A failed ASSERT in here returns from Click alone: the test is marked as failed, but the
    // caller's next lines still run.
    pc::SceneObject* target = World().FindByPath(path);
    ASSERT_NE(target, nullptr) << path;
    ASSERT_TRUE(target->ActiveInHierarchy()) << path << " is not shown";
    const pc::Vec2 centre = pc::UIRect::Placement(*target).rect.Center();
    pc::InputState& input = pc::InputState::Of(World());
    // Press and release carry the same pointer id, 7, so they belong to one finger. Every click
    // costs two frames, which also move game time on when nothing is paused.
    input.Push(pc::InputEvent::PointerDown(centre, 7));
    session_->Frame(kFrame);
    input.Push(pc::InputEvent::PointerUp(centre, 7));
    session_->Frame(kFrame);
  }

  // An object that doesn't exist and one hidden by itself or a parent both count as not shown.
  bool Shown(const std::string& path) {
    pc::SceneObject* o = World().FindByPath(path);
    return o != nullptr && o->ActiveInHierarchy();
  }
  bool PanelOpen(PanelType type) {
    // A panel the manager doesn't have counts as closed, so this can be asked before a panel was
    // ever opened.
    auto* panel = Mgr::UIMgr::Instance().Panel(type);
    return panel != nullptr && panel->Object().ActiveInHierarchy();
  }
  std::string Text(const std::string& path) {
    pc::SceneObject* o = World().FindByPath(path);
    auto* text = o != nullptr ? o->GetComponent<pc::UIText>() : nullptr;
    return text != nullptr ? text->Text() : std::string("<none>");
  }
  // Looked up anew on each call, because a start over rebuilds the scene; don't keep the reference
  // across one. The player must exist, as nothing here checks for null.
  CharacterCtr& Character() {
    return *World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  }

  // The prefixes end in a slash and take a button's name after them; kPauseButton is already a
  // whole path.
  static constexpr const char* kTitle = "UIRoot/TitlePanel(Clone)/";
  static constexpr const char* kPause = "UIRoot/PausePanel(Clone)/Card/";
  static constexpr const char* kSettings = "UIRoot/SettingsPanel(Clone)/Card/";
  static constexpr const char* kConfirm = "UIRoot/ConfirmPanel(Clone)/Card/";
  static constexpr const char* kPauseButton = "UIRoot/PauseButtonPanel(Clone)/PauseButton";
};

TEST_F(GameStartTest, TheTitleOffersContinueOnlyForAJourneyUnderWayAndNamesItsIsland) {
  struct Case {
    const char* name;
    std::map<std::string, int> ints;
    bool played;
    bool continues;
    const char* island;
  };
  // The saved island index counts from 0 and the label from 1, so index 2 reads "Island 3". An
  // index above 0 is enough for Continue even without the played mark, while index 0 with an empty
  // purse is not.
  const Case cases[] = {
      {"fresh save", {}, false, false, ""},
      {"a quit on the title of a fresh save", {{"CurrentLevelIndex", 0}, {"Coin", 0}}, false,
       false, ""},
      {"island 1 with progress", {{"CurrentLevelIndex", 0}, {"Coin", 40}}, true, true,
       "Island 1 \u00b7 Pebble Cove"},
      {"island 3", {{"CurrentLevelIndex", 2}, {"Coin", 120}}, true, true,
       "Island 3 \u00b7 Butterfly Meadow"},
      {"island 3, never marked as played", {{"CurrentLevelIndex", 2}}, false, true,
       "Island 3 \u00b7 Butterfly Meadow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The session of the case before has to go before its save folder is wiped under it.
    session_.reset();
    std::filesystem::remove_all(saveDir_.Path());
    std::filesystem::create_directories(saveDir_.Path());
    {
      // The block ends the test's own hold on the save before the game opens it.
      auto save = OpenSave();
      for (const auto& [key, value] : c.ints) save->SetInt(key, value);
      // Written only when true, never as false: the check after the quit asks whether the key
      // exists at all, and a stored false would count as there.
      if (c.played) save->SetBool("IsFirstEnterGame", true);
    }
    StartWithMenus();
    ASSERT_TRUE(PanelOpen(PanelType::TitlePanel));
    EXPECT_TRUE(GameStart::Instance()->OnTitle());
    EXPECT_EQ(Shown(std::string(kTitle) + "ContinueButton"), c.continues);
    EXPECT_TRUE(Shown(std::string(kTitle) + "PlayButton"));
    EXPECT_TRUE(Shown(std::string(kTitle) + "SettingsButton"));
    if (c.continues) {
      EXPECT_EQ(Text(std::string(kTitle) + "ContinueButton/Island"), c.island);
    }
    EXPECT_FALSE(PanelOpen(PanelType::PauseButtonPanel));
    // The island stands still behind the title: no time, no checkpoint, nothing walks.
    const double time = World().Time();
    const int checkpoints = session_->CheckpointCount();
    Frames(120);
    // Exact equality is meant: 120 frames would add about two seconds to a running clock, and a
    // paused one must not move at all.
    EXPECT_EQ(World().Time(), time);
    EXPECT_EQ(session_->CheckpointCount(), checkpoints);
    EXPECT_TRUE(World().PlayPaused());
    // A quit from the title marks nothing as played.
    QuitGame();
    EXPECT_EQ(OpenSave()->HasKey("IsFirstEnterGame"), c.played);
  }
}

// Two runs share one save: the first leaves 33 coins and the played mark behind, the second must
// pick them up through Continue.
TEST_F(GameStartTest, PlayOnAFreshSaveStartsTheJourneyAndContinueGoesOnWithTheSavedOne) {
  StartWithMenus();
  Click(std::string(kTitle) + "PlayButton");
  EXPECT_FALSE(PanelOpen(PanelType::TitlePanel));
  EXPECT_FALSE(PanelOpen(PanelType::ConfirmPanel)) << "nothing to lose on a fresh save";
  EXPECT_TRUE(PanelOpen(PanelType::PauseButtonPanel));
  EXPECT_FALSE(World().PlayPaused());
  const double time = World().Time();
  Frames(60);
  EXPECT_NEAR(World().Time(), time + 1.0, 1e-3);
  Character().characterData->SetCoin(33);
  QuitGame();
  EXPECT_EQ(OpenSave()->GetBool("IsFirstEnterGame"), true);

  // The next run offers to go on: Continue keeps the purse and the island.
  OpenSave()->SetInt("CurrentLevelIndex", 2);
  // The island was moved to index 2 between the runs, so landing there shows that Continue read
  // the save and did not just open the first island.
  StartWithMenus();
  ASSERT_TRUE(Shown(std::string(kTitle) + "ContinueButton"));
  Click(std::string(kTitle) + "ContinueButton");
  EXPECT_FALSE(PanelOpen(PanelType::TitlePanel));
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelIndex, 2);
  EXPECT_EQ(Character().characterData->Coin(), 33);
  const double resumed = World().Time();
  Frames(30);
  EXPECT_GT(World().Time(), resumed);
}

TEST_F(GameStartTest, PlayOnAJourneyUnderWayAsksFirstAndThenStartsAfresh) {
  {
    auto save = OpenSave();
    save->SetBool("IsFirstEnterGame", true);
    save->SetInt("CurrentLevelIndex", 3);
    save->SetInt("Coin", 250);
  }
  StartWithMenus();
  Click(std::string(kTitle) + "PlayButton");
  ASSERT_TRUE(PanelOpen(PanelType::ConfirmPanel));
  EXPECT_EQ(Text("UIRoot/ConfirmPanel(Clone)/Card/Title"), "Start over?");
  EXPECT_EQ(Text("UIRoot/ConfirmPanel(Clone)/Card/Message"),
            "Your journey is lost; settings are kept.");
  Click(std::string(kConfirm) + "NoButton");
  EXPECT_FALSE(PanelOpen(PanelType::ConfirmPanel));
  EXPECT_TRUE(GameStart::Instance()->OnTitle());
  // Asking alone clears nothing: after No the saved island, index 3, is still the current one.
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelIndex, 3);

  Click(std::string(kTitle) + "PlayButton");
  Click(std::string(kConfirm) + "YesButton");
  // The start over is not finished within the click's own frames; the extra ones let the new game
  // come up before it is looked at.
  Frames(2);
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelIndex, 0);
  EXPECT_EQ(Character().characterData->Coin(), 0);
  EXPECT_FALSE(GameStart::Instance()->OnTitle()) << "a fresh journey, straight away";
  EXPECT_FALSE(PanelOpen(PanelType::TitlePanel));
  EXPECT_TRUE(PanelOpen(PanelType::PauseButtonPanel));
  EXPECT_FALSE(World().PlayPaused());
}

TEST_F(GameStartTest, StartOverClearsTheJourneyKeepsTheSettingsAndBuildsAFreshFirstIsland) {
  {
    // Journey keys get values a fresh game would not have, and two settings are off, so both a
    // leftover and a lost setting would be noticed.
    auto save = OpenSave();
    save->SetBool("IsFirstEnterGame", true);
    save->SetInt("CurrentLevelIndex", 0);
    save->SetInt("Coin", 180);
    save->SetBool("FishShop1", true);
    save->SetBool("IsHasInsectNet", true);
    save->SetInt("ArrowGoalIndex", 4);
    save->SetBool("IsJourneyComplete", true);
    save->SetFloat("JourneyTime", 900.0f);
    save->SetInt("IslandsSailed", 6);
    save->SetBool("SettingSoundEffects", false);
    save->SetBool("SettingMusic", true);
    save->SetBool("SettingVibration", false);
  }
  StartWithMenus(/*title=*/false);
  ASSERT_TRUE(PanelOpen(PanelType::PauseButtonPanel));
  EXPECT_EQ(Character().characterData->Coin(), 180);
  EXPECT_TRUE(Character().isJourneyComplete);
  Frames(30);

  Click(kPauseButton);
  Click(std::string(kPause) + "StartOverButton");
  ASSERT_TRUE(PanelOpen(PanelType::ConfirmPanel));
  Click(std::string(kConfirm) + "YesButton");
  // The emptied save lands with the checkpoint after that frame, before the new game starts.
  std::map<std::string, bool> kept;
  // std::get throws if an entry holds something other than a bool, so a surviving number such as
  // Coin fails the test here, before the comparison.
  for (const pc::SaveEntry& e : session_->Save()->Entries()) kept[e.key] = std::get<bool>(e.value);
  // The whole map is compared, so one journey flag too many fails as surely as one setting too
  // few.
  EXPECT_EQ(kept, (std::map<std::string, bool>{{"SettingMusic", true},
                                               {"SettingSoundEffects", false},
                                               {"SettingVibration", false}}));
  // These frames come after the look at the emptied save, because the new journey writes keys of
  // its own again.
  Frames(3);
  // Nothing of the old journey in the scene or the managers.
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelIndex, 0);
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelGo->Name(), "Level0");
  // Fetched after the restart, so it is the new scene's character and not the one that held 180
  // coins.
  CharacterCtr& character = Character();
  EXPECT_EQ(character.characterData->Coin(), 0);
  EXPECT_FALSE(character.isHasInsectNet);
  EXPECT_FALSE(character.isJourneyComplete);
  for (const auto& area : Mgr::AreaMgr::Instance().areaBases) {
    ASSERT_TRUE(area);
    // rfind with position 0 can match only at the very start, so this asks whether the path begins
    // with the first island's.
    EXPECT_TRUE(area->Object().Path().rfind("Levels/Level0/", 0) == 0) << area->Object().Path();
  }
  const nlohmann::json state = session_->DumpState();
  EXPECT_EQ(state["statusPanel"]["coins"], "0");
  EXPECT_EQ(state["openPanels"],
            nlohmann::json::array({"CharacterDataPanel", "PauseButtonPanel"}));
  const nlohmann::json& shop = state["level"]["areas"];
  for (const auto& a : shop) {
    if (a["path"] == "Levels/Level0/Areas/FishShop1/SellFishCollider") {
      EXPECT_EQ(a["lockState"], "Locked");
    }
  }
  EXPECT_FALSE(World().PlayPaused());
  EXPECT_FALSE(Mgr::Settings::Instance().SoundEffects());
  EXPECT_FALSE(Mgr::Settings::Instance().Vibration());
  // The fresh journey counts from nothing, and the next start is a fresh one's too.
  QuitGame();
  auto save = OpenSave();
  EXPECT_EQ(save->GetInt("Coin"), 0);
  EXPECT_EQ(save->GetBool("IsJourneyComplete"), false);
  // The old journey stood at 900 seconds; the new one has run only a few frames, far less than one
  // second. A missing key reads as 0 and passes too.
  EXPECT_LT(save->GetFloat("JourneyTime").value_or(0.0f), 1.0f);
  EXPECT_EQ(save->GetInt("IslandsSailed"), 0);
  EXPECT_FALSE(save->GetBool("FishShop1").value_or(false));
  EXPECT_EQ(save->GetBool("SettingSoundEffects"), false);
}

// Time and position are taken once, right after the pause, and compared again after all the clicks
// in the panels, so any frame that let the world run would show.
TEST_F(GameStartTest, PauseHoldsGameTimeWhileThePanelsButtonsWorkAndResumeGoesOn) {
  StartWithMenus(/*title=*/false);
  Frames(30);
  Click(kPauseButton);
  ASSERT_TRUE(PanelOpen(PanelType::PausePanel));
  EXPECT_TRUE(World().PlayPaused());
  EXPECT_TRUE(World().PlayHushed());
  const double time = World().Time();
  const pc::Vec3 at = Character().GetTransform().Position();
  Frames(120);
  EXPECT_EQ(World().Time(), time);

  // The settings over the pause panel: each row switches its setting, saved at once.
  Click(std::string(kPause) + "SettingsButton");
  ASSERT_TRUE(PanelOpen(PanelType::SettingsPanel));
  EXPECT_EQ(Text(std::string(kSettings) + "MusicButton/State/Label"), "On");
  Click(std::string(kSettings) + "MusicButton");
  EXPECT_FALSE(Mgr::Settings::Instance().Music());
  EXPECT_EQ(Text(std::string(kSettings) + "MusicButton/State/Label"), "Off");
  EXPECT_EQ(session_->Save()->GetBool("SettingMusic"), false);
  Click(std::string(kSettings) + "VibrationButton");
  // Pressed twice, the row switches off and on again, so the setting ends where it began.
  Click(std::string(kSettings) + "VibrationButton");
  EXPECT_TRUE(Mgr::Settings::Instance().Vibration());
  EXPECT_EQ(Text(std::string(kSettings) + "SoundEffectsButton/State/Label"), "On");
  Click(std::string(kSettings) + "BackButton");
  EXPECT_FALSE(PanelOpen(PanelType::SettingsPanel));
  EXPECT_TRUE(PanelOpen(PanelType::PausePanel));
  // No from the question leaves the pause panel as it was.
  Click(std::string(kPause) + "StartOverButton");
  Click(std::string(kConfirm) + "NoButton");
  EXPECT_TRUE(PanelOpen(PanelType::PausePanel));
  // Seven clicks of two frames each have passed since the 120 idle frames, and the clock still
  // reads the same.
  EXPECT_EQ(World().Time(), time);
  EXPECT_EQ(Character().GetTransform().Position(), at);

  Click(std::string(kPause) + "ResumeButton");
  EXPECT_FALSE(PanelOpen(PanelType::PausePanel));
  EXPECT_FALSE(World().PlayPaused());
  // The frame that pressed Resume stood still to its end; the next ones run.
  Frames(60);
  // The tolerance is far below one frame of about 0.017 s, so a single frame too many or too few
  // fails.
  EXPECT_NEAR(World().Time(), time + 60 * kFrame, 1e-3);
}

TEST_F(GameStartTest, TheWindowsAsksPauseAndEscapeResumesOrBacksOut) {
  StartWithMenus();
  // On the title nothing more pauses; Escape only closes what is open over it.
  World().AskPause(pc::PauseAsk::FocusLost);
  EXPECT_FALSE(PanelOpen(PanelType::PausePanel));
  Click(std::string(kTitle) + "SettingsButton");
  ASSERT_TRUE(PanelOpen(PanelType::SettingsPanel));
  World().AskPause(pc::PauseAsk::Key);
  // Checked without running a frame: the ask closes the panel within the call itself.
  EXPECT_FALSE(PanelOpen(PanelType::SettingsPanel));
  EXPECT_TRUE(PanelOpen(PanelType::TitlePanel));
  Click(std::string(kTitle) + "PlayButton");

  // Here paused is the state expected after the ask, not whether the ask changed anything.
  struct Step {
    pc::PauseAsk ask;
    bool paused;
  };
  // Focus or a hidden page pause; their return leaves the panel up; Escape toggles.
  const Step steps[] = {{pc::PauseAsk::FocusLost, true}, {pc::PauseAsk::Background, true},
                        {pc::PauseAsk::Key, false},      {pc::PauseAsk::Key, true},
                        {pc::PauseAsk::Key, false},      {pc::PauseAsk::Background, true}};
  // The steps run on one session, each from the state the last one left: Background on an already
  // paused game keeps it paused, then Key resumes, pauses and resumes. The last step pauses again,
  // which leaves the pause panel open for the settings click below.
  for (const Step& step : steps) {
    World().AskPause(step.ask);
    Frames(1);
    EXPECT_EQ(PanelOpen(PanelType::PausePanel), step.paused);
    EXPECT_EQ(World().PlayPaused(), step.paused);
  }
  // Escape over the settings backs out to the pause panel first.
  Click(std::string(kPause) + "SettingsButton");
  // One ask closes only the topmost panel; it would take another to resume play.
  World().AskPause(pc::PauseAsk::Key);
  EXPECT_FALSE(PanelOpen(PanelType::SettingsPanel));
  EXPECT_TRUE(PanelOpen(PanelType::PausePanel));
}

}  // namespace
