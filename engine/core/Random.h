#pragma once

#include <cstdint>
#include <random>

namespace pc {

// Seeded uniform random numbers. The mapping from the generator's bits to floats is our own,
// so a seed gives the same game on every compiler and standard library.
class Random {
 public:
  explicit Random(uint32_t seed = 1) : engine_(seed) {}

  void Seed(uint32_t seed) { engine_.seed(seed); }
  // [0, 1)
  float Value() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }
  // [min, max]
  float Range(float min, float max) { return min + (max - min) * Value(); }
  // [min, max): the upper bound is excluded, as for picking an index.
  int Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<uint32_t>(max - min);
    return min + static_cast<int>(engine_() % span);
  }

 private:
  std::mt19937 engine_;
};

}  // namespace pc
