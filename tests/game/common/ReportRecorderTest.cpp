#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/common/ReportRecorder.h"
#include "support/TempDir.h"

namespace {

using Pebblecove::ReportRecorder;
using Pebblecove::ReportSnapshot;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ReportSnapshot FirstIsland() {
  ReportSnapshot s;
  s.island = 1;
  s.pocketLevel = 1;
  s.netLevel = 0;  // no net carried yet
  s.areas = {{"FishShop1", false}, {"InsectNet1", false}, {"Boat1", false}, {"Ladder1", true}};
  s.chests = {{"ChestA1", false}};
  return s;
}

TEST(ReportRecorderTest, ChangesBetweenFramesBecomeEventsAndOnlyThose) {
  pctest::TempDir dir;
  std::string error;
  auto recorder = ReportRecorder::Open(dir.Path(), error);
  ASSERT_TRUE(recorder) << error;
  ReportSnapshot s = FirstIsland();
  // The first look is the baseline: the ladder unlocked in an earlier run is no event.
  recorder->Record(0.5, s);
  s.areas["FishShop1"] = true;
  s.coins = 40;
  recorder->Record(1.25, s);
  recorder->Record(1.5, s);  // nothing new, and no second row within the same second
  // A second of game time has passed: what there is is on disk, should the run be killed now.
  EXPECT_EQ(ReadFile(dir.Path() / "events.csv"),
            "time,island,kind,what\n1.25,1,unlock,FishShop1\n");
  s.chests["ChestA1"] = true;
  s.pocketLevel = 2;
  s.fish = 3.0f;
  recorder->Record(2.0, s);
  // The bought net comes at its first level: no upgrade.
  s.areas["InsectNet1"] = true;
  s.netLevel = 1;
  recorder->Record(3.0, s);
  // The trip: the next island starts with its own goals locked.
  ReportSnapshot next;
  next.island = 2;
  next.coins = 12;
  next.pocketLevel = 2;
  next.netLevel = 1;
  next.areas = {{"FishShop2", false}};
  recorder->Record(4.5, next);
  next.areas["FishShop2"] = true;
  next.netLevel = 2;
  recorder->Record(5.0, next);
  recorder->Close();
  recorder->Record(6.0, next);  // after the close nothing more is written

  EXPECT_EQ(ReadFile(dir.Path() / "events.csv"),
            "time,island,kind,what\n"
            "1.25,1,unlock,FishShop1\n"
            "2.00,1,chest,ChestA1\n"
            "2.00,1,upgrade,FishPocket 2\n"
            "3.00,1,unlock,InsectNet1\n"
            "4.50,1,trip,Level1\n"
            "5.00,2,unlock,FishShop2\n"
            "5.00,2,upgrade,InsectNet 2\n");
  EXPECT_EQ(ReadFile(dir.Path() / "timeline.csv"),
            "time,island,coins,fish,insects,pocket_level,net_level\n"
            "0.50,1,0,0,0,1,0\n"
            "1.25,1,40,0,0,1,0\n"
            "2.00,1,40,3,0,2,0\n"
            "3.00,1,40,3,0,2,1\n"
            "4.50,2,12,0,0,2,1\n"
            "5.00,2,12,0,0,2,2\n");
}

TEST(ReportRecorderTest, AFolderWithoutRoomForTheFilesIsAOneLineError) {
  pctest::TempDir dir;
  std::string error;
  EXPECT_FALSE(ReportRecorder::Open(dir.Path() / "missing", error));
  EXPECT_EQ(error,
            "cannot write report file " + (dir.Path() / "missing" / "timeline.csv").string());
}

}  // namespace
