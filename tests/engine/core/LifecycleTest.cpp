/*
 * Pins down the order in which the world calls component hooks, from creation through frames to
 * destruction and quitting. Recorder components append "label.hook" entries to one global Journal,
 * and the tests compare that list with the expected sequence, clearing it when earlier entries
 * would get in the way. Object trees are built as JSON by Node, loaded as templates and
 * instantiated, or made directly with CreateObject. Time moves only when a test calls Frame, so
 * starts, physics steps, routines and deferred destruction can be placed exactly.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "support/Recorder.h"

using pctest::Journal;
using pctest::Recorder;
using Strings = std::vector<std::string>;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class LifecycleTest : public testing::Test {
 protected:
  LifecycleTest() : content_("/nonexistent", registry_) {
    pctest::RegisterRecorder(registry_);
    // The journal is shared by the whole process, so entries from an earlier test must go before
    // this one records.
    Journal().clear();
  }

  nlohmann::json Node(const std::string& name, const std::string& label,
                      nlohmann::json children = nlohmann::json::array(), bool active = true) {
    // A lone child in braces reaches here as that child itself with some compilers.
    if (children.is_object()) children = nlohmann::json::array({std::move(children)});
    // Callers pass {} for no children when they need the last argument, and that arrives as null
    // rather than as an empty array.
    if (!children.is_array()) children = nlohmann::json::array();
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "Recorder"}, {"label", label}}}},
            {"children", std::move(children)}};
  }

  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
  pc::World world_{{.content = &content_}};
};

TEST_F(LifecycleTest, InstantiateCreatesAndEnablesDepthFirstThenStartsAtNextFlush) {
  content_.AddTemplateJson("T", Node("Root", "root", {Node("A", "a", {Node("A1", "a1")}), Node("B", "b")}));
  auto tmpl = content_.LoadTemplate("T");
  ASSERT_TRUE(tmpl);
  pc::SceneObject* root = world_.Instantiate(*tmpl);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "Root(Clone)");
  // An object is created and enabled before its children are, and a whole branch is finished
  // before the next sibling: a1 comes before b.
  EXPECT_EQ(Journal(), (Strings{"root.created", "root.enabled", "a.created", "a.enabled",
                                "a1.created", "a1.enabled", "b.created", "b.enabled"}));
  Journal().clear();
  world_.Frame(kFrame);
  EXPECT_EQ(Journal(), (Strings{"root.started", "a.started", "a1.started", "b.started"}));
}

TEST_F(LifecycleTest, InactiveChildIsCreatedOnlyWhenActivated) {
  content_.AddTemplateJson("T", Node("Root", "root", {Node("Off", "off", {}, false)}));
  pc::SceneObject* root = world_.Instantiate(*content_.LoadTemplate("T"));
  EXPECT_EQ(Journal(), (Strings{"root.created", "root.enabled"}));
  Journal().clear();
  pc::SceneObject& off = root->GetTransform().Find("Off")->Object();
  EXPECT_FALSE(off.ActiveInHierarchy());
  // Activation runs the hooks at once, without waiting for a frame. The created hook belongs to
  // the first activation only, as the second round below shows.
  off.SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"off.created", "off.enabled"}));
  Journal().clear();
  off.SetActive(false);
  off.SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"off.disabled", "off.enabled"}));
}

TEST_F(LifecycleTest, ReferencesInsideTheTemplateAreBoundBeforeCreated) {
  nlohmann::json t = Node("Root", "root", {Node("Child", "child")});
  // Adds a reference by path to the root's component. The checks below run without a Frame in
  // between, so it must be bound by the time Instantiate returns.
  t["components"][0]["other"] = "Child";
  content_.AddTemplateJson("T", t);
  pc::SceneObject* root = world_.Instantiate(*content_.LoadTemplate("T"));
  auto* rec = root->GetComponent<Recorder>();
  ASSERT_TRUE(rec->other);
  EXPECT_EQ(rec->other->Name(), "Child");
  EXPECT_EQ(rec->other->Parent(), root);
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRefsThenReadEmpty) {
  content_.AddTemplateJson("T", Node("Root", "root", {Node("Child", "child")}));
  pc::SceneObject* root = world_.Instantiate(*content_.LoadTemplate("T"));
  // Lets the start hooks run now, so they do not mix with the entries for destruction.
  world_.Frame(kFrame);
  pc::Ref<pc::SceneObject> rootRef(root);
  pc::Ref<Recorder> childRec(root->GetTransform().Find("Child")->Object().GetComponent<Recorder>());
  Journal().clear();
  world_.Destroy(*root);
  // Destroy only marks the object: until the end of the next frame it is alive, references to it
  // hold and no hook has run.
  EXPECT_TRUE(rootRef);
  EXPECT_TRUE(Journal().empty());
  world_.Frame(kFrame);
  // The whole tree is disabled first and only then destroyed, parent before child in both passes.
  EXPECT_EQ(Journal(), (Strings{"root.disabled", "child.disabled", "root.destroyed", "child.destroyed"}));
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRec);
}

TEST_F(LifecycleTest, DestroyedHookOnlyForCreatedComponents) {
  content_.AddTemplateJson("T", Node("Root", "root", {Node("Off", "off", {}, false)}));
  pc::SceneObject* root = world_.Instantiate(*content_.LoadTemplate("T"));
  Journal().clear();
  world_.Destroy(*root);
  world_.Frame(kFrame);
  // The marked object still takes part in the frame, so its pending start runs before it goes. The
  // inactive child was never created and leaves no entry at all.
  EXPECT_EQ(Journal(), (Strings{"root.started", "root.disabled", "root.destroyed"}));
}

TEST_F(LifecycleTest, QuitHooksRunOnlyOnActiveObjectsInSceneOrder) {
  content_.AddTemplateJson("T", Node("Root", "root", {Node("Off", "off", {}, false), Node("On", "on")}));
  pc::SceneObject* root = world_.Instantiate(*content_.LoadTemplate("T"));
  // Switched on and off again so that "off" has been created; it is then left out of the quit pass
  // for being inactive, not for never having existed.
  root->GetTransform().Find("Off")->Object().SetActive(true);
  root->GetTransform().Find("Off")->Object().SetActive(false);
  world_.Frame(kFrame);
  Journal().clear();
  world_.RunQuitPass();
  EXPECT_EQ(Journal(), (Strings{"root.quit", "on.quit"}));
}

TEST_F(LifecycleTest, DisabledBeforeStartStartsWhenEnabledAgain) {
  pc::SceneObject& o = world_.CreateObject("O");
  auto& rec = o.AddComponent<Recorder>("r");
  // Disabled before the first flush, so the start is held back, not lost: it runs once, after the
  // second enable.
  rec.SetEnabled(false);
  world_.Frame(kFrame);
  EXPECT_FALSE(rec.HasStarted());
  rec.SetEnabled(true);
  world_.Frame(kFrame);
  EXPECT_TRUE(rec.HasStarted());
  EXPECT_EQ(Journal(), (Strings{"r.created", "r.enabled", "r.disabled", "r.enabled", "r.started"}));
}

// A component that adds another from its started hook: the newcomer starts in the same flush.
class Spawner : public pc::Component {
 protected:
  void OnStarted() override {
    Journal().push_back("spawner.started");
    Object().AddComponent<Recorder>("spawned");
    Journal().push_back("spawner.returned");
  }
};

TEST_F(LifecycleTest, ComponentCreatedInsideStartStartsInTheSameFlushAfterIt) {
  pc::SceneObject& o = world_.CreateObject("O");
  o.AddComponent<Spawner>();
  world_.Frame(kFrame);
  // Creating and enabling happen inside AddComponent, before it returns to the hook; the start
  // waits until the running hook has ended.
  EXPECT_EQ(Journal(), (Strings{"spawner.started", "spawned.created", "spawned.enabled",
                                "spawner.returned", "spawned.started"}));
}

TEST_F(LifecycleTest, FrameOrderPhysicsThenFrameThenLate) {
  pc::SceneObject& o = world_.CreateObject("O");
  auto& rec = o.AddComponent<Recorder>("r");
  rec.recordFrames = true;
  // One physics step is 0.02 s, so this frame holds exactly one; a 1/60 s frame would be too short
  // for it.
  world_.Frame(0.02f);
  EXPECT_EQ(Journal(), (Strings{"r.created", "r.enabled", "r.started", "r.physics", "r.frame", "r.late"}));
}

TEST_F(LifecycleTest, PhysicsStepsAreFixedAndCappedPerFrame) {
  pc::SceneObject& o = world_.CreateObject("O");
  o.AddComponent<Recorder>("r").recordFrames = true;
  Journal().clear();
  world_.Frame(0.5f);  // a long hitch still runs at most 0.1 s of physics
  // 0.1 s at 0.02 s a step is 5 steps, where the full 0.5 s would have made 25.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "r.physics"), 5);
  Journal().clear();
  for (int i = 0; i < 60; ++i) world_.Frame(kFrame);
  // One second of frames gives 50 steps. Time cut off by the cap above must be dropped, as
  // carrying it over would raise this count.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "r.physics"), 50);
}

TEST_F(LifecycleTest, RoutineWaitsGameTimeAndNeverRunsInItsOwnFrame) {
  pc::SceneObject& o = world_.CreateObject("O");
  auto& rec = o.AddComponent<Recorder>("r");
  int zero = 0;
  int half = 0;
  world_.StartRoutine(rec, 0.0f, [&] { ++zero; });
  world_.StartRoutine(rec, 0.5f, [&] { ++half; });
  // Even a wait of zero does not run inside StartRoutine; it runs in the next frame.
  EXPECT_EQ(zero, 0);
  world_.Frame(kFrame);
  EXPECT_EQ(zero, 1);
  for (int i = 0; i < 28; ++i) world_.Frame(kFrame);
  EXPECT_EQ(half, 0);  // 29 frames = 0.483 s
  // The 30th frame lands on 0.5 s, where float rounding could fall on either side, so one more
  // frame is run before checking.
  world_.Frame(kFrame);
  world_.Frame(kFrame);
  EXPECT_EQ(half, 1);
  EXPECT_EQ(zero, 1);
}

TEST_F(LifecycleTest, RoutineStopsWithItsOwner) {
  pc::SceneObject& o = world_.CreateObject("O");
  auto& rec = o.AddComponent<Recorder>("r");
  int runs = 0;
  world_.StartRoutine(rec, 0.1f, [&] { ++runs; });
  // The owner goes at the end of the first frame, well before the 0.1 s wait is over; the 20
  // frames cover 0.33 s, so a surviving routine would have run.
  world_.Destroy(o);
  for (int i = 0; i < 20; ++i) world_.Frame(kFrame);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(world_.PendingRoutineCount(), 0);
}

TEST_F(LifecycleTest, FindByNameTagAndPath) {
  content_.AddTemplateJson("T", Node("Root", "root", {Node("A", "a", {Node("Deep", "d")}), Node("Hidden", "h", {}, false)}));
  pc::SceneObject* root = world_.Instantiate(*content_.LoadTemplate("T"));
  root->GetTransform().Find("A/Deep")->Object().SetTag("Player");
  EXPECT_EQ(world_.Find("Deep"), &root->GetTransform().Find("A/Deep")->Object());
  EXPECT_EQ(world_.FindWithTag("Player"), world_.Find("Deep"));
  // Find passes over inactive objects, while a full path still reaches them. Such a path starts
  // with the root's name in the world, including "(Clone)".
  EXPECT_EQ(world_.Find("Hidden"), nullptr);
  EXPECT_NE(world_.FindByPath("Root(Clone)/Hidden"), nullptr);
  EXPECT_EQ(world_.FindByPath("Root(Clone)/A/Deep"), world_.Find("Deep"));
  EXPECT_EQ(world_.FindByPath("Root(Clone)/Nope"), nullptr);
}

}  // namespace
