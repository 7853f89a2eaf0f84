#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// In rising order: chatter for whoever traces the game, what it does, what went wrong but
// was mended, and what stops it.
enum class LogLevel { Debug, Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);
// "debug", "info", "warning" or "error"; nullopt for anything else.
std::optional<LogLevel> ParseLogLevel(std::string_view text);

// One line of the engine's log. Texts are kept exactly as the caller wrote them:
// tests compare them byte for byte, Chinese lines included.
struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

// Process-wide log. Lines go to every installed sink, whatever their level; with no sink
// installed, those at the output level or above go to standard error as "[debug] text",
// "[info] text", "[warning] text" or "[error] text".
class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  // Warnings and errors only, unless the player asks for more (--log-level).
  static constexpr LogLevel kDefaultOutputLevel = LogLevel::Warning;

  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Suppresses the standard-error writer while a sink is installed (tests keep their output quiet).
  static void SetQuietWhenCaptured(bool quiet);
  // The least level standard error is given; sinks are given every line.
  static void SetOutputLevel(LogLevel level);
  static LogLevel OutputLevel();
};

// Collects every log line while it lives, debug lines included; tests read `lines`.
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
