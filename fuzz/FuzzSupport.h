#pragma once

#include <unistd.h>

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
