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

// A price that starts falling books a `pay` row; a payer who walks off (or runs dry) and comes
// back more than kPayGap later starts another; the unlock ends it. A price restored lower when
// the island is built is no payment.
TEST(ReportRecorderTest, EachStretchOfPayingAPriceStartsWithAPayRow) {
  pctest::TempDir dir;
  std::string error;
  auto recorder = ReportRecorder::Open(dir.Path(), error);
  ASSERT_TRUE(recorder) << error;
  ReportSnapshot s = FirstIsland();
  s.remaining = {{"FishShop1", 30}, {"Boat1", 500}};
  recorder->Record(0.0, s);
  const auto pay = [&](double from, double to, int32_t perTick, const char* name) {
    for (double t = from; t <= to + 1e-9; t += 0.1) {
      s.remaining[name] -= perTick;
      recorder->Record(t, s);
    }
  };
  pay(1.0, 1.9, 2, "FishShop1");  // ten fish, and the load is gone
  recorder->Record(2.5, s);       // within the gap: still one stretch if it goes on
  pay(2.6, 2.8, 1, "FishShop1");
  pay(4.0, 4.6, 1, "FishShop1");  // back from the pond with more
  s.areas["FishShop1"] = true;
  s.remaining["FishShop1"] = 0;
  recorder->Record(4.7, s);
  pay(5.0, 5.3, 100, "Boat1");
  // On the next island the boat's price comes as it was saved: no event.
  ReportSnapshot next;
  next.island = 2;
  next.remaining = {{"Boat2", 800}};
  recorder->Record(6.0, next);
  next.remaining["Boat2"] = 700;
  recorder->Record(6.1, next);
  recorder->Close();

  EXPECT_EQ(ReadFile(dir.Path() / "events.csv"),
            "time,island,kind,what\n"
            "1.00,1,pay,FishShop1\n"
            "4.00,1,pay,FishShop1\n"
            "4.70,1,unlock,FishShop1\n"
            "5.00,1,pay,Boat1\n"
            "6.00,1,trip,Level1\n"
            "6.10,2,pay,Boat2\n");
}

TEST(ReportRecorderTest, AFolderWithoutRoomForTheFilesIsAOneLineError) {
  pctest::TempDir dir;
  std::string error;
  EXPECT_FALSE(ReportRecorder::Open(dir.Path() / "missing", error));
  EXPECT_EQ(error,
            "cannot write report file " + (dir.Path() / "missing" / "timeline.csv").string());
}

}  // namespace
