#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputState.h"

namespace pc {

class World;

// Timed input from a --script file, one JSON object a line:
//   {"t":1.5,"joystick":[0,1]}   the joystick direction, held until the next joystick line
//   {"t":3,"key":"A"}            one press of a key (down this frame, up the next)
//   {"t":4,"click":"UIRoot/Panel(Clone)/Button"}   a press and release at that element's centre
//   {"t":5,"teleport":"Levels/Level0/Shop"}        the object tagged "Player" to that object
//   {"t":6,"app":"focus-lost"}   what the system tells a windowed game: "focus-lost",
//                                "focus-gained", "will-enter-background", "terminating"
//   {"t":9,"quit":true}          an orderly quit at the end of the frame
// `t` is game time in seconds; each line runs in the first frame that reaches it. A line that
// does not parse, or names an object that is not there when it runs, gets a warning
// "<file>:<line>: ..." and the run goes on.
class ScriptPlayer : public InputSource {
 public:
  // Script clicks use a pointer of their own, so they never disturb a real mouse or finger.
  static constexpr int kPointerId = 90;

  // nullptr with `error` when the file cannot be read; bad lines only warn.
  static std::unique_ptr<ScriptPlayer> Load(const std::filesystem::path& file, std::string& error);
  ScriptPlayer(std::string sourceName, std::string_view text);

  void Poll(World& world, InputState& input) override;

  // Lines read and not run yet.
  int PendingCount() const { return static_cast<int>(lines_.size() - next_); }
  int LineCount() const { return static_cast<int>(lines_.size()); }

 private:
  enum class Action { Joystick, Key, Click, Teleport, App, Quit };
  struct Line {
    int number = 0;
    double t = 0.0;
    Action action = Action::Quit;
    std::string name;  // key, or object path
    Vec2 direction{0.0f};
  };

  std::optional<Line> ParseLine(std::string_view text, int number) const;
  void Run(World& world, InputState& input, const Line& line);
  void Warn(int number, const std::string& message) const;

  std::string sourceName_;
  std::vector<Line> lines_;
  size_t next_ = 0;
  std::optional<Vec2> heldDirection_;
  std::vector<InputEvent> releaseNextFrame_;
};

}  // namespace pc
