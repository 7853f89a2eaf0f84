/*
 * Turns a text with one JSON object per line into input for a running game, played either by time
 * ("t") or frame by frame ("f") as a recording. The constructor parses the whole text and sorts
 * its lines into separate lists: timed lines, framed input, steps, screen and app lines, and
 * checks. StepFor and BeforeFrame serve a frame before it runs, Poll feeds its input, and
 * AfterFrame compares the game's state with the recording. Each list has a cursor that only moves
 * forward, so frames must be asked for in rising order. A replay that diverges or was cut short
 * ends through Stop, which keeps the first reason.
 */
#include "engine/app/ScriptPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIRect.h"

namespace pc {
namespace {

// Frame times are sums of floats: a line due at 1.5 s runs in the frame that ends there.
constexpr double kTimeSlack = 1e-6;

// Ties a script's name for a system event to the SDL event that Run pushes. `windowEvent` is read
// only when `type` is SDL_WINDOWEVENT; the other entries leave it 0.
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

// The result points into the static table, so it stays valid; nullptr means SDL has no event here
// for that name.
const AppEventName* FindAppEvent(const std::string& name) {
  for (const AppEventName& e : kAppEvents) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

// What a window or a page tells the game besides the system's events, in a recording.
constexpr std::array<const char*, 3> kRecordedAppEvents = {"pause", "background", "foreground"};

// The wider set, accepted on framed lines only. "pause", "background" and "foreground" have no
// entry in kAppEvents, so they must go out through BeforeFrame's `tell` and not through Run, which
// looks the name up there.
bool IsRecordedAppEvent(const std::string& name) {
  return FindAppEvent(name) != nullptr ||
         std::find(kRecordedAppEvents.begin(), kRecordedAppEvents.end(), name) !=
             kRecordedAppEvents.end();
}

// A pointer's position: any finite pixel (a finger may leave the window while it drags).
bool IsPixelPair(const nlohmann::json& v) {
  // is_number comes first because get<double> throws on a string or an array.
  auto finite = [](const nlohmann::json& n) {
    return n.is_number() && std::isfinite(n.get<double>()) && std::abs(n.get<double>()) <= 1e6;
  };
  return v.is_array() && v.size() == 2 && finite(v[0]) && finite(v[1]);
}

// The plain text search spares ordinary lines a second parse. It is only a hint:
// {"t":1,"key":"recording"} passes it too, and is turned down by the test for a top-level
// "recording" key. Broken JSON gives false, so the line goes on to ParseLine, which warns about
// it.
bool IsHeaderLine(std::string_view text) {
  if (text.find("\"recording\"") == std::string_view::npos || JsonDepth(text) > kMaxJsonDepth) {
    return false;
  }
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  return !j.is_discarded() && j.is_object() && j.contains("recording");
}

}  // namespace

std::unique_ptr<ScriptPlayer> ScriptPlayer::Load(const std::filesystem::path& file,
                                                 std::string& error) {
  // Fails only when the file cannot be opened or read within the size cap. Bad lines inside it do
  // not fail the load: the constructor warns about each and skips it.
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

ScriptPlayer::ScriptPlayer(std::string sourceName, std::string_view text)
    : sourceName_(std::move(sourceName)) {
  int number = 0;
  bool first = true;
  bool endsWithQuit = false;
  int64_t lastFrame = 0;
  int lastFramedLine = 0;
  while (!text.empty()) {
    // Without a final newline `end` is npos: substr then takes all that is left, and emptying
    // `text` ends the loop.
    const size_t end = text.find('\n');
    std::string_view lineText = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
    // Blank lines are counted, so warnings name the line an editor shows, but they leave `first`
    // alone: a header may still follow them.
    if (lineText.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (IsHeaderLine(lineText)) {
      if (!first) {
        Warn(number, "a recording's header belongs on its first line; line skipped");
        continue;
      }
      std::vector<std::string> problems;
      // This parse may throw on bad JSON, but IsHeaderLine has just parsed the same text with
      // success.
      header_ = RecordingHeader::FromJson(nlohmann::json::parse(lineText), problems);
      for (const std::string& problem : problems) Warn(number, problem);
      first = false;
      continue;
    }
    first = false;
    // Reset before the line is parsed, so that even an unreadable line after the quit makes the
    // recording count as cut short.
    endsWithQuit = false;
    std::optional<Line> line = ParseLine(lineText, number);
    if (!line) continue;
    // Frame 0 marks a timed line, since ParseLine refuses an "f" below 1. Such a line does not
    // touch `endsWithQuit`: a timed quit does not close a recording.
    if (line->frame == 0) {
      lines_.push_back(std::move(*line));
      continue;
    }
    lastFrame = std::max(lastFrame, line->frame);
    lastFramedLine = number;
    endsWithQuit = line->action == Action::Quit;
    // Split by when in the frame a line is needed: the step, screen size and app events before the
    // frame runs, checks after it, and the rest in Poll. Framed app lines therefore do not reach
    // Run.
    switch (line->action) {
      case Action::Step:
        steps_.push_back(std::move(*line));
        break;
      case Action::Screen:
      case Action::App:
        beforeFrame_.push_back(std::move(*line));
        break;
      case Action::Check:
        checks_.push_back(std::move(*line));
        break;
      default:
        framed_.push_back(std::move(*line));
        break;
    }
  }
  // Lines out of time order still run in time order; equal times keep the file's order. So do
  // lines out of frame order.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.t < b.t; });
  // The cursors stop at the first line that lies ahead, so an unsorted list would hold back lines
  // already due. Stable sorting keeps a key's down before its up within one frame.
  for (std::vector<Line>* list : {&framed_, &beforeFrame_, &steps_, &checks_}) {
    std::stable_sort(list->begin(), list->end(),
                     [](const Line& a, const Line& b) { return a.frame < b.frame; });
  }
  // The recorder closes every recording with a quit: one that ends otherwise was cut short.
  if (header_ && !endsWithQuit) {
    // At least 1, because AfterFrame reads 0 as "not cut short". A recording with nothing but its
    // header has `lastFrame` 0, so it stops after frame 1 and the message names the last line
    // read.
    cutShortAt_ = std::max<int64_t>(lastFrame, 1);
    cutShortLine_ = lastFramedLine != 0 ? lastFramedLine : number;
  }
}

void ScriptPlayer::Warn(int number, const std::string& message) const {
  Log::Warning(sourceName_ + ":" + std::to_string(number) + ": " + message);
}

// Gives a complete line or nothing: the first fault found is warned about and the whole line is
// dropped, so half a line is not played.
std::optional<ScriptPlayer::Line> ScriptPlayer::ParseLine(std::string_view text, int number) const {
  if (JsonDepth(text) > kMaxJsonDepth) {
    Warn(number, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels; line skipped");
    return std::nullopt;
  }
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Warn(number, "not a JSON object; line skipped");
    return std::nullopt;
  }
  Line line;
  line.number = number;
  if (j.contains("f")) {
    if (j.contains("t")) {
      Warn(number, "takes a time \"t\" or a frame \"f\", not both; line skipped");
      return std::nullopt;
    }
    // Only whole numbers pass: 3 is a frame, 3.0 is not. The lower bound of 1 keeps 0 free to mean
    // a timed line.
    if (!j["f"].is_number_integer() || j["f"].get<int64_t>() < 1) {
      Warn(number, "needs a frame \"f\" of 1 or more; line skipped");
      return std::nullopt;
    }
    line.frame = j["f"].get<int64_t>();
  } else if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0.0) {
    Warn(number, "needs a time \"t\" of 0 or more seconds; line skipped");
    return std::nullopt;
  } else {
    line.t = j["t"].get<double>();
  }
  const bool framed = line.frame != 0;
  // Recorded lines name the frame; they only make sense in a recording's frame order.
  auto framedOnly = [&](const std::string& key) {
    if (framed) return true;
    Warn(number, "\"" + key + "\" takes a frame \"f\", as a recording writes it; line skipped");
    return false;
  };
  int actions = 0;
  for (const auto& [key, value] : j.items()) {
    if (key == "t" || key == "f") continue;
    // The pointer's own fields.
    if (key == "at" || key == "id" || key == "button") {
      // Checks only that a pointer line is there for the field to belong to; the "pointer" branch
      // checks the values. These fields do not count as actions.
      if (!j.contains("pointer")) {
        Warn(number, "\"" + key + "\" belongs to a \"pointer\" line; line skipped");
        return std::nullopt;
      }
      continue;
    }
    // A second action overwrites what the first put into `line`, which does no harm: the count
    // after the loop rejects the line.
    ++actions;
    if (key == "joystick") {
      // A stick reaches 1 each way; anything further would carry the player off the island.
      // A recorded direction is what the stick was given, which rounding may put a hair
      // past 1.
      const double reach = framed ? 1.0001 : 1.0;
      auto onStick = [reach](const nlohmann::json& v) {
        return v.is_number() && v.get<double>() >= -reach && v.get<double>() <= reach;
      };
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
      // A timed app line must name an event of the SDL table, since Run will look it up there; a
      // framed one may also use the names only a recording writes.
      const bool known = value.is_string() && (framed ? IsRecordedAppEvent(value.get<std::string>())
                                                      : FindAppEvent(value.get<std::string>()) !=
                                                            nullptr);
      if (!known) {
        Warn(number, framed ? "\"app\" expects focus-lost, focus-gained, will-enter-background, "
                              "terminating, pause, background or foreground; line skipped"
                            : "\"app\" expects focus-lost, focus-gained, will-enter-background "
                              "or terminating; line skipped");
        return std::nullopt;
      }
      line.action = Action::App;
      line.name = value.get<std::string>();
    } else if (key == "keydown" || key == "keyup") {
      if (!framedOnly(key)) return std::nullopt;
      if (!value.is_string() || value.get<std::string>().empty()) {
        Warn(number, "\"" + key + "\" expects a name; line skipped");
        return std::nullopt;
      }
      line.action = key == "keydown" ? Action::KeyDown : Action::KeyUp;
      line.name = value.get<std::string>();
    } else if (key == "pointer") {
      if (!framedOnly(key)) return std::nullopt;
      // Anything but text becomes "" and so gets the same warning as an unknown phase.
      const std::string phase = value.is_string() ? value.get<std::string>() : "";
      if (phase != "down" && phase != "move" && phase != "up") {
        Warn(number, "\"pointer\" expects down, move or up; line skipped");
        return std::nullopt;
      }
      if (!j.contains("at") || !IsPixelPair(j["at"])) {
        Warn(number, "\"pointer\" needs \"at\": [x, y] in pixels; line skipped");
        return std::nullopt;
      }
      line.action = Action::Pointer;
      line.pointer = phase == "down"   ? InputEvent::Kind::PointerDown
                     : phase == "move" ? InputEvent::Kind::PointerMove
                                       : InputEvent::Kind::PointerUp;
      // `direction` serves three actions: the stick's direction, a pointer's position in pixels
      // and, for "screen", the width and height.
      line.direction = {j["at"][0].get<float>(), j["at"][1].get<float>()};
      if (j.contains("id")) {
        const nlohmann::json& id = j["id"];
        // Compared as 64 bits before it is narrowed: 4294967296 is refused here, where an int
        // could have turned it into touch 0.
        if (!id.is_number_integer() || id.get<int64_t>() < -1 || id.get<int64_t>() > 1000) {
          Warn(number, "\"id\" expects -1 (the mouse) or a touch from 0 to 1000; line skipped");
          return std::nullopt;
        }
        line.pointerId = id.get<int>();
      }
      if (j.contains("button")) {
        const nlohmann::json& b = j["button"];
        if (!b.is_number_integer() || b.get<int64_t>() < 0 ||
            b.get<int64_t>() >= InputState::kPointerButtons) {
          Warn(number, "\"button\" expects 0, 1 or 2; line skipped");
          return std::nullopt;
        }
        line.button = b.get<int>();
      }
    } else if (key == "step") {
      if (!framedOnly(key)) return std::nullopt;
      // 0 is allowed, a frame in which no time passes. The range is checked on the double, before
      // the value is narrowed to float.
      if (!value.is_number() || !(value.get<double>() >= 0.0) || value.get<double>() > 1.0) {
        Warn(number, "\"step\" expects seconds from 0 to 1; line skipped");
        return std::nullopt;
      }
      line.action = Action::Step;
      line.step = static_cast<float>(value.get<double>());
    } else if (key == "screen") {
      if (!framedOnly(key)) return std::nullopt;
      auto side = [](const nlohmann::json& v) {
        return v.is_number() && v.get<double>() >= 1.0 && v.get<double>() <= 65536.0;
      };
      if (!value.is_array() || value.size() != 2 || !side(value[0]) || !side(value[1])) {
        Warn(number, "\"screen\" expects [width, height], each from 1 to 65536; line skipped");
        return std::nullopt;
      }
      line.action = Action::Screen;
      line.direction = {value[0].get<float>(), value[1].get<float>()};
    } else if (key == "check") {
      if (!framedOnly(key)) return std::nullopt;
      if (!value.is_string()) {
        Warn(number, "\"check\" expects the state's digest as text; line skipped");
        return std::nullopt;
      }
      line.action = Action::Check;
      line.name = value.get<std::string>();
    } else if (key == "quit") {
      // Compares with the JSON value true, so 1, "true" and false are all refused.
      if (value != true) {
        Warn(number, "\"quit\" expects true; line skipped");
        return std::nullopt;
      }
      line.action = Action::Quit;
    } else {
      Warn(number, "unknown action \"" + key + "\" (joystick, key, click, teleport, app, quit" +
                       (framed ? ", keydown, keyup, pointer, step, screen, check" : "") +
                       "); line skipped");
      return std::nullopt;
    }
  }
  // Catches both {"t":1}, with no action, and {"t":1,"key":"a","click":"b"}, with two.
  if (actions != 1) {
    Warn(number,
         "needs exactly one action (joystick, key, click, teleport, app, quit); line skipped");
    return std::nullopt;
  }
  return line;
}

// A non-empty `stoppedAt_` is also the flag that the replay has stopped: later calls return at
// once, so the first reason stands and is logged once.
void ScriptPlayer::Stop(World& world, int number, const std::string& message) {
  if (!stoppedAt_.empty()) return;
  stoppedAt_ = sourceName_ + ":" + std::to_string(number) + ": " + message;
  Log::Warning(stoppedAt_);
  world.RequestQuit();
}

// A recording writes a step only when it changes, so the last one holds. With steps of 0.016 at
// frame 1 and 0.033 at frame 10, frames 1 to 9 get 0.016 and later ones 0.033. `fallback` serves
// until the first step line is reached.
float ScriptPlayer::StepFor(int64_t frame, float fallback) {
  while (nextStep_ < steps_.size() && steps_[nextStep_].frame <= frame) {
    step_ = steps_[nextStep_].step;
    ++nextStep_;
  }
  return step_.value_or(fallback);
}

void ScriptPlayer::BeforeFrame(World& world, int64_t frame,
                               const std::function<void(const std::string&)>& tell) {
  // Lines of frames already passed are caught up too, in order. Without `tell`, app lines are used
  // up silently.
  while (nextBeforeFrame_ < beforeFrame_.size() && beforeFrame_[nextBeforeFrame_].frame <= frame) {
    const Line& line = beforeFrame_[nextBeforeFrame_];
    ++nextBeforeFrame_;
    if (line.action == Action::Screen) {
      Screen::Of(world).SetSize(line.direction);
    } else if (tell) {
      tell(line.name);
    }
  }
}

void ScriptPlayer::AfterFrame(World& world, const std::function<std::string()>& digest) {
  if (!stoppedAt_.empty()) return;
  const int64_t frame = world.FrameCount();
  while (nextCheck_ < checks_.size() && checks_[nextCheck_].frame <= frame) {
    const Line& check = checks_[nextCheck_];
    ++nextCheck_;
    // A check for an earlier frame is passed over, as its state is gone. The digest is only
    // computed when a check falls on this very frame.
    if (check.frame == frame && digest && digest() != check.name) {
      Stop(world, check.number,
           "the game no longer follows the recording at frame " + std::to_string(frame) +
               " (its check differs); replay stopped there");
      return;
    }
  }
  // Comes after the checks, so a replay that diverges in its last frame is reported as diverging
  // and not as cut short.
  if (cutShortAt_ != 0 && frame >= cutShortAt_) {
    Stop(world, cutShortLine_,
         "the recording stops here, at frame " + std::to_string(frame) +
             ", without its closing quit (cut short); replay stopped there");
  }
}

void ScriptPlayer::Poll(World& world, InputState& input) {
  // The releases of the previous Poll go in before any new line runs. A key or click is thus held
  // from one Poll to the next, and pressing the same key in two frames running gives down, up,
  // down.
  for (InputEvent& release : releaseNextFrame_) input.Push(std::move(release));
  releaseNextFrame_.clear();
  while (next_ < lines_.size() && lines_[next_].t <= world.Time() + kTimeSlack) {
    Run(world, input, lines_[next_]);
    ++next_;
  }
  while (nextFramed_ < framed_.size() && framed_[nextFramed_].frame <= world.FrameCount()) {
    Run(world, input, framed_[nextFramed_]);
    ++nextFramed_;
  }
  // Held every frame: a joystick that appears later (a scene load) gets it too.
  if (heldDirection_) {
    if (Joystick* joystick = Joystick::Find(world)) joystick->SetScriptDirection(*heldDirection_);
  }
}

void ScriptPlayer::Run(World& world, InputState& input, const Line& line) {
  switch (line.action) {
    case Action::Joystick:
      // Kept even when there is no joystick yet. Poll applies it after all lines due have run, so
      // of two joystick lines in one frame the later wins; [0, 0] centres the stick but is still
      // set every frame.
      heldDirection_ = line.direction;
      if (Joystick::Find(world) == nullptr) Warn(line.number, "no joystick in the scene yet");
      break;
    case Action::Key:
      input.Push(InputEvent::KeyDown(line.name));
      // The script names only the press; Poll adds the release next time.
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
      // Taken once, so the release lands where the press did even if the element moves or goes
      // away in between.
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
        player->GetTransform().SetPosition(target->GetTransform().Position());
        // Told only of teleports that took place, with the frame they happened in.
        if (teleportListener_) teleportListener_(world.FrameCount(), line.name);
      }
      break;
    }
    case Action::App: {
      // Told to the window's event loop as the system would tell it.
      if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Warn(line.number, "\"app\" events need a window; line skipped");
        break;
      }
      // Only timed app lines come here, and ParseLine lets those through only with a name in
      // kAppEvents, so the lookup finds an entry.
      const AppEventName& app = *FindAppEvent(line.name);
      SDL_Event event{};
      event.type = app.type;
      // SDL_Event is a union: the `window` fields belong to window events alone and are left
      // zeroed for the others.
      if (app.type == SDL_WINDOWEVENT) event.window.event = app.windowEvent;
      // SDL gives a negative result on failure and 0 when an event filter dropped the event; only
      // the failure is warned about.
      if (SDL_PushEvent(&event) < 0)
        Warn(line.number, std::string("cannot tell: ") + SDL_GetError());
      break;
    }
    case Action::Quit:
      // Only a request: Poll still runs the other lines due in this frame.
      world.RequestQuit();
      break;
    // Unlike Key, no release is queued: the recording has its own "keyup" line for that.
    case Action::KeyDown:
      input.Push(InputEvent::KeyDown(line.name));
      break;
    case Action::KeyUp:
      input.Push(InputEvent::KeyUp(line.name));
      break;
    case Action::Pointer:
      input.Push(InputEvent::Pointer(line.pointer, line.direction, line.pointerId, line.button));
      break;
    case Action::Step:
    case Action::Screen:
    case Action::Check:
      break;  // kept apart: the session asks for them around the frame
  }
}

}  // namespace pc
