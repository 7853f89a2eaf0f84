#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace pc {

// How long each step of the start took, up to the first frame: a debug line a step
// ("start-up: content read and checked 152.4 ms"), the time since the step before (or since
// StartupTimes::Begin). The page's start is slower than the desktop's, and each step's share of
// it is what says where a quicker start is to be found (--log-level debug, ?log-level=debug).
class StartupTimes {
 public:
  static void Begin() { Last() = std::chrono::steady_clock::now(); }
  static void Step(std::string_view done) {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double, std::milli> took = now - Last();
    Last() = now;
    if (Log::OutputLevel() != LogLevel::Debug) return;
    char ms[32];
    std::snprintf(ms, sizeof ms, " %.1f ms", took.count());
    Log::Debug("start-up: " + std::string(done) + ms);
  }

 private:
  static std::chrono::steady_clock::time_point& Last() {
    static std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    return last;
  }
};

}  // namespace pc
