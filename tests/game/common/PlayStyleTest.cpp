#include <gtest/gtest.h>

#include <set>

#include "game/common/PlayStyle.h"

namespace {

using Pebblecove::PlayStyle;
using Pebblecove::UpgradeHabit;

// Seed 1 is the efficient player of every earlier release: no whim, the same load each time,
// levels bought only when they pay (or never, when told so).
TEST(PlayStyle, SeedOneIsTheEfficientPlayer) {
  const PlayStyle pays = PlayStyle::FromSeed(1, pc::AutoplayUpgrades::WhenItPays);
  EXPECT_TRUE(pays.Efficient());
  EXPECT_EQ(pays.upgrades, UpgradeHabit::WhenItPays);
  EXPECT_EQ(pays.smallestLoad, 30.0f);
  EXPECT_EQ(pays.largestLoad, 30.0f);
  EXPECT_EQ(pays.staysOnOffer, 0.0f);
  const PlayStyle never = PlayStyle::FromSeed(1, pc::AutoplayUpgrades::Never);
  EXPECT_TRUE(never.Efficient());
  EXPECT_EQ(never.upgrades, UpgradeHabit::Never);
}

// Every other seed is a player of its own: drawn the same each time from the same seed, and
// over a hundred seeds every habit and a spread of loads and whims turn up.
TEST(PlayStyle, OtherSeedsArePlayersOfTheirOwn) {
  std::set<UpgradeHabit> habits;
  std::set<int> loads;
  int switchers = 0;
  int stayers = 0;
  for (uint32_t seed = 2; seed < 102; ++seed) {
    const PlayStyle style = PlayStyle::FromSeed(seed, pc::AutoplayUpgrades::WhenItPays);
    const PlayStyle again = PlayStyle::FromSeed(seed, pc::AutoplayUpgrades::WhenItPays);
    ASSERT_FALSE(style.Efficient()) << "seed " << seed;
    EXPECT_EQ(style.largestLoad, again.largestLoad) << "seed " << seed;
    EXPECT_EQ(style.detoursPerMinute, again.detoursPerMinute) << "seed " << seed;
    EXPECT_EQ(style.upgrades, again.upgrades) << "seed " << seed;
    EXPECT_GE(style.smallestLoad, 8.0f) << "seed " << seed;
    EXPECT_GE(style.largestLoad, style.smallestLoad) << "seed " << seed;
    EXPECT_LE(style.staysOnOffer, 0.6f) << "seed " << seed << ": it must sail some day";
    habits.insert(style.upgrades);
    loads.insert(static_cast<int>(style.smallestLoad));
    switchers += style.switchesPerMinute > 0.0f ? 1 : 0;
    stayers += style.staysOnOffer > 0.0f ? 1 : 0;
  }
  EXPECT_EQ(habits.size(), 3u);
  EXPECT_GE(loads.size(), 10u);
  EXPECT_GT(switchers, 20);
  EXPECT_LT(switchers, 80);
  EXPECT_GT(stayers, 90);
}

// Told to buy no level, no player buys one or leaves the mode it started in.
TEST(PlayStyle, WithoutUpgradesNoSeedBuysOrSwitches) {
  for (uint32_t seed = 1; seed < 200; ++seed) {
    const PlayStyle style = PlayStyle::FromSeed(seed, pc::AutoplayUpgrades::Never);
    EXPECT_EQ(style.upgrades, UpgradeHabit::Never) << "seed " << seed;
    EXPECT_EQ(style.switchesPerMinute, 0.0f) << "seed " << seed;
  }
}

// The player's own stream starts elsewhere than the game's stream of the same seed, so the
// game's draws (flying coins, props) are not the player's.
TEST(PlayStyle, ItsStreamIsNotTheGames) {
  std::set<uint32_t> streams;
  for (uint32_t seed = 0; seed < 1000; ++seed) {
    EXPECT_NE(PlayStyle::StreamSeed(seed), seed);
    streams.insert(PlayStyle::StreamSeed(seed));
  }
  EXPECT_EQ(streams.size(), 1000u) << "two seeds share a player's stream";
}

}  // namespace
