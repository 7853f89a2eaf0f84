/*
 * Reads a whole script into lines sorted by time, then feeds them into the game as the clock
 * passes them. The constructor sends each line of text through ParseLine, which yields either a
 * fully checked action or a warning and nothing. Each Poll first sends the releases owed from the
 * previous call, then runs the lines now due, then applies the held joystick direction again. Keys
 * and clicks go through InputState, app events go through SDL's queue, and teleport, joystick and
 * quit act on the world directly.
 */
#include "engine/app/ScriptPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIRect.h"

namespace pc {
namespace {

// Frame times are sums of floats: a line due at 1.5 s runs in the frame that ends there.
constexpr double kTimeSlack = 1e-6;

// `windowEvent` counts only when `type` is SDL_WINDOWEVENT; the other rows leave it 0.
struct AppEventName {
  const char* name;
  Uint32 type;
  Uint8 windowEvent;
};
constexpr std::array<AppEventName, 4> kAppEvents = {{
    {"focus-lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
    {"focus-gained", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED},
    {"will-enter-background", SDL_APP_WILLENTERBACKGROUND, 0},
    {"terminating", SDL_APP_TERMINATING, 0},
}};

// ParseLine uses this to admit a name and Run to look it up again, so both go by the one table.
const AppEventName* FindAppEvent(const std::string& name) {
  for (const AppEventName& e : kAppEvents) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

}  // namespace

// Only an unreadable or oversized file gives nullptr; a file whose lines are all bad still gives a
// player, with nothing to run.
std::unique_ptr<ScriptPlayer> ScriptPlayer::Load(const std::filesystem::path& file,
                                                 std::string& error) {
  if (!std::ifstream(file)) {
    error = "cannot read script " + file.string();
    return nullptr;
  }
  std::string problem;
  const std::optional<std::string> text =
      ReadCappedFile(file, kMaxScriptFileBytes, "script " + file.string(), &problem);
  if (!text) {
    error = problem;
    return nullptr;
  }
  return std::make_unique<ScriptPlayer>(file.string(), *text);
}

// Cuts the text at each newline, and a last line without one still counts. Blank lines are skipped
// but numbered, so warnings match what an editor shows. Dropping a trailing carriage return lets
// files with Windows line ends read the same.
ScriptPlayer::ScriptPlayer(std::string sourceName, std::string_view text)
    : sourceName_(std::move(sourceName)) {
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view lineText = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
    if (lineText.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (std::optional<Line> line = ParseLine(lineText, number)) lines_.push_back(std::move(*line));
  }
  // Lines out of time order still run in time order; equal times keep the file's order.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.t < b.t; });
}

void ScriptPlayer::Warn(int number, const std::string& message) const {
  Log::Warning(sourceName_ + ":" + std::to_string(number) + ": " + message);
}

// Checks everything that can be known without the scene, so Run can rely on the line's fields.
// Whether a named object exists is left until the line runs, since scenes may load in between.
std::optional<ScriptPlayer::Line> ScriptPlayer::ParseLine(std::string_view text, int number) const {
  // Measured on the raw text, before any JSON tree is built from it.
  if (JsonDepth(text) > kMaxJsonDepth) {
    Warn(number, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels; line skipped");
    return std::nullopt;
  }
  // With exceptions turned off, malformed text comes back as a discarded value instead of a throw.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Warn(number, "not a JSON object; line skipped");
    return std::nullopt;
  }
  Line line;
  line.number = number;
  // The order matters: on a const object, operator[] with a missing key is undefined, so
  // `contains` has to come first.
  if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0.0) {
    Warn(number, "needs a time \"t\" of 0 or more seconds; line skipped");
    return std::nullopt;
  }
  line.t = j["t"].get<double>();
  int actions = 0;
  for (const auto& [key, value] : j.items()) {
    if (key == "t") continue;
    ++actions;
    if (key == "joystick") {
      // A stick reaches 1 each way; anything further would carry the player off the island.
      auto onStick = [](const nlohmann::json& v) {
        return v.is_number() && v.get<double>() >= -1.0 && v.get<double>() <= 1.0;
      };
      // Size is tested before the elements are indexed; whole numbers such as 1 pass as well as
      // 0.5.
      if (!value.is_array() || value.size() != 2 || !onStick(value[0]) || !onStick(value[1])) {
        Warn(number, "\"joystick\" expects [x, y], each from -1 to 1; line skipped");
        return std::nullopt;
      }
      line.action = Action::Joystick;
      line.direction = {value[0].get<float>(), value[1].get<float>()};
    } else if (key == "key" || key == "click" || key == "teleport") {
      if (!value.is_string() || value.get<std::string>().empty()) {
        Warn(number, "\"" + key + "\" expects a name; line skipped");
        return std::nullopt;
      }
      line.action = key == "key" ? Action::Key : key == "click" ? Action::Click : Action::Teleport;
      line.name = value.get<std::string>();
    } else if (key == "app") {
      if (!value.is_string() || FindAppEvent(value.get<std::string>()) == nullptr) {
        Warn(number,
             "\"app\" expects focus-lost, focus-gained, will-enter-background or terminating; "
             "line skipped");
        return std::nullopt;
      }
      line.action = Action::App;
      line.name = value.get<std::string>();
    } else if (key == "quit") {
      // Compared as JSON, so the string "true" and the number 1 are refused along with false.
      if (value != true) {
        Warn(number, "\"quit\" expects true; line skipped");
        return std::nullopt;
      }
      line.action = Action::Quit;
    } else {
      Warn(number, "unknown action \"" + key +
                       "\" (joystick, key, click, teleport, app, quit); line skipped");
      return std::nullopt;
    }
  }
  // Counted over every key but "t": {"t":1} has 0 actions and {"t":1,"key":"A","quit":true} has 2,
  // and both are refused.
  if (actions != 1) {
    Warn(number,
         "needs exactly one action (joystick, key, click, teleport, app, quit); line skipped");
    return std::nullopt;
  }
  return line;
}

// Meant to be called once a frame, because that spacing is what puts a press and its release in
// different frames.
void ScriptPlayer::Poll(World& world, InputState& input) {
  // Old releases go out before new lines run; the other way round, a press made in this call would
  // be released in it too.
  for (InputEvent& release : releaseNextFrame_) input.Push(std::move(release));
  releaseNextFrame_.clear();
  // The sorted order lets the loop stop at the first line that is not due. A long frame runs
  // several lines in one call, and with the slack a line at 1.5 runs when the clock reads
  // 1.4999995.
  while (next_ < lines_.size() && lines_[next_].t <= world.Time() + kTimeSlack) {
    Run(world, input, lines_[next_]);
    ++next_;
  }
  // Held every frame: a joystick that appears later (a scene load) gets it too.
  if (heldDirection_) {
    if (Joystick* joystick = Joystick::Find(world)) joystick->SetScriptDirection(*heldDirection_);
  }
}

void ScriptPlayer::Run(World& world, InputState& input, const Line& line) {
  switch (line.action) {
    case Action::Joystick:
      // Once set, the direction is replaced but never cleared: [0,0] goes on being sent every
      // frame. A missing joystick only warns, as Poll keeps looking for one.
      heldDirection_ = line.direction;
      if (Joystick::Find(world) == nullptr) Warn(line.number, "no joystick in the scene yet");
      break;
    case Action::Key:
      input.Push(InputEvent::KeyDown(line.name));
      releaseNextFrame_.push_back(InputEvent::KeyUp(line.name));
      break;
    case Action::Click: {
      SceneObject* target = world.FindByPath(line.name);
      if (target == nullptr) {
        Warn(line.number, "no object \"" + line.name + "\"; click skipped");
        break;
      }
      if (!target->ActiveInHierarchy()) {
        Warn(line.number, "\"" + line.name + "\" is not shown; click skipped");
        break;
      }
      if (target->GetComponent<UIRect>() == nullptr) {
        Warn(line.number, "\"" + line.name + "\" is not a UI element; click skipped");
        break;
      }
      // The centre is worked out when the line runs, and the release reuses it, so an element that
      // moves in between still gets both at one point.
      const Vec2 centre = UIRect::Placement(*target).rect.Center();
      input.Push(InputEvent::PointerDown(centre, kPointerId));
      releaseNextFrame_.push_back(InputEvent::PointerUp(centre, kPointerId));
      break;
    }
    case Action::Teleport: {
      SceneObject* target = world.FindByPath(line.name);
      SceneObject* player = world.FindWithTag("Player");
      if (target == nullptr) {
        Warn(line.number, "no object \"" + line.name + "\"; teleport skipped");
      } else if (player == nullptr) {
        Warn(line.number, "no object tagged \"Player\"; teleport skipped");
      } else {
        // Takes the target's position alone; the player's rotation and scale stay as they were.
        player->GetTransform().SetPosition(target->GetTransform().Position());
      }
      break;
    }
    case Action::App: {
      // Told to the window's event loop as the system would tell it.
      if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Warn(line.number, "\"app\" events need a window; line skipped");
        break;
      }
      // The dereference holds because ParseLine let through only names found in the table.
      const AppEventName& app = *FindAppEvent(line.name);
      SDL_Event event{};
      event.type = app.type;
      if (app.type == SDL_WINDOWEVENT) event.window.event = app.windowEvent;
      // Only a negative result is an error; SDL returns 0 when an event filter dropped the event.
      if (SDL_PushEvent(&event) < 0)
        Warn(line.number, std::string("cannot tell: ") + SDL_GetError());
      break;
    }
    case Action::Quit:
      world.RequestQuit();
      break;
  }
}

}  // namespace pc
