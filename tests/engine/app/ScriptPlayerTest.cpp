/*
 * Checks that a script of JSON lines, each with a time and one action, drives the game as a player
 * would. ScriptPlayer is added to InputState as a source, and its lines take effect as
 * World::Frame passes their times. The fixture tests run on a hand-built scene, the session tests
 * go through GameSession with files on disk, and the last ones cover the size and nesting limits.
 * Bad lines are reported with file name and line number while the good ones still run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/GameSession.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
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
  // The panel starts at (100, 100) and the 100 x 100 button at (600, 600) inside it, so the
  // button's centre is at 100 + 600 + 50 = 750 on both axes. The click test relies on that.
  ScriptPlayerTest() {
    pc::SceneObject& root = scene_.MakeCanvas("UIRoot");
    pc::SceneObject& panel = scene_.MakeElement(root, "Panel", {100, 100}, {800, 800}, false);
    button_ =
        &scene_.MakeElement(panel, "Button", {600, 600}, {100, 100}).AddComponent<pc::UIButton>();
    button_->AddListener([this] { ++clicks_; });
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

  // The input state takes ownership of the player. A second call adds another source beside the
  // first, and its times count from the start of the world, not from this call.
  void Play(std::string_view text) {
    input_.AddSource(std::make_unique<pc::ScriptPlayer>("play.script", text));
  }
  // Frames of 0.1 s, so that a line at t = n/10 runs in frame n.
  void Frame() { world_.Frame(0.1f); }

  // Must come first: the scene is built on it, input_ refers to its input state, and the raw
  // pointers below point to objects it created.
  pc::World world_;
  pctest::UiTestScene scene_{world_};
  pc::InputState& input_ = pc::InputState::Of(world_);
  pc::UIButton* button_ = nullptr;
  pc::Joystick* joystick_ = nullptr;
  pc::SceneObject* player_ = nullptr;
  int clicks_ = 0;
};

TEST_F(ScriptPlayerTest, JoystickLinesHoldTheirDirectionUntilTheNextOne) {
  Play(R"({"t":0.2,"joystick":[0,1]}
{"t":0.4,"joystick":[-1,0]}
{"t":0.5,"joystick":[0,0]})");
  // Frame 1 is before any line. The lines run in frames 2, 4 and 5, so frame 3 is the one that
  // shows a direction being held.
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
  // No line asks for the release; it follows by itself one frame after the press.
  Frame();
  EXPECT_FALSE(input_.GetKey("A"));
  EXPECT_TRUE(input_.GetKeyUp("A"));
}

TEST_F(ScriptPlayerTest, AClickLinePressesTheElementsCentreThroughThePointerPath) {
  Play(R"({"t":0.1,"click":"UIRoot/Panel/Button"})");
  Frame();
  EXPECT_TRUE(button_->Pressed());
  EXPECT_EQ(input_.PointerPosition(), Vec2(750, 750));
  EXPECT_EQ(clicks_, 0);
  // The press and the release fall in separate frames, and the button counts the click on the
  // release. That is why clicks_ is still 0 after the first frame.
  Frame();
  EXPECT_EQ(clicks_, 1);
  // It is a pointer like any other: a non-interactable button takes no click.
  button_->SetInteractable(false);
  // Two frames have passed, so 0.3 s is the very next one; the frame after it would deliver the
  // click if the button accepted it.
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
  // Together with the loop above, which ignores order, this leaves no room for extra warnings,
  // such as one for the blank line.
  EXPECT_EQ(log.Lines().size(), atLoad.size());
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("A"));
  // Drops the load warnings so that the run warnings can be compared by index, in script order.
  log.Clear();
  Frame();
  const std::vector<std::string> atRun = {
      "play.script:8: no object \"UIRoot/Panel/Nope\"; click skipped",
      "play.script:9: \"UIRoot/Panel/Hidden\" is not shown; click skipped",
      "play.script:10: no object \"Levels/Level9\"; teleport skipped",
  };
  // Stops the test on a mismatch, because the loop below indexes the log by the size of atRun.
  ASSERT_EQ(log.Lines().size(), atRun.size());
  for (size_t i = 0; i < atRun.size(); ++i) EXPECT_EQ(log.Lines()[i].text, atRun[i]);
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("D"));
}

// --script through a whole session: content from files, the runner's frame loop, the quit.
class Counter : public pc::Component {
 public:
  // Public so the test can read how often the button in the scene file called Add.
  int count = 0;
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
  // The clicks are 0.1 s apart, about six frames, which leaves time for the first to be released
  // before the second is pressed. The quit comes well after both.
  std::ofstream(dir.Path() / "play.script") << "{\"t\":0.5,\"click\":\"UIRoot/Button\"}\n"
                                               "{\"t\":0.6,\"click\":\"UIRoot/Button\"}\n"
                                               "{\"t\":1.0,\"quit\":true}\n";
  pc::Options options;
  options.headless = true;
  options.contentDir = dir.Path() / "content";
  options.saveDir = dir.Path() / "save";
  options.script = dir.Path() / "play.script";
  pc::GameHooks hooks;
  // The scene file refers to types and methods by name, so Counter needs two entries: one to be
  // created as a component and one for Add to be found by the button's onClick.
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
  // 30 s is only an upper bound. The script's quit at 1 s ends the run, give or take the one frame
  // allowed below.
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
  // The content has a valid boot scene, so the missing script is the reason Create fails. The
  // absent database then shows that the script is checked before the save is opened.
  std::filesystem::create_directories(dir.Path() / "Scenes");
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
    // The inner block closes the stream before Load looks at the file, so the full size is on
    // disk. The loop stops at the first line that takes it past the limit.
    std::ofstream out(big);
    const std::string line = R"({"t":1,"key":"A"})"
                             "\n";
    while (out.tellp() <= static_cast<std::streamoff>(pc::kMaxScriptFileBytes)) out << line;
  }
  std::string error;
  EXPECT_EQ(pc::ScriptPlayer::Load(big, error), nullptr);
  EXPECT_NE(error.find("more than the 1 MiB"), std::string::npos) << error;

  pc::LogCapture log;
  // 100000 open brackets would cost a recursive parser as many nested calls. The expected message
  // is about depth, although the line is malformed as well.
  const std::string deep = R"({"t":1,"key":)" + std::string(100000, '[') + "]";
  pc::ScriptPlayer player("deep.script", deep + "\n" + R"({"t":2,"key":"A"})");
  EXPECT_TRUE(log.Contains("deep.script:1: nested deeper than 64 levels; line skipped"));
}

TEST(JsonDepthTest, CountsBracketsOutsideStringsAndStopsPastTheLimit) {
  // Three brackets are open at the deepest point: object, array, object. Those inside the string
  // do not count.
  EXPECT_EQ(pc::JsonDepth(R"({"a": [1, {"b": "[[[{{"}]})"), 3);
  // The escaped quote does not end the string, so the bracket after it is still text.
  EXPECT_EQ(pc::JsonDepth(R"("\"[" )"), 0);
  // The answer is one more than the limit, not a million: counting stops as soon as the limit is
  // passed.
  EXPECT_EQ(pc::JsonDepth(std::string(1'000'000, '['), 64), 65);
}

}  // namespace
