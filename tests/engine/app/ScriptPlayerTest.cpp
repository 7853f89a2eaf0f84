/*
 * Plays scripts and recordings through ScriptPlayer and checks what reaches the game. The fixture
 * adds a player to a small world as an input source, then steps the world by hand and looks at the
 * joystick, keys, pointer and button after each frame. Other tests call the player directly for
 * what a session asks around a frame: steps, screen sizes, system events and checks. Two run or
 * create a whole GameSession from files. Lines are parsed when the player is constructed, so a
 * LogCapture has to exist before it to see the warnings about bad lines.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/GameSession.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTestScene.h"
#include "support/TempDir.h"

namespace {

using pc::Vec2;

// The scene a script drives: a button in "UIRoot/Panel", a joystick, the player and a shop
// to teleport to.
class ScriptPlayerTest : public testing::Test {
 protected:
  ScriptPlayerTest() {
    pc::SceneObject& root = scene_.MakeCanvas("UIRoot");
    pc::SceneObject& panel = scene_.MakeElement(root, "Panel", {100, 100}, {800, 800}, false);
    button_ =
        &scene_.MakeElement(panel, "Button", {600, 600}, {100, 100}).AddComponent<pc::UIButton>();
    button_->AddListener([this] { ++clicks_; });
    // Exists but is inactive, so that a click on it can be told from a click on a path that leads
    // nowhere.
    scene_.MakeElement(panel, "Hidden", {0, 0}, {10, 10}).SetActive(false);
    pc::SceneObject& stick = scene_.MakeCanvas("JoystickCanvas", 1);
    stick.SetTag("UIRootJoystick");
    joystick_ = &world_.CreateObject("Joystick", &stick).AddComponent<pc::Joystick>();
    player_ = &world_.CreateObject("Player");
    player_->SetTag("Player");
    pc::SceneObject& levels = world_.CreateObject("Levels");
    world_.CreateObject("Shop", &world_.CreateObject("Level0", &levels))
        .GetTransform()
        .SetPosition({4, 0, -7});
  }

  // Parses the text at once, so warnings about its form appear before the next Frame. A test may
  // call this again: the new player joins the sources already there.
  void Play(std::string_view text) {
    input_.AddSource(std::make_unique<pc::ScriptPlayer>("play.script", text));
  }
  // Frames of 0.1 s, so that a line at t = n/10 runs in frame n.
  void Frame() { world_.Frame(0.1f); }

  // The world comes first because the scene and the input state below are made from it, and
  // members are built in the order they are declared.
  pc::World world_;
  pctest::UiTestScene scene_{world_};
  pc::InputState& input_ = pc::InputState::Of(world_);
  pc::UIButton* button_ = nullptr;
  pc::Joystick* joystick_ = nullptr;
  pc::SceneObject* player_ = nullptr;
  int clicks_ = 0;
};

// Frame 1 comes before any line. The line at 0.2 acts in frame 2 and still holds in frame 3, the
// one at 0.4 replaces it in frame 4, and it takes a line with [0,0] to let the stick go in frame
// 5.
TEST_F(ScriptPlayerTest, JoystickLinesHoldTheirDirectionUntilTheNextOne) {
  Play(R"({"t":0.2,"joystick":[0,1]}
{"t":0.4,"joystick":[-1,0]}
{"t":0.5,"joystick":[0,0]})");
  Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0.0f));
  Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0, 1));
  Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0, 1));
  Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(-1, 0));
  Frame();
  EXPECT_EQ(joystick_->Direction(), Vec2(0.0f));
}

TEST_F(ScriptPlayerTest, AKeyLineIsOnePress) {
  Play(R"({"t":0.1,"key":"A"})");
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("A"));
  Frame();
  EXPECT_FALSE(input_.GetKey("A"));
  // The line names no release; the player lets the key go by itself one frame after the press. The
  // raw "keydown" of a recording differs, as it waits for its "keyup".
  EXPECT_TRUE(input_.GetKeyUp("A"));
}

TEST_F(ScriptPlayerTest, AClickLinePressesTheElementsCentreThroughThePointerPath) {
  Play(R"({"t":0.1,"click":"UIRoot/Panel/Button"})");
  Frame();
  EXPECT_TRUE(button_->Pressed());
  // The panel starts at 100 and the button at 600 inside it, 100 wide, so its centre is 100 + 600
  // + 50 = 750 on both axes.
  EXPECT_EQ(input_.PointerPosition(), Vec2(750, 750));
  // The press alone is no click; it counts in the next frame, when the pointer goes up over the
  // button.
  EXPECT_EQ(clicks_, 0);
  Frame();
  EXPECT_EQ(clicks_, 1);
  // It is a pointer like any other: a non-interactable button takes no click.
  button_->SetInteractable(false);
  // Two frames have run, so 0.3 falls in the next one. The second Frame below is for the release,
  // when a click would be counted.
  Play(R"({"t":0.3,"click":"UIRoot/Panel/Button"})");
  Frame();
  Frame();
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ScriptPlayerTest, ATeleportLinePutsThePlayerOnTheObject) {
  Play(R"({"t":0.1,"teleport":"Levels/Level0/Shop"})");
  Frame();
  EXPECT_EQ(player_->GetTransform().Position(), pc::Vec3(4, 0, -7));
}

TEST_F(ScriptPlayerTest, AQuitLineAsksForAnOrderlyQuit) {
  Play(R"({"t":0.2,"quit":true})");
  Frame();
  EXPECT_FALSE(world_.QuitRequested());
  Frame();
  EXPECT_TRUE(world_.QuitRequested());
}

TEST_F(ScriptPlayerTest, BadLinesWarnWithFileAndLineAndTheRestRuns) {
  // Has to be in place before Play, which writes the warnings about the lines' form.
  pc::LogCapture log;
  Play(R"({"t":0.1,"key":"A"}
this is no json

{"key":"A"}
{"t":0.1,"joystick":[1]}
{"t":0.1,"jump":true}
{"t":0.1,"key":"S","quit":true}
{"t":0.2,"click":"UIRoot/Panel/Nope"}
{"t":0.2,"click":"UIRoot/Panel/Hidden"}
{"t":0.2,"teleport":"Levels/Level9"}
{"t":0.3,"key":"D"}
{"t":0.3,"joystick":[1e308,1e308]}
{"t":0.3,"joystick":[0,-1.5]}
{"t":0.3,"app":"minimised"})");
  // These concern the text alone and are written before any frame. The empty third line brings no
  // warning but is counted, so the line after it is number 4. The order here is not the file's:
  // each text is looked up on its own, and the size check rules out further warnings.
  const std::vector<std::string> atLoad = {
      "play.script:2: not a JSON object; line skipped",
      "play.script:4: needs a time \"t\" of 0 or more seconds; line skipped",
      "play.script:5: \"joystick\" expects [x, y], each from -1 to 1; line skipped",
      "play.script:12: \"joystick\" expects [x, y], each from -1 to 1; line skipped",
      "play.script:13: \"joystick\" expects [x, y], each from -1 to 1; line skipped",
      "play.script:6: unknown action \"jump\" (joystick, key, click, teleport, app, quit); line "
      "skipped",
      "play.script:7: needs exactly one action (joystick, key, click, teleport, app, quit); line "
      "skipped",
      "play.script:14: \"app\" expects focus-lost, focus-gained, will-enter-background or "
      "terminating; line skipped",
  };
  for (const std::string& line : atLoad) EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_EQ(log.Lines().size(), atLoad.size());
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("A"));
  // Drops the load warnings, so that those of the next frame can be compared by position.
  log.Clear();
  Frame();
  // Paths are looked up when their line runs, not at load, so a line can name an object that
  // appears later in play. That is why these three warnings come in frame 2.
  const std::vector<std::string> atRun = {
      "play.script:8: no object \"UIRoot/Panel/Nope\"; click skipped",
      "play.script:9: \"UIRoot/Panel/Hidden\" is not shown; click skipped",
      "play.script:10: no object \"Levels/Level9\"; teleport skipped",
  };
  ASSERT_EQ(log.Lines().size(), atRun.size());
  for (size_t i = 0; i < atRun.size(); ++i) EXPECT_EQ(log.Lines()[i].text, atRun[i]);
  // The skipped lines did not stop the script: the key at 0.3 still goes down in its frame.
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("D"));
}

// --script through a whole session: content from files, the runner's frame loop, the quit.
class Counter : public pc::Component {
 public:
  int count = 0;
  // Called by name: the scene's onClick gives "Counter" and "Add", which the ClickRegistry entry
  // in registerComponents ties to this method.
  void Add() { ++count; }
};

TEST(ScriptedSession, ASessionPlaysItsScriptAndQuitsWhenItSays) {
  pctest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "content/Scenes");
  std::ofstream(dir.Path() / "content/Scenes/0-Boot.json") << R"({"name": "Boot", "roots": [
    {"name": "UIRoot", "tag": "UIRoot", "components": [{"type": "Canvas"}], "children": [
      {"name": "Counter", "components": [{"type": "Counter"}]},
      {"name": "Button",
       "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 100]},
       "components": [{"type": "UIImage"},
                      {"type": "UIButton", "onClick": [{"target": "UIRoot/Counter", "component": "Counter", "method": "Add"}]}]}]}]})";
  // At 60 frames a second the two clicks lie six frames apart, which leaves room for the first
  // press to be released before the second begins.
  std::ofstream(dir.Path() / "play.script") << "{\"t\":0.5,\"click\":\"UIRoot/Button\"}\n"
                                               "{\"t\":0.6,\"click\":\"UIRoot/Button\"}\n"
                                               "{\"t\":1.0,\"quit\":true}\n";
  pc::Options options;
  options.headless = true;
  options.contentDir = dir.Path() / "content";
  options.saveDir = dir.Path() / "save";
  options.script = dir.Path() / "play.script";
  pc::GameHooks hooks;
  // The scene refers to its components and its click method by name, so both have to be registered
  // before Boot.
  hooks.registerComponents = [](pc::ComponentRegistry& r) {
    pc::RegisterUiComponents(r);
    r.Register<Counter>("Counter");
    pc::ClickRegistry::Of(r).Register<Counter>("Counter", "Add", &Counter::Add);
  };
  hooks.install = pc::InstallUi;
  std::string error;
  auto session = pc::GameSession::Create(options, hooks, error);
  ASSERT_TRUE(session) << error;
  ASSERT_TRUE(session->Boot());
  // The limit of 30 seconds is far beyond the script's end; the world's time near 1.0 shows that
  // the quit line ended the run. One frame of tolerance covers the frame in which the quit takes
  // effect.
  session->RunFor(30.0);
  EXPECT_NEAR(session->GetWorld().Time(), 1.0, 1.0 / 60.0);
  pc::SceneObject* counter = session->GetWorld().FindByPath("UIRoot/Counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->GetComponent<Counter>()->count, 2);
}

TEST(ScriptedSession, AnUnreadableScriptIsRefusedBeforeTheSaveIsOpened) {
  pctest::TempDir dir;
  pc::Options options;
  options.contentDir = dir.Path();
  options.saveDir = dir.Path() / "save";
  options.script = dir.Path() / "missing.script";
  std::string error;
  std::filesystem::create_directories(dir.Path() / "Scenes");
  // A valid boot scene leaves the missing script as the one reason to refuse.
  std::ofstream(dir.Path() / "Scenes/0-Boot.json") << R"({"name": "Boot", "roots": []})";
  EXPECT_EQ(pc::GameSession::Create(options, {}, error), nullptr);
  EXPECT_EQ(error, "cannot read script " + options.script.string());
  EXPECT_FALSE(std::filesystem::exists(options.saveDir / "Pebblecove.db"));
}

}  // namespace

namespace {

// A script far larger than any real one is refused before its text is read, and a line
// nested deeper than the JSON reader should go is skipped like any other bad line.
TEST(ScriptLimits, AnOversizedScriptIsRefusedAndADeepLineIsSkipped) {
  pctest::TempDir dir;
  const std::filesystem::path big = dir.Path() / "big.script";
  {
    // The block closes the stream, so the whole file is on disk before Load sees it. Writing goes
    // on until the position is past the limit.
    std::ofstream out(big);
    const std::string line = R"({"t":1,"key":"A"})"
                             "\n";
    while (out.tellp() <= static_cast<std::streamoff>(pc::kMaxScriptFileBytes)) out << line;
  }
  std::string error;
  EXPECT_EQ(pc::ScriptPlayer::Load(big, error), nullptr);
  EXPECT_NE(error.find("more than the 1 MiB"), std::string::npos) << error;

  pc::LogCapture log;
  // The brackets are never closed, so this is no valid JSON either. The warning speaks of the
  // nesting, which shows that the depth is checked before the line is parsed.
  const std::string deep = R"({"t":1,"key":)" + std::string(100000, '[') + "]";
  pc::ScriptPlayer player("deep.script", deep + "\n" + R"({"t":2,"key":"A"})");
  EXPECT_TRUE(log.Contains("deep.script:1: nested deeper than 64 levels; line skipped"));
}

TEST(JsonDepthTest, CountsBracketsOutsideStringsAndStopsPastTheLimit) {
  // The object is level 1, the array 2 and the inner object 3; the brackets in the string "[[[{{"
  // add nothing.
  EXPECT_EQ(pc::JsonDepth(R"({"a": [1, {"b": "[[[{{"}]})"), 3);
  // The escaped quote does not end the string, so the bracket after it is still text.
  EXPECT_EQ(pc::JsonDepth(R"("\"[" )"), 0);
  // With a limit of 64, counting ends at the first bracket too many. The result 65 means "deeper
  // than allowed", not the real depth of a million.
  EXPECT_EQ(pc::JsonDepth(std::string(1'000'000, '['), 64), 65);
}

}  // namespace

namespace {

// Lines keyed by frame, as a recording writes them: raw key and pointer events in the frame
// they name, in the file's order, and the joystick held as before.
TEST_F(ScriptPlayerTest, FrameLinesRunInTheirFrameAsRawEvents) {
  // The joystick line for frame 3 stands after the lines of frame 4, and must still act in frame
  // 3: the frame number decides when a line runs, and the file's order counts among lines of the
  // same frame.
  Play(R"({"f":2,"keydown":"A"}
{"f":2,"pointer":"down","at":[750,750],"id":3}
{"f":3,"pointer":"move","at":[755,740],"id":3}
{"f":4,"keyup":"A"}
{"f":4,"pointer":"up","at":[755,740],"id":3}
{"f":3,"joystick":[0.6,-0.8]})");
  Frame();
  EXPECT_FALSE(input_.GetKey("A"));
  EXPECT_TRUE(input_.Touches().empty());
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("A"));
  ASSERT_EQ(input_.Touches().size(), 1u);
  EXPECT_EQ(input_.Touches()[0].id, 3);
  EXPECT_TRUE(button_->Pressed());
  Frame();
  EXPECT_TRUE(input_.GetKey("A")) << "a key goes up only when its line says so";
  // The pointer has moved but is still inside the button, which reaches from 700 to 800 on both
  // axes, so the release in the next frame counts as a click.
  EXPECT_EQ(input_.PointerPosition(), Vec2(755, 740));
  EXPECT_EQ(joystick_->Direction(), Vec2(0.6f, -0.8f));
  Frame();
  EXPECT_TRUE(input_.GetKeyUp("A"));
  EXPECT_EQ(clicks_, 1) << "released over the button it went down on";
}

// What the session asks around a frame: its step (held until the next step line), the screen
// and the system's events before it, the checks after it.
TEST_F(ScriptPlayerTest, StepsScreensAndAppLinesAreHandedOutAroundTheirFrame) {
  // This player is not added to the input; the test asks it directly, as a session does. The
  // screen line for frame 2 stands after the step of frame 3, so here too the frame decides.
  pc::ScriptPlayer player("play.script", R"({"recording":1,"seed":7,"screen":[540,960]}
{"f":1,"step":0.02}
{"f":3,"step":0.03125}
{"f":2,"screen":[960,540]}
{"f":2,"app":"focus-lost"}
{"f":2,"app":"pause"}
{"f":3,"quit":true})");
  ASSERT_TRUE(player.Header());
  EXPECT_EQ(player.Header()->seed, 7u);
  // The second argument is the step to use when the script gives none. 0.02 from frame 1 also
  // serves frame 2, and 0.03125 from frame 3 still holds in frame 9.
  EXPECT_EQ(player.StepFor(1, 0.5f), 0.02f);
  EXPECT_EQ(player.StepFor(2, 0.5f), 0.02f);
  EXPECT_EQ(player.StepFor(3, 0.5f), 0.03125f);
  EXPECT_EQ(player.StepFor(9, 0.5f), 0.03125f);
  std::vector<std::string> told;
  const auto tell = [&](const std::string& app) { told.push_back(app); };
  // Nothing is due in frame 1, so the events of frame 2 must not be handed out early.
  player.BeforeFrame(world_, 1, tell);
  EXPECT_TRUE(told.empty());
  player.BeforeFrame(world_, 2, tell);
  EXPECT_EQ(told, (std::vector<std::string>{"focus-lost", "pause"}));
  EXPECT_EQ(pc::Screen::Of(world_).Size(), Vec2(960, 540));
  // Without any step line the caller's own step comes back.
  EXPECT_EQ(pc::ScriptPlayer("t.script", R"({"f":1,"joystick":[0,1]})").StepFor(1, 0.5f), 0.5f);
}

// A replay follows its recording's checks and stops, in one line naming the file's line and
// the frame, at the first one the game does not meet, or at the last frame of a recording that
// lost its closing quit.
TEST_F(ScriptPlayerTest, AReplayStopsAtAFailedCheckOrWhereARecordingWasCutShort) {
  struct Case {
    const char* name;
    const char* text;
    int64_t stopsAfterFrame;  // 0: plays on
    const char* says;
  };
  const Case cases[] = {
      {"checks met", "{\"recording\":1}\n{\"f\":1,\"check\":\"ok\"}\n{\"f\":2,\"check\":\"ok\"}\n"
                     "{\"f\":3,\"quit\":true}\n",
       0, ""},
      {"a check missed", "{\"recording\":1}\n{\"f\":1,\"check\":\"ok\"}\n{\"f\":2,\"check\":\"no\"}\n"
                         "{\"f\":3,\"quit\":true}\n",
       2,
       "rec.script:3: the game no longer follows the recording at frame 2 (its check differs); "
       "replay stopped there"},
      {"cut short", "{\"recording\":1}\n{\"f\":1,\"check\":\"ok\"}\n{\"f\":2,\"joystick\":[0,1]}\n"
                    "{\"f\":3,\"jo",
       2,
       "rec.script:3: the recording stops here, at frame 2, without its closing quit (cut "
       "short); replay stopped there"},
      {"a script without a header ends as it likes", "{\"f\":1,\"joystick\":[0,1]}\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, because a quit request and the frame count would carry over to
    // the next.
    pc::World world;
    pc::LogCapture log;
    pc::ScriptPlayer player("rec.script", c.text);
    int64_t stoppedAfter = 0;
    for (int i = 0; i < 3 && !world.QuitRequested(); ++i) {
      world.Frame(0.1f);
      // The player is driven through this call alone and is not an input source, so its quit lines
      // do not run here. A quit the world sees therefore comes from a failed check or a cut
      // recording.
      player.AfterFrame(world, [] { return std::string("ok"); });
      if (world.QuitRequested()) stoppedAfter = world.FrameCount();
    }
    EXPECT_EQ(stoppedAfter, c.stopsAfterFrame);
    EXPECT_EQ(player.StoppedAt(), c.says);
    // A case that plays on expects an empty text, which leaves nothing to look for in the log.
    if (*c.says != '\0') {
      EXPECT_TRUE(log.Contains(c.says));
    }
  }
}

// Recorded kinds of line take a frame; a bad one warns with its line and the rest still runs.
TEST_F(ScriptPlayerTest, BadRecordedLinesWarnWithTheirLine) {
  pc::LogCapture log;
  Play(R"({"t":0.1,"keydown":"A"}
{"f":0,"key":"A"}
{"f":1,"t":1,"key":"A"}
{"f":1,"pointer":"down"}
{"f":1,"pointer":"drag","at":[1,1]}
{"f":1,"pointer":"down","at":[1,1],"id":-7}
{"f":1,"pointer":"down","at":[1,1],"button":5}
{"f":1,"at":[1,1],"key":"A"}
{"f":1,"step":-1}
{"f":1,"screen":[0,100]}
{"f":1,"app":"minimised"}
{"f":1,"check":5}
{"f":1,"fly":true}
{"f":1,"keydown":"S"})");
  const std::vector<std::string> expected = {
      "play.script:1: \"keydown\" takes a frame \"f\", as a recording writes it; line skipped",
      "play.script:2: needs a frame \"f\" of 1 or more; line skipped",
      "play.script:3: takes a time \"t\" or a frame \"f\", not both; line skipped",
      "play.script:4: \"pointer\" needs \"at\": [x, y] in pixels; line skipped",
      "play.script:5: \"pointer\" expects down, move or up; line skipped",
      "play.script:6: \"id\" expects -1 (the mouse) or a touch from 0 to 1000; line skipped",
      "play.script:7: \"button\" expects 0, 1 or 2; line skipped",
      "play.script:8: \"at\" belongs to a \"pointer\" line; line skipped",
      "play.script:9: \"step\" expects seconds from 0 to 1; line skipped",
      "play.script:10: \"screen\" expects [width, height], each from 1 to 65536; line skipped",
      "play.script:11: \"app\" expects focus-lost, focus-gained, will-enter-background, "
      "terminating, pause, background or foreground; line skipped",
      "play.script:12: \"check\" expects the state's digest as text; line skipped",
      "play.script:13: unknown action \"fly\" (joystick, key, click, teleport, app, quit, "
      "keydown, keyup, pointer, step, screen, check); line skipped",
  };
  for (const std::string& line : expected) EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_EQ(log.Lines().size(), expected.size());
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("S"));
  // Several skipped lines name the key A along with a mistake elsewhere, such as an "at" that does
  // not belong. A bad line is dropped whole, so none of them may press it.
  EXPECT_FALSE(input_.GetKey("A"));
}

}  // namespace
