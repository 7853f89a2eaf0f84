#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs a whole shell command line (its output as the command sends it) and waits for it.
inline RunResult RunShell(const std::string& command) {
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

// Runs the real game binary with `args`, as a shell would, and waits for it to end.
inline RunResult RunGame(const std::string& args) {
  return RunShell(std::string(PEBBLECOVE_BINARY) + " " + args + " 2>&1");
}

// RunGame, with `prefix` before the binary, e.g. to run it as another user.
inline RunResult RunGameAs(const std::string& prefix, const std::string& args) {
  return RunShell(prefix + PEBBLECOVE_BINARY + " " + args + " 2>&1");
}

// RunGame, with the game killed after `seconds` should it hang: a safety net for tests of what
// once hung the start, never what they check. Killed so, the status is 137.
inline RunResult RunGameKilledAfter(int seconds, const std::string& args) {
  return RunShell("timeout -s KILL " + std::to_string(seconds) + " " +
                  std::string(PEBBLECOVE_BINARY) + " " + args + " 2>&1");
}

// The file's JSON, or a discarded value when it is missing or broken.
inline nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace pctest

namespace pctest {

// The real game binary running beside the test, its standard output read line by line (which
// waits for the game, not for a clock).
class RunningGame {
 public:
  explicit RunningGame(const std::string& args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const std::string command = "exec " + std::string(PEBBLECOVE_BINARY) + " " + args;
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    output_ = fdopen(out[0], "r");
  }
  ~RunningGame() {
    Kill(SIGKILL);
    if (output_ != nullptr) fclose(output_);
  }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // The next line the game prints; empty once its output has ended.
  std::string ReadLine() {
    std::array<char, 512> buffer{};
    if (output_ == nullptr ||
        fgets(buffer.data(), static_cast<int>(buffer.size()), output_) == nullptr) {
      return {};
    }
    return buffer.data();
  }
  // Sends the signal and waits for the game to end; its raw wait status.
  int Kill(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

}  // namespace pctest
