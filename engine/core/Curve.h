#pragma once

#include <vector>

namespace pc {

// A curve of keyframes with tangents, evaluated as cubic Hermite segments; used for tween
// easing and authored in content as [[time, value, inTangent, outTangent], ...].
struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);

  static Curve Linear01();

  // Clamped to the first and last key outside their times.
  float Evaluate(float time) const;
  const std::vector<CurveKey>& Keys() const { return keys_; }
  bool Empty() const { return keys_.empty(); }

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace pc
