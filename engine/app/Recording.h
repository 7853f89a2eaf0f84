#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/InputState.h"

namespace pc {

class World;

// The first line of a recording (--record FILE): what the game was started with, so that a
// replay (--script FILE) starts the same game.
//   {"recording":1,"content":"9f0c...","seed":1,"frameTime":0.016666668,
//    "screen":[540,960],"menus":true,"title":true,"save":{"Coin":{"type":"int","value":30}}}
// `save` is the save the game started from, every key as the state dump shows it.
struct RecordingHeader {
  static constexpr int kFormat = 1;

  std::string content;
  std::optional<uint32_t> seed;
  std::optional<float> frameTime;
  std::optional<Vec2> screen;
  std::optional<bool> menus;
  std::optional<bool> title;
  std::optional<nlohmann::json> save;

  nlohmann::json ToJson() const;
  // Fields that are missing or of the wrong kind are left out, each named in `problems`.
  static RecordingHeader FromJson(const nlohmann::json& json, std::vector<std::string>& problems);
};

// A fingerprint of every file under the content folder (their paths and bytes, a JSON file's
// without the spacing between its tokens), so that a recording made with other islands says so
// when it is replayed. A few milliseconds for the game's content.
std::string ContentFingerprint(const std::filesystem::path& folder);
// The same kind of fingerprint of a text (a recording's checks of the game's state).
std::string TextFingerprint(std::string_view text);

// A float as the shortest decimal that reads back as the same float.
std::string ShortFloat(float value);

// Writes the input of the game being played as a script that --script replays frame by frame
// ("f" is the frame, counted from 1): each frame's step when it changes, the screen's size when
// it changes, the joystick when it moves, every key and pointer event, what the system told
// the game, and every so often a check of the game's state, by which a replay finds where it
// stopped following. The last line is a quit in the last frame played: a recording without it
// was cut short.
class InputRecorder {
 public:
  // A check line every this many frames (once a second at 60 frames a second).
  static constexpr int64_t kCheckEvery = 60;

  // nullptr with a one-line `error` when the file cannot be written.
  static std::unique_ptr<InputRecorder> Open(const std::filesystem::path& file,
                                             std::string& error);

  const std::filesystem::path& File() const { return file_; }

  void WriteHeader(const RecordingHeader& header);
  // Before frame `frame` runs with `step` seconds.
  void BeforeFrame(World& world, int64_t frame, float step);
  // What the system told the game before frame `frame` ("focus-lost", "pause"...).
  void App(int64_t frame, std::string_view name);
  void Teleport(int64_t frame, std::string_view path);
  // An input source that tells the recorder the joystick's direction in the input phase,
  // after every other source has set it: added last.
  std::unique_ptr<InputSource> MakeJoystickTap();
  // After a frame: its key and pointer events, and the check when one is due.
  void AfterFrame(World& world, const std::function<std::string()>& digest);
  // The last frame's check and the quit line; writes everything out. Idempotent.
  void Finish(World& world, const std::function<std::string()>& digest);
  // Writes out what is buffered (a page's download reads the file).
  void Flush();

 private:
  class JoystickTap;
  InputRecorder(std::filesystem::path file, std::ofstream out);
  void NoteJoystick(World& world);
  void Line(int64_t frame, std::string_view rest);

  std::filesystem::path file_;
  std::ofstream out_;
  uint64_t bytes_ = 0;
  bool warnedSize_ = false;
  bool finished_ = false;
  std::optional<float> step_;
  std::optional<Vec2> screen_;
  Vec2 joystick_{0.0f};
  int64_t lastCheck_ = 0;
};

}  // namespace pc
