#pragma once

// Internal to the tween module.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

// Records in fixed chunks: growing never moves a record, so a reference taken before a
// callback (which may start more tweens) still points at the same slot afterwards. Slots
// are reused through the owner's free list, never returned.
template <class T>
class RecordPool {
 public:
  static constexpr uint32_t kChunkBits = 6;
  static constexpr uint32_t kChunkSize = 1u << kChunkBits;

  uint32_t Size() const { return size_; }
  T& operator[](uint32_t index) {
    return (*chunks_[index >> kChunkBits])[index & (kChunkSize - 1)];
  }
  const T& operator[](uint32_t index) const {
    return (*chunks_[index >> kChunkBits])[index & (kChunkSize - 1)];
  }

  // A new slot at the end, default-constructed; returns its index.
  uint32_t Grow() {
    Reserve(size_ + 1);
    return size_++;
  }
  void Reserve(uint32_t count) {
    while (static_cast<uint32_t>(chunks_.size()) * kChunkSize < count) {
      chunks_.push_back(std::make_unique<std::array<T, kChunkSize>>());
    }
  }

 private:
  std::vector<std::unique_ptr<std::array<T, kChunkSize>>> chunks_;
  uint32_t size_ = 0;
};

}  // namespace pc
