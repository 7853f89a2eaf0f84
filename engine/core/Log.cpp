/*
 * Hands each log line to the installed sinks and, when the settings allow, to standard error. The
 * level shorthands all go through Write, which reads the sinks and output settings from one
 * process-wide state that the setters change. LogCapture is a client of the same sink list: it
 * registers when built, gathers lines while it lives and unregisters when destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace pc {
namespace {

struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool quietWhenCaptured = true;
  LogLevel outputLevel = Log::kDefaultOutputLevel;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (text == LogLevelName(level)) return level;
  }
  return std::nullopt;
}

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  const LogLine line{level, std::string(text)};
  // Copy: a sink may remove itself while being called.
  const auto sinks = state.sinks;
  for (const auto& [id, sink] : sinks) sink(line);
  // With the defaults, an Info line reaches only sinks, and an Error line is printed only while no
  // sink is installed.
  if (level >= state.outputLevel && (sinks.empty() || !state.quietWhenCaptured)) {
    // A string_view need not end in a null, so each length is passed as the precision.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), static_cast<int>(text.size()), text.data());
  }
}

int Log::AddSink(Sink sink) {
  LogState& state = State();
  // Ids count up from 1 and are not reused, so removing a stale id leaves later sinks alone.
  const int id = state.nextId++;
  state.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }

void Log::SetQuietWhenCaptured(bool quiet) { State().quietWhenCaptured = quiet; }

void Log::SetOutputLevel(LogLevel level) { State().outputLevel = level; }

LogLevel Log::OutputLevel() { return State().outputLevel; }

LogCapture::LogCapture() {
  // The sink keeps this object's address, so the destructor has to remove it.
  sinkId_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace pc
