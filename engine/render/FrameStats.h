#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pc {

// Wall-clock frame times of a run, for --frame-stats. The times are counted in buckets rather
// than kept, so a ten-hour run holds no more than a minute's: under 0.1 s each bucket is
// 0.01 ms wide, under 1 s 0.1 ms, and above that each is 0.1% wider than the one before it
// (frames past an hour share the last). A percentile is the shortest time seen in the bucket
// that holds its rank, so it is off from the exact one by less than that bucket's width, and
// exact when the bucket's frames took the same time; the shortest and longest are exact.
class FrameStats {
 public:
  static constexpr double kFineWidth = 1e-5;
  static constexpr double kFineEnd = 0.1;
  static constexpr double kCoarseWidth = 1e-4;
  static constexpr double kCoarseEnd = 1.0;
  static constexpr double kGrowth = 1e-3;  // each bucket past kCoarseEnd, wider by this share
  static constexpr double kLongestCounted = 3600.0;

  void Add(double seconds);
  // A frame that took a checkpoint: counted with the others, and its time kept apart too.
  void AddCheckpointFrame(double seconds) {
    Add(seconds);
    slowestCheckpointFrame_ = std::max(slowestCheckpointFrame_, seconds);
  }
  double SlowestCheckpointFrame() const { return slowestCheckpointFrame_; }
  int Count() const { return static_cast<int>(std::min<uint64_t>(count_, INT32_MAX)); }
  // Nearest-rank percentile (p in 0..100) in seconds; 0 with no samples.
  double Percentile(double p) const;
  double Median() const { return Percentile(50.0); }
  // "frame time: median 4.1 ms, p95 6.0 ms, p99 7.2 ms over 300 frames"
  std::string Summary() const;
  // What the counts take in memory: the same after ten frames as after ten million.
  size_t HeldBytes() const { return buckets_.capacity() * sizeof(Bucket); }

 private:
  struct Bucket {
    uint64_t count = 0;
    double shortest = std::numeric_limits<double>::infinity();
  };
  static size_t BucketOf(double seconds);

  // Made at the first frame: a run without --frame-stats holds none.
  std::vector<Bucket> buckets_;
  uint64_t count_ = 0;
  double shortest_ = std::numeric_limits<double>::infinity();
  double longest_ = 0.0;
  double slowestCheckpointFrame_ = 0.0;
};

}  // namespace pc
