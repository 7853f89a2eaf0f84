#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace pctest {

struct RunResult {
  int status = -1;
  std::string output;  // standard error and output together
};

// Runs the real game binary with `args`, as a shell would, and waits for it to end.
inline RunResult RunGame(const std::string& args) {
  const std::string command = std::string(PEBBLECOVE_BINARY) + " " + args + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
    result.output += buffer.data();
  }
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// The same, with `prefix` before the binary, e.g. to run it as another user.
inline RunResult RunGameAs(const std::string& prefix, const std::string& args) {
  RunResult result;
  FILE* pipe = popen((prefix + PEBBLECOVE_BINARY + " " + args + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
    result.output += buffer.data();
  }
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// The file's JSON, or a discarded value when it is missing or broken.
inline nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace pctest
