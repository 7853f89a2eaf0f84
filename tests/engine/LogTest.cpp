/*
 * Checks what the log passes to captures and to standard error, and how level names parse. The
 * output test runs its log calls through StandardErrorOf, which points the process's standard
 * error at a temporary file and reads it back. Descriptor, output level and quiet setting are
 * shared by the whole process, so each is put back after use.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

TEST(Log, CaptureKeepsExactTextAndLevel) {
  pc::LogCapture capture;
  pc::Log::Warning("No resource at Prefabs/UI/Missing");
  pc::Log::Info("plain");
  // Stops the test here on a wrong count, since the next lines index the result.
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].level, pc::LogLevel::Warning);
  EXPECT_EQ(capture.Lines()[0].text, "No resource at Prefabs/UI/Missing");
  EXPECT_EQ(capture.Count("plain"), 1);
}

// What standard error is given while `write` runs, with the output level at `level`.
std::string StandardErrorOf(pc::LogLevel level, const std::function<void()>& write) {
  pctest::TempDir dir;
  const std::string file = (dir.Path() / "stderr.txt").string();
  // Sends text buffered earlier to the old destination, so it can't land in the file.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(into, 0);
  dup2(into, STDERR_FILENO);
  // Descriptor 2 now refers to the file by itself, so this one is no longer needed.
  close(into);
  const pc::LogLevel before = pc::Log::OutputLevel();
  pc::Log::SetOutputLevel(level);
  write();
  pc::Log::SetOutputLevel(before);
  // Must come before the descriptor is restored, or buffered lines would go to the real standard
  // error and be missing from the result.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  if (std::FILE* in = std::fopen(file.c_str(), "r")) {
    // A line longer than 255 characters arrives in pieces, which the appending joins again.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) text += buffer;
    std::fclose(in);
  }
  return text;
}

// Each output level shows its own lines and those above; a capture (as the tests hold) is
// given every line, debug ones included, whatever standard error shows.
TEST(Log, OutputLevelFiltersStandardErrorButNotCaptures) {
  struct Case {
    pc::LogLevel level;
    std::string shown;
  };
  const Case cases[] = {
      {pc::LogLevel::Debug, "[debug] True\n[info] opened\n[warning] mended\n[error] stopped\n"},
      {pc::LogLevel::Info, "[info] opened\n[warning] mended\n[error] stopped\n"},
      {pc::LogLevel::Warning, "[warning] mended\n[error] stopped\n"},
      {pc::LogLevel::Error, "[error] stopped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(pc::LogLevelName(c.level)));
    std::vector<pc::LogLine> captured;
    const std::string shown = StandardErrorOf(c.level, [&] {
      pc::LogCapture capture;
      // The capture is alive during these calls, and the test needs their lines on standard error
      // as well.
      pc::Log::SetQuietWhenCaptured(false);
      pc::Log::Debug("True");
      pc::Log::Info("opened");
      pc::Log::Warning("mended");
      pc::Log::Error("stopped");
      pc::Log::SetQuietWhenCaptured(true);
      // Copied out because the capture ends with the lambda, before the checks below.
      captured = capture.Lines();
    });
    EXPECT_EQ(shown, c.shown);
    ASSERT_EQ(captured.size(), 4u);
    EXPECT_EQ(captured[0].level, pc::LogLevel::Debug);
    EXPECT_EQ(captured[0].text, "True");
  }
  EXPECT_EQ(pc::Log::OutputLevel(), pc::Log::kDefaultOutputLevel);
  EXPECT_EQ(pc::Log::kDefaultOutputLevel, pc::LogLevel::Warning);
}

TEST(Log, LevelNamesReadBackAndNothingElseIsALevel) {
  for (pc::LogLevel level :
       {pc::LogLevel::Debug, pc::LogLevel::Info, pc::LogLevel::Warning, pc::LogLevel::Error}) {
    EXPECT_EQ(pc::ParseLogLevel(pc::LogLevelName(level)), level);
  }
  // Near misses: wrong case, a short form, a trailing space and a digit must all be refused, so
  // only the exact name parses.
  for (const char* bad : {"", "Debug", "WARNING", "warn", "verbose", "info ", "3"}) {
    EXPECT_EQ(pc::ParseLogLevel(bad), std::nullopt) << '"' << bad << '"';
  }
}

}  // namespace
