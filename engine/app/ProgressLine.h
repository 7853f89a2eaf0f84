#pragma once

#include <functional>
#include <string>

namespace pc {

// Progress of a long headless run on standard error. Into a log (not a terminal) it writes one
// line every `interval` seconds of game time; on a terminal it keeps one line updated in place.
// Each line holds the game's own text, the game time and the speed in game seconds per wall
// second since the previous line.
class ProgressLine {
 public:
  static constexpr double kLogInterval = 60.0;
  static constexpr double kTerminalRefresh = 0.25;  // wall seconds between redraws

  explicit ProgressLine(bool terminal, double interval = kLogInterval)
      : terminal_(terminal), interval_(interval), next_(interval) {}

  // What to write now for the run at `gameTime` after `wallTime` wall seconds (empty: nothing);
  // `gameText` is asked only when a line is due.
  std::string Update(double gameTime, double wallTime,
                     const std::function<std::string()>& gameText);
  // What ends the display at the end of the run: the newline after an in-place line.
  std::string Finish();

 private:
  std::string Line(double gameTime, double wallTime, const std::string& text);

  bool terminal_;
  double interval_;
  double next_;
  double lastGame_ = 0.0;
  double lastWall_ = 0.0;
  double lastDraw_ = -1.0;
  size_t shownWidth_ = 0;
};

}  // namespace pc
