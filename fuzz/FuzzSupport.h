#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

// What the three fuzz targets share: a quiet log and a scratch folder per process.
namespace pcfuzz {

// The game's warnings about a broken file are its expected answer, and writing them for every
// input would take most of the time; PEBBLECOVE_FUZZ_LOG=1 shows them when looking at one input.
inline void QuietLog() {
  static const bool quiet = [] {
    if (std::getenv("PEBBLECOVE_FUZZ_LOG") != nullptr) return false;
    pc::Log::SetQuietWhenCaptured(true);
    pc::Log::AddSink([](const pc::LogLine&) {});
    return true;
  }();
  (void)quiet;
}

// Counts the input in the file PEBBLECOVE_FUZZ_RUN_COUNTER names (eight bytes, a native
// 64-bit count), when it does. libFuzzer's fork mode runs the inputs in child processes and
// counts only the jobs that finished; every process of a run adds to this one count, so a run
// says how far it went, to the last input. Without the variable nothing is counted.
inline void CountRun() {
  static std::atomic<uint64_t>* const count = []() -> std::atomic<uint64_t>* {
    const char* file = std::getenv("PEBBLECOVE_FUZZ_RUN_COUNTER");
    if (file == nullptr || *file == '\0') return nullptr;
    const int fd = ::open(file, O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* shared =
        sizeof(uint64_t) <= static_cast<size_t>(::lseek(fd, 0, SEEK_END))
            ? ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
            : MAP_FAILED;
    ::close(fd);
    if (shared == MAP_FAILED) return nullptr;
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "shared between processes");
    return static_cast<std::atomic<uint64_t>*>(shared);
  }();
  if (count != nullptr) count->fetch_add(1, std::memory_order_relaxed);
}

// A folder of this process under the system's temporary folder, removed when it exits.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view name) {
    path_ = std::filesystem::temp_directory_path() /
            ("pebblecove-fuzz-" + std::string(name) + "-" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Leaves the folder empty, as a fresh run finds it.
  void Clear() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace pcfuzz
