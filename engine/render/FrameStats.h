#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace pc {

// Wall-clock frame times of a windowed run, for --frame-stats.
class FrameStats {
 public:
  void Add(double seconds) { samples_.push_back(seconds); }
  // A frame that took a checkpoint: counted with the others, and its time kept apart too.
  void AddCheckpointFrame(double seconds) {
    Add(seconds);
    slowestCheckpointFrame_ = std::max(slowestCheckpointFrame_, seconds);
  }
  double SlowestCheckpointFrame() const { return slowestCheckpointFrame_; }
  int Count() const { return static_cast<int>(samples_.size()); }
  // Nearest-rank percentile (p in 0..100) in seconds; 0 with no samples.
  double Percentile(double p) const;
  double Median() const { return Percentile(50.0); }
  // "frame time: median 4.1 ms, p95 6.0 ms, p99 7.2 ms over 300 frames"
  std::string Summary() const;

 private:
  std::vector<double> samples_;
  double slowestCheckpointFrame_ = 0.0;
};

}  // namespace pc
