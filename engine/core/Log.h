#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

// One line of the engine's log. Texts are kept exactly as the caller wrote them:
// tests compare them byte for byte, Chinese lines included.
struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

// Process-wide log. Lines go to every installed sink; with no sink installed they go
// to standard error as "[info] text", "[warning] text" or "[error] text".
class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Suppresses the standard-error writer while a sink is installed (tests keep their output quiet).
  static void SetQuietWhenCaptured(bool quiet);
};

// Collects every log line while it lives; tests read `lines`.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  int sinkId_ = -1;
};

}  // namespace pc
