/*
 * Writes a run's input as a script of one JSON object per line, under a header that this code also
 * reads back. WriteHeader goes first, since it sets the step and screen size that BeforeFrame
 * compares with. After that, BeforeFrame notes changes of either, the joystick tap notes direction
 * changes when polled, and AfterFrame adds the frame's events and a periodic digest. These lines
 * all pass through Line, which counts the bytes, until Finish writes the closing quit and later
 * notes are dropped. The fingerprints are separate: they hash a content folder or a text into 16
 * hex digits.
 */
#include "engine/app/Recording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/Joystick.h"

namespace pc {
namespace {

// FNV-1a, 64 bits: cheap, and plenty to tell two content folders apart.
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Continues a running hash, so mixing "ab" equals mixing "a" and then "b". Callers that need to
// keep fields apart must mix in a boundary themselves.
void Mix(uint64_t& hash, std::string_view bytes) {
  for (const char c : bytes) {
    // Without the cast, bytes above 127 would sign-extend where char is signed, and the hash would
    // differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
}

// A JSON file's bytes without the spacing between its tokens (strings keep theirs): the web
// page packs its content that way (tools/web/pack_content.py), and a recording made there names
// the same content as the desktop's pretty-printed files.
std::string WithoutJsonSpacing(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  JsonStringScan scan;
  for (const char c : bytes) {
    // The scan is asked first so that it sees every byte, spacing included, and keeps track of the
    // quotes. {"a b": 1} becomes {"a b":1}.
    if (scan.InString(c) || (c != ' ' && c != '\t' && c != '\n' && c != '\r')) out.push_back(c);
  }
  return out;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Every kind but down and move reads as "up", so key events must be sorted out before this is
// called.
const char* PointerPhase(InputEvent::Kind kind) {
  switch (kind) {
    case InputEvent::Kind::PointerDown:
      return "down";
    case InputEvent::Kind::PointerMove:
      return "move";
    default:
      return "up";
  }
}

// The dump escapes quotes and line breaks, which keeps a record on one line. Invalid UTF-8 is
// replaced, where the default handler would throw.
std::string Quoted(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Pair(Vec2 v) { return "[" + ShortFloat(v.x) + "," + ShortFloat(v.y) + "]"; }

}  // namespace

std::string ShortFloat(float value) {
  // JSON has no way to write NaN or infinity.
  if (!std::isfinite(value)) return "0";
  // The fewest significant digits that read back, as the script reader reads them (a double
  // made a float); nine always do. (Not every standard library has to_chars for floats.)
  char text[32];
  // Whole pixels and steps read as themselves ("1080", not "1.08e+03").
  if (std::trunc(value) == value && std::abs(value) < 1e9f) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
  }
  // 0.1f stops at one digit. A 60th of a second needs eight, "0.016666668", because seven read
  // back as a neighbouring float.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (static_cast<float>(std::strtod(text, nullptr)) == value) break;
  }
  return text;
}

std::string ContentFingerprint(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // The walk's order is the file system's: sorted, the same folder always reads alike.
  std::sort(files.begin(), files.end());
  uint64_t hash = kFnvOffset;
  for (const auto& file : files) {
    // Relative paths with forward slashes keep the folder's location and the system's separator
    // out of the hash.
    Mix(hash, file.lexically_relative(folder).generic_string());
    // The zero byte ends the path. Without it, path "a" with 12 bytes and path "a1" with 2 bytes
    // would both start as "a12". The length is given because a plain "\0" literal would convert to
    // an empty view.
    Mix(hash, std::string_view("\0", 1));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.extension() == ".json") bytes = WithoutJsonSpacing(bytes);
    // The size is taken after the spacing is stripped, otherwise packed and pretty-printed files
    // would still differ.
    Mix(hash, std::to_string(bytes.size()));
    Mix(hash, bytes);
  }
  return Hex(hash);
}

std::string TextFingerprint(std::string_view text) {
  uint64_t hash = kFnvOffset;
  Mix(hash, text);
  return Hex(hash);
}

// Unset optionals leave no key, so FromJson can tell "not recorded" from a recorded false or 0.
nlohmann::json RecordingHeader::ToJson() const {
  nlohmann::json j;
  j["recording"] = kFormat;
  j["content"] = content;
  if (seed) j["seed"] = *seed;
  if (frameTime) j["frameTime"] = *frameTime;
  if (screen) j["screen"] = {screen->x, screen->y};
  if (menus) j["menus"] = *menus;
  if (title) j["title"] = *title;
  if (save) j["save"] = *save;
  return j;
}

// Expects an object that has the "recording" key. A bad value adds a line to `problems` and leaves
// its field at the default, while the other keys are still read.
RecordingHeader RecordingHeader::FromJson(const nlohmann::json& j,
                                          std::vector<std::string>& problems) {
  RecordingHeader header;
  auto bad = [&](const char* key, const char* wanted) {
    problems.push_back(std::string("header key \"") + key + "\" expects " + wanted +
                       "; left out");
  };
  if (!j["recording"].is_number_integer() || j["recording"].get<int64_t>() != kFormat) {
    problems.push_back("header key \"recording\" expects " + std::to_string(kFormat) +
                       " (this game's recordings); read as one");
  }
  if (j.contains("content")) {
    if (j["content"].is_string()) {
      header.content = j["content"].get<std::string>();
    } else {
      bad("content", "a text");
    }
  }
  if (j.contains("seed")) {
    const nlohmann::json& v = j["seed"];
    // The range is checked at 64 bits before narrowing, since 4294967296 would otherwise turn into
    // seed 0. Negative and fractional numbers fail the unsigned test.
    if (v.is_number_unsigned() && v.get<uint64_t>() <= UINT32_MAX) {
      header.seed = static_cast<uint32_t>(v.get<uint64_t>());
    } else {
      bad("seed", "a whole number from 0 to 4294967295");
    }
  }
  if (j.contains("frameTime")) {
    const nlohmann::json& v = j["frameTime"];
    if (v.is_number() && v.get<double>() > 0.0 && v.get<double>() <= 1.0) {
      header.frameTime = static_cast<float>(v.get<double>());
    } else {
      bad("frameTime", "seconds above 0, at most 1");
    }
  }
  if (j.contains("screen")) {
    const nlohmann::json& v = j["screen"];
    auto side = [](const nlohmann::json& s) {
      return s.is_number() && s.get<double>() >= 1.0 && s.get<double>() <= 65536.0;
    };
    if (v.is_array() && v.size() == 2 && side(v[0]) && side(v[1])) {
      header.screen = Vec2(v[0].get<float>(), v[1].get<float>());
    } else {
      bad("screen", "[width, height] in pixels, each from 1 to 65536");
    }
  }
  // Below, any key other than "menus" is stored as the title flag, so a third key would need a
  // case of its own.
  for (const char* key : {"menus", "title"}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_boolean()) {
      bad(key, "true or false");
      continue;
    }
    (std::string_view(key) == "menus" ? header.menus : header.title) = j[key].get<bool>();
  }
  if (j.contains("save")) {
    if (j["save"].is_object()) {
      header.save = j["save"];
    } else {
      bad("save", "an object of keys");
    }
  }
  return header;
}

// Leaves the input untouched and uses its poll only to look at the joystick. It holds a reference,
// so the recorder must outlive it.
class InputRecorder::JoystickTap : public InputSource {
 public:
  explicit JoystickTap(InputRecorder& recorder) : recorder_(recorder) {}
  void Poll(World& world, InputState& /*input*/) override { recorder_.NoteJoystick(world); }

 private:
  InputRecorder& recorder_;
};

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::filesystem::path& file,
                                                   std::string& error) {
  // Opening already empties an existing file, before any header is written.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write recording " + file.string();
    return nullptr;
  }
  return std::unique_ptr<InputRecorder>(new InputRecorder(file, std::move(out)));
}

InputRecorder::InputRecorder(std::filesystem::path file, std::ofstream out)
    : file_(std::move(file)), out_(std::move(out)) {}

std::unique_ptr<InputSource> InputRecorder::MakeJoystickTap() {
  return std::make_unique<JoystickTap>(*this);
}

void InputRecorder::WriteHeader(const RecordingHeader& header) {
  // "recording" first, so that the file says what it is on its first bytes.
  nlohmann::json rest = header.ToJson();
  // The JSON object sorts its keys, which would put "content" ahead of "recording", so that key is
  // taken out and written by hand.
  rest.erase("recording");
  std::string text = "{\"recording\":" + std::to_string(RecordingHeader::kFormat);
  const std::string fields = rest.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Drops the opening brace and keeps the closing one: {"seed":7} is appended as ,"seed":7}. A
  // length of 2 is the bare {}.
  text += fields.size() > 2 ? "," + fields.substr(1) : "}";
  text += "\n";
  out_ << text;
  bytes_ += text.size();
  // A first frame that matches the header then writes no step or screen line. A value absent from
  // the header is written by BeforeFrame instead.
  step_ = header.frameTime;
  screen_ = header.screen;
  out_.flush();
}

// `rest` is ready-made JSON members without braces, so "keydown":"W" at frame 12 gives
// {"f":12,"keydown":"W"}.
void InputRecorder::Line(int64_t frame, std::string_view rest) {
  std::string text = "{\"f\":" + std::to_string(frame) + ",";
  text += rest;
  text += "}\n";
  out_ << text;
  bytes_ += text.size();
  if (!warnedSize_ && bytes_ > kMaxScriptFileBytes) {
    warnedSize_ = true;
    Log::Warning("--record: " + file_.string() + " has grown past " +
                 std::to_string(kMaxScriptFileBytes >> 20) +
                 " MiB, more than --script reads; the recording goes on, but only a shorter "
                 "one replays");
  }
}

void InputRecorder::BeforeFrame(World& world, int64_t frame, float step) {
  if (finished_) return;
  // The exact comparison is intended: a steady step costs no lines, and any change, however small,
  // is recorded.
  if (!step_ || *step_ != step) {
    step_ = step;
    Line(frame, "\"step\":" + ShortFloat(step));
  }
  if (Screen* screen = world.GetSystem<Screen>(); screen != nullptr) {
    if (!screen_ || *screen_ != screen->Size()) {
      screen_ = screen->Size();
      Line(frame, "\"screen\":" + Pair(*screen_));
    }
  }
}

void InputRecorder::App(int64_t frame, std::string_view name) {
  if (!finished_) Line(frame, "\"app\":" + Quoted(name));
}

void InputRecorder::Teleport(int64_t frame, std::string_view path) {
  if (!finished_) Line(frame, "\"teleport\":" + Quoted(path));
}

void InputRecorder::NoteJoystick(World& world) {
  if (finished_) return;
  const Joystick* joystick = Joystick::Find(world);
  if (joystick == nullptr) return;
  const Vec2 given = joystick->ScriptDirectionGiven();
  // Only changes are written, so a direction held for 100 polls takes one line.
  if (given == joystick_) return;
  joystick_ = given;
  Line(world.FrameCount(), "\"joystick\":" + Pair(given));
}

void InputRecorder::AfterFrame(World& world, const std::function<std::string()>& digest) {
  if (finished_) return;
  const int64_t frame = world.FrameCount();
  if (const InputState* input = world.GetSystem<InputState>(); input != nullptr) {
    for (const InputEvent& e : input->FrameEvents()) {
      switch (e.kind) {
        case InputEvent::Kind::KeyDown:
          Line(frame, "\"keydown\":" + Quoted(e.key));
          break;
        case InputEvent::Kind::KeyUp:
          Line(frame, "\"keyup\":" + Quoted(e.key));
          break;
        default: {
          std::string rest = std::string("\"pointer\":\"") + PointerPhase(e.kind) +
                             "\",\"at\":" + Pair(e.position);
          // The mouse's id and button 0 are left out to keep lines short, so a reader must take
          // them as the defaults.
          if (e.pointerId != kMousePointerId) rest += ",\"id\":" + std::to_string(e.pointerId);
          if (e.button != 0) rest += ",\"button\":" + std::to_string(e.button);
          Line(frame, rest);
          break;
        }
      }
    }
  }
  // The digest is asked for only on these frames. Its line follows the frame's events, and
  // lastCheck_ keeps Finish from repeating it.
  if (frame % kCheckEvery == 0) {
    lastCheck_ = frame;
    Line(frame, "\"check\":" + Quoted(digest()));
  }
  // Once a second is enough: a run killed outright loses at most that.
  if (frame % kCheckEvery == 0) out_.flush();
}

void InputRecorder::Finish(World& world, const std::function<std::string()>& digest) {
  if (finished_) return;
  const int64_t frame = world.FrameCount();
  if (frame > 0 && lastCheck_ != frame) Line(frame, "\"check\":" + Quoted(digest()));
  // A run that ends before its first frame still records its quit, at frame 1.
  Line(std::max<int64_t>(frame, 1), "\"quit\":true");
  finished_ = true;
  out_.flush();
  // A stream's failure state sticks, so a write that failed earlier in the run also shows here.
  if (!out_) Log::Warning("--record: cannot write " + file_.string() + "; the recording is cut short");
}

// Ends nothing: further lines may follow.
void InputRecorder::Flush() { out_.flush(); }

}  // namespace pc
