#include "engine/app/ProgressLine.h"

#include <cstdio>

namespace pc {

std::string ProgressLine::Line(double gameTime, double wallTime, const std::string& text) {
  const double wall = wallTime - lastWall_;
  const double speed = wall > 0.0 ? (gameTime - lastGame_) / wall : 0.0;
  lastGame_ = gameTime;
  lastWall_ = wallTime;
  char tail[96];
  std::snprintf(tail, sizeof tail, "time %.0f s, speed %.1f game s per wall s", gameTime, speed);
  return "pebblecove: " + (text.empty() ? std::string() : text + ", ") + tail;
}

std::string ProgressLine::Update(double gameTime, double wallTime,
                                 const std::function<std::string()>& gameText) {
  if (!terminal_) {
    if (gameTime + 1e-6 < next_) return {};
    // A slow frame may step over a mark; the line says the time it was written at.
    while (next_ <= gameTime + 1e-6) next_ += interval_;
    return Line(gameTime, wallTime, gameText ? gameText() : std::string()) + "\n";
  }
  if (lastDraw_ >= 0.0 && wallTime - lastDraw_ < kTerminalRefresh) return {};
  lastDraw_ = wallTime;
  std::string line = Line(gameTime, wallTime, gameText ? gameText() : std::string());
  const size_t width = line.size();
  // Blanks wipe what a longer previous line left behind.
  if (width < shownWidth_) line.append(shownWidth_ - width, ' ');
  shownWidth_ = width;
  return "\r" + line;
}

std::string ProgressLine::Finish() {
  if (!terminal_ || shownWidth_ == 0) return {};
  shownWidth_ = 0;
  return "\n";
}

}  // namespace pc
