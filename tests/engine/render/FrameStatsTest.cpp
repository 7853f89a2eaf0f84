#include <gtest/gtest.h>

#include "engine/render/FrameStats.h"

namespace {

TEST(FrameStats, NearestRankPercentilesOfAShuffledHundred) {
  pc::FrameStats stats;
  // 1..100 ms, added out of order.
  for (int i = 0; i < 100; ++i) stats.Add(((i * 37) % 100 + 1) / 1000.0);
  ASSERT_EQ(stats.Count(), 100);
  EXPECT_DOUBLE_EQ(stats.Median(), 0.050);
  EXPECT_DOUBLE_EQ(stats.Percentile(95), 0.095);
  EXPECT_DOUBLE_EQ(stats.Percentile(99), 0.099);
  EXPECT_DOUBLE_EQ(stats.Percentile(100), 0.100);
  EXPECT_DOUBLE_EQ(stats.Percentile(0), 0.001);
}

TEST(FrameStats, SmallAndEmptySamples) {
  pc::FrameStats stats;
  EXPECT_DOUBLE_EQ(stats.Median(), 0.0);
  stats.Add(0.004);
  EXPECT_DOUBLE_EQ(stats.Median(), 0.004);
  EXPECT_DOUBLE_EQ(stats.Percentile(99), 0.004);
  // With two samples the median is the lower one and p95 the higher (nearest rank, no blending).
  stats.Add(0.010);
  EXPECT_DOUBLE_EQ(stats.Median(), 0.004);
  EXPECT_DOUBLE_EQ(stats.Percentile(95), 0.010);
  // A single stall shows in p99 of a long run but not in the median.
  pc::FrameStats run;
  for (int i = 0; i < 199; ++i) run.Add(0.005);
  run.Add(0.250);
  EXPECT_DOUBLE_EQ(run.Median(), 0.005);
  EXPECT_DOUBLE_EQ(run.Percentile(99), 0.005);
  EXPECT_DOUBLE_EQ(run.Percentile(100), 0.250);
}

TEST(FrameStats, SummaryReportsMillisecondsAndCount) {
  pc::FrameStats stats;
  for (double ms : {4.0, 5.0, 6.0, 20.0}) stats.Add(ms / 1000.0);
  EXPECT_EQ(stats.Summary(),
            "frame time: median 5.00 ms, p95 20.00 ms, p99 20.00 ms over 4 frames");
}

}  // namespace
