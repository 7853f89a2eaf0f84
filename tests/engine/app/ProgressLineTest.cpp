#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/ProgressLine.h"

namespace {

struct Step {
  double game;
  double wall;
  std::string expected;
};

std::string Island() { return "island 2, coins 7, goals 1/4"; }

TEST(ProgressLineTest, ALogGetsALineEveryIntervalOfGameTime) {
  pc::ProgressLine progress(false);
  const std::vector<Step> steps = {
      {0.0, 0.0, ""},
      {59.99, 0.5, ""},
      {60.0, 1.0,
       "pebblecove: island 2, coins 7, goals 1/4, time 60 s, speed 60.0 game s per "
       "wall s\n"},
      {60.5, 1.1, ""},
      // A long frame over two marks writes one line, at the time it was reached.
      {181.0, 3.0,
       "pebblecove: island 2, coins 7, goals 1/4, time 181 s, speed 60.5 game s per "
       "wall s\n"},
      {239.0, 4.0, ""},
      {240.0, 4.5,
       "pebblecove: island 2, coins 7, goals 1/4, time 240 s, speed 39.3 game s per "
       "wall s\n"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(progress.Update(step.game, step.wall, Island), step.expected) << step.game;
  }
  EXPECT_EQ(progress.Finish(), "");
}

TEST(ProgressLineTest, ATerminalLineIsRedrawnInPlaceAndEndedOnce) {
  pc::ProgressLine progress(true);
  int asked = 0;
  std::string text = "island 1, coins 1000, goals 3/6";
  auto game = [&] {
    ++asked;
    return text;
  };
  EXPECT_EQ(
      progress.Update(2.0, 0.1, game),
      "\rpebblecove: island 1, coins 1000, goals 3/6, time 2 s, speed 20.0 game s per wall s");
  // Redraws wait a quarter of a wall second; the game is not asked in between.
  EXPECT_EQ(progress.Update(3.0, 0.2, game), "");
  EXPECT_EQ(asked, 1);
  text = "island 1, coins 5, goals 3/6";
  // A shorter line is padded so nothing of the longer one stays on screen (one character
  // shorter for the purse, one longer for the time).
  const std::string shorter = progress.Update(12.0, 0.6, game);
  EXPECT_EQ(shorter,
            "\rpebblecove: island 1, coins 5, goals 3/6, time 12 s, speed 20.0 game s "
            "per wall s  ");
  EXPECT_EQ(progress.Finish(), "\n");
  EXPECT_EQ(progress.Finish(), "");
}

}  // namespace
