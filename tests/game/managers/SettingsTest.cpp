// The player's settings in the save: on when absent, restored as saved, a key of another kind
// read as on with a warning, and every change saved at once and told to its listeners.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/managers/Settings.h"
#include "support/GameFixture.h"

namespace {

using Mgr::Settings;
using Kind = Mgr::Settings::Kind;

class SettingsTest : public pctest::GameFixture {
 protected:
  static Settings& Now() { return Settings::Instance(); }
};

TEST_F(SettingsTest, AFreshSaveHasEverythingOn) {
  StartGame();
  for (const Kind kind : Settings::kKinds) EXPECT_TRUE(Now().Get(kind)) << Settings::KeyOf(kind);
}

TEST_F(SettingsTest, EachSettingIsSavedAtOnceAndRestoredByTheNextRun) {
  for (const Kind off : Settings::kKinds) {
    SCOPED_TRACE(std::string(Settings::KeyOf(off)));
    StartGame();
    for (const Kind kind : Settings::kKinds) Now().Set(kind, kind != off);
    // Written when set, not at the quit: a game that ends without its quit pass keeps it.
    session_.reset();
    Settings::ResetInstance();
    EXPECT_EQ(OpenSave()->GetBool(Settings::KeyOf(off)), false);
    StartGame();
    for (const Kind kind : Settings::kKinds) EXPECT_EQ(Now().Get(kind), kind != off);
    QuitGame();
  }
}

TEST_F(SettingsTest, AKeyOfAnotherKindReadsAsOnWithAWarningNamingIt) {
  OpenSave()->SetInt("SettingMusic", 0);
  OpenSave()->SetBool("SettingVibration", false);
  pc::LogCapture log;
  StartGame();
  EXPECT_TRUE(Now().Music());
  EXPECT_FALSE(Now().Vibration());
  int naming = 0;
  for (const pc::LogLine& line : log.Lines()) {
    naming += line.text.find("\"SettingMusic\"") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(naming, 1);
}

TEST_F(SettingsTest, ListenersHearEveryChangeAndNothingElse) {
  StartGame();
  int told = 0;
  const Settings::Handle handle = Now().Listen([&told] { ++told; });
  Now().Set(Kind::Music, true);  // already on
  EXPECT_EQ(told, 0);
  Now().Toggle(Kind::Music);
  EXPECT_FALSE(Now().Music());
  EXPECT_EQ(told, 1);
  Now().Unlisten(handle);
  Now().Toggle(Kind::Music);
  EXPECT_EQ(told, 1);
}

}  // namespace
