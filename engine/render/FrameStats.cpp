#include "engine/render/FrameStats.h"

#include <cmath>
#include <cstdio>

namespace pc {
namespace {

constexpr size_t kFineBuckets = 10000;   // kFineEnd / kFineWidth
constexpr size_t kCoarseBuckets = 9000;  // (kCoarseEnd - kFineEnd) / kCoarseWidth
// Buckets from kCoarseEnd up to kLongestCounted, each kGrowth wider than the one before.
size_t GrowingBuckets() {
  static const auto count =
      static_cast<size_t>(std::ceil(std::log(FrameStats::kLongestCounted / FrameStats::kCoarseEnd) /
                                    std::log1p(FrameStats::kGrowth)));
  return count;
}

}  // namespace

size_t FrameStats::BucketOf(double seconds) {
  // Division and the logarithm keep the order of times, so buckets do too; the clamps catch
  // the rounding at each tier's end.
  if (seconds < kFineEnd) {
    return std::min(static_cast<size_t>(seconds / kFineWidth), kFineBuckets - 1);
  }
  if (seconds < kCoarseEnd) {
    const auto step = static_cast<size_t>((seconds - kFineEnd) / kCoarseWidth);
    return kFineBuckets + std::min(step, kCoarseBuckets - 1);
  }
  const double steps = std::log(seconds / kCoarseEnd) / std::log1p(kGrowth);
  const size_t last = GrowingBuckets();
  const size_t step = steps >= static_cast<double>(last) ? last : static_cast<size_t>(steps);
  return kFineBuckets + kCoarseBuckets + step;
}

void FrameStats::Add(double seconds) {
  // A clock that stepped back reads as an instant frame.
  if (!(seconds >= 0.0)) seconds = 0.0;
  if (buckets_.empty()) buckets_.resize(kFineBuckets + kCoarseBuckets + GrowingBuckets() + 1);
  Bucket& bucket = buckets_[BucketOf(seconds)];
  ++bucket.count;
  bucket.shortest = std::min(bucket.shortest, seconds);
  ++count_;
  shortest_ = std::min(shortest_, seconds);
  longest_ = std::max(longest_, seconds);
}

double FrameStats::Percentile(double p) const {
  if (count_ == 0) return 0.0;
  const double clamped = std::clamp(p, 0.0, 100.0);
  // Nearest rank: the smallest sample with at least p percent of the samples at or below it.
  auto rank = static_cast<uint64_t>(std::ceil(clamped / 100.0 * static_cast<double>(count_)));
  rank = std::clamp<uint64_t>(rank, 1, count_);
  if (rank == 1) return shortest_;
  if (rank == count_) return longest_;
  uint64_t seen = 0;
  for (const Bucket& bucket : buckets_) {
    seen += bucket.count;
    if (seen >= rank) return bucket.shortest;
  }
  return longest_;
}

std::string FrameStats::Summary() const {
  char line[160];
  std::snprintf(line, sizeof line,
                "frame time: median %.2f ms, p95 %.2f ms, p99 %.2f ms over %d frames",
                Median() * 1000.0, Percentile(95.0) * 1000.0, Percentile(99.0) * 1000.0, Count());
  return line;
}

}  // namespace pc
