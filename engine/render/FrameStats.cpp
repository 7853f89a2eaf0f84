#include "engine/render/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pc {

double FrameStats::Percentile(double p) const {
  if (samples_.empty()) return 0.0;
  std::vector<double> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  const double clamped = std::clamp(p, 0.0, 100.0);
  // Nearest rank: the smallest sample with at least p percent of the samples at or below it.
  const auto rank =
      static_cast<size_t>(std::ceil(clamped / 100.0 * static_cast<double>(sorted.size())));
  return sorted[rank == 0 ? 0 : rank - 1];
}

std::string FrameStats::Summary() const {
  char line[160];
  std::snprintf(line, sizeof line,
                "frame time: median %.2f ms, p95 %.2f ms, p99 %.2f ms over %d frames",
                Median() * 1000.0, Percentile(95.0) * 1000.0, Percentile(99.0) * 1000.0, Count());
  return line;
}

}  // namespace pc
