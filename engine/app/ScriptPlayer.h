#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Recording.h"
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
//
// A recording (--record) keys its lines by frame instead, "f" counted from 1, and starts with
// a header line (RecordingHeader); besides the lines above it holds
//   {"f":3,"keydown":"A"} {"f":4,"keyup":"A"}     a key going down or up
//   {"f":5,"pointer":"down","at":[270,480],"id":0,"button":0}   a pointer event ("down",
//                                "move", "up") in screen pixels from the bottom-left; "id" is
//                                -1 for the mouse (the default), "button" 0 unless said
//   {"f":1,"step":0.016666668}   the frame's time step, held until the next step line
//   {"f":1,"screen":[540,960]}   the screen's size from this frame on
//   {"f":7,"app":"focus-lost"}   told to the game before its frame, as the window tells it:
//                                also "pause" (Escape asked for the game's pause),
//                                "background" and "foreground" (the page hidden and shown)
//   {"f":60,"check":"0f3a..."}   the game's state after the frame, as StateDigest says it
// Lines for one frame run in the file's order. A replay stops, saying so in one line, at the
// first check the game does not meet, or at the last frame of a recording cut short (without
// its closing quit line).
class ScriptPlayer : public InputSource {
 public:
  // Script clicks use a pointer of their own, so they never disturb a real mouse or finger.
  static constexpr int kPointerId = 90;

  // nullptr with `error` when the file cannot be read; bad lines only warn.
  static std::unique_ptr<ScriptPlayer> Load(const std::filesystem::path& file, std::string& error);
  ScriptPlayer(std::string sourceName, std::string_view text);

  void Poll(World& world, InputState& input) override;

  // The header when the script is a recording.
  const std::optional<RecordingHeader>& Header() const { return header_; }
  // The time step of `frame`: the last step line at or before it, else `fallback`.
  float StepFor(int64_t frame, float fallback);
  // Before `frame` runs: the screen lines (set on the world's screen) and the app lines, each
  // handed to `tell`.
  void BeforeFrame(World& world, int64_t frame, const std::function<void(const std::string&)>& tell);
  // After a frame: its check against `digest`, and the end of a recording cut short. Either
  // stops the replay with one warning and an orderly quit.
  void AfterFrame(World& world, const std::function<std::string()>& digest);
  // Told of every teleport as it is made (a recording keeps them).
  void OnTeleport(std::function<void(int64_t frame, const std::string& path)> listener) {
    teleportListener_ = std::move(listener);
  }
  // Where the replay stopped short of the recording, or empty.
  const std::string& StoppedAt() const { return stoppedAt_; }

  // Lines read and not run yet.
  int PendingCount() const {
    return static_cast<int>(lines_.size() - next_ + framed_.size() - nextFramed_ +
                            beforeFrame_.size() - nextBeforeFrame_ + checks_.size() - nextCheck_);
  }
  int LineCount() const {
    return static_cast<int>(lines_.size() + framed_.size() + beforeFrame_.size() +
                            steps_.size() + checks_.size());
  }

 private:
  enum class Action {
    Joystick,
    Key,
    Click,
    Teleport,
    App,
    Quit,
    KeyDown,
    KeyUp,
    Pointer,
    Step,
    Screen,
    Check
  };
  struct Line {
    int number = 0;
    double t = 0.0;
    int64_t frame = 0;  // 0: timed by `t`
    Action action = Action::Quit;
    std::string name;  // key, object path, app event or check
    Vec2 direction{0.0f};  // joystick, pointer position, screen size
    float step = 0.0f;
    InputEvent::Kind pointer = InputEvent::Kind::PointerDown;
    int pointerId = kMousePointerId;
    int button = 0;
  };

  std::optional<Line> ParseLine(std::string_view text, int number) const;
  void Run(World& world, InputState& input, const Line& line);
  void Warn(int number, const std::string& message) const;
  void Stop(World& world, int number, const std::string& message);

  std::string sourceName_;
  std::optional<RecordingHeader> header_;
  std::vector<Line> lines_;
  size_t next_ = 0;
  // Lines keyed by frame, each list in frame order.
  std::vector<Line> framed_;
  size_t nextFramed_ = 0;
  std::vector<Line> beforeFrame_;
  size_t nextBeforeFrame_ = 0;
  std::vector<Line> steps_;
  size_t nextStep_ = 0;
  std::optional<float> step_;
  std::vector<Line> checks_;
  size_t nextCheck_ = 0;
  // A recording's last frame, and the line it ends on, when it ends without its quit.
  int64_t cutShortAt_ = 0;
  int cutShortLine_ = 0;
  std::string stoppedAt_;
  std::function<void(int64_t, const std::string&)> teleportListener_;
  std::optional<Vec2> heldDirection_;
  std::vector<InputEvent> releaseNextFrame_;
};

}  // namespace pc
