/*
 * Keeps keyframes ordered by time and interpolates between the two keys around the requested time.
 * The constructor's sort is what makes the binary search in Evaluate valid.
 */
#include "engine/core/Curve.h"

#include <algorithm>

namespace pc {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  // A stable sort keeps keys with equal times in the order given.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::Linear01() { return Curve({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}); }

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // Finds the first key strictly later than time; for a time between the end keys, its predecessor
  // exists.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
  const CurveKey& b = *next;
  const CurveKey& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Hermite basis; tangents are slopes per unit time, so they scale with the segment.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // With Linear01 at 0.25 the terms are 0 + 0.140625 + 0.15625 - 0.046875 = 0.25.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace pc
