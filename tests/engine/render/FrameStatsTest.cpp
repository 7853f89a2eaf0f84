#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The nearest-rank percentile of the samples themselves, by sorting them all.
double ExactPercentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
  return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

struct Distribution {
  std::string name;
  std::function<double(std::mt19937&)> draw;
};

// A long run's percentiles come from its buckets: never above the exact one, and below it by
// less than a bucket's width (0.01 ms under 0.1 s, 0.1 ms under 1 s, 0.1% above).
TEST(FrameStats, PercentilesOfLongRunsAreWithinABucketOfTheExactOnes) {
  using Uniform = std::uniform_real_distribution<double>;
  const Distribution distributions[] = {
      {"steady 60 Hz with jitter",
       [](std::mt19937& r) {
         return std::max(0.0, std::normal_distribution<double>(0.0167, 0.0015)(r));
       }},
      {"uniform 1 to 40 ms", [](std::mt19937& r) { return Uniform(0.001, 0.040)(r); }},
      {"two modes, 8 and 33 ms",
       [](std::mt19937& r) {
         return Uniform(0, 1)(r) < 0.7 ? Uniform(0.0078, 0.0082)(r) : Uniform(0.032, 0.034)(r);
       }},
      {"under a millisecond", [](std::mt19937& r) { return Uniform(0.00005, 0.0009)(r); }},
      {"stalls of 0.1 to 0.9 s in one frame of 30",
       [](std::mt19937& r) {
         return Uniform(0, 1)(r) < 1.0 / 30 ? Uniform(0.1, 0.9)(r) : Uniform(0.004, 0.006)(r);
       }},
      {"freezes of 1 to 30 s in one frame of 40",
       [](std::mt19937& r) {
         return Uniform(0, 1)(r) < 1.0 / 40 ? Uniform(1.0, 30.0)(r) : Uniform(0.010, 0.020)(r);
       }},
  };
  for (const Distribution& d : distributions) {
    std::mt19937 random(7);
    std::vector<double> samples(100000);
    pc::FrameStats stats;
    for (double& sample : samples) {
      sample = d.draw(random);
      stats.Add(sample);
    }
    ASSERT_EQ(stats.Count(), static_cast<int>(samples.size())) << d.name;
    for (const double p : {0.0, 50.0, 95.0, 99.0, 99.9, 100.0}) {
      const double exact = ExactPercentile(samples, p);
      const double width = exact < 0.1 ? 1e-5 : exact < 1.0 ? 1e-4 : exact * 1e-3;
      const double got = stats.Percentile(p);
      EXPECT_LE(got, exact) << d.name << ", p" << p;
      EXPECT_GT(got, exact - width) << d.name << ", p" << p;
      // Within 0.1 ms wherever a frame took under a second.
      if (exact < 1.0) {
        EXPECT_NEAR(got, exact, 1e-4) << d.name << ", p" << p;
      }
    }
    EXPECT_DOUBLE_EQ(stats.Percentile(0), *std::min_element(samples.begin(), samples.end()));
    EXPECT_DOUBLE_EQ(stats.Percentile(100), *std::max_element(samples.begin(), samples.end()));
  }
}

// Ten hours at a high frame rate once kept every frame time (57 MB) and sorted them at exit.
TEST(FrameStats, HoldsTheSameMemoryHoweverManyFrames) {
  pc::FrameStats stats;
  EXPECT_EQ(stats.HeldBytes(), 0u) << "a run without --frame-stats holds nothing";
  stats.Add(0.016);
  const size_t held = stats.HeldBytes();
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, 1u << 20);
  std::mt19937 random(3);
  std::exponential_distribution<double> frame(1.0 / 0.02);
  for (int i = 0; i < 2'000'000; ++i) stats.Add(frame(random));
  // Beyond every bucket, and what a clock may hand over by mistake.
  for (const double odd : {1e9, std::numeric_limits<double>::infinity(), -1.0,
                           std::numeric_limits<double>::quiet_NaN()}) {
    stats.Add(odd);
  }
  EXPECT_EQ(stats.HeldBytes(), held);
  EXPECT_EQ(stats.Count(), 2'000'005);
  EXPECT_EQ(stats.Percentile(0), 0.0) << "a clock that stepped back counts as an instant frame";
  EXPECT_EQ(stats.Percentile(100), std::numeric_limits<double>::infinity());
}

}  // namespace
