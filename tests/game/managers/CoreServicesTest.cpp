/*
 * Runs the game's shared services (transform lookup, delayed calls, resource loading, sound,
 * island building and saving) inside a bare world without the full game. A test first adds the
 * templates or scenes it needs to the content library, then calls MakeWorld, which installs the
 * game, and finally steps time by hand in frames of a sixtieth of a second. Services reached as
 * singletons carry state such as lookup counts, so the fixture shuts the game down after each
 * test.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/GameComponents.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/SaveMgr.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game's registry and an in-memory content folder; no save file unless a test opens one.
class CoreServicesTest : public testing::Test {
 protected:
  CoreServicesTest() : content_("/nonexistent", registry_) {
    Pebblecove::RegisterGameComponents(registry_);
    pctest::RegisterRecorder(registry_);
    // The journal is shared by the whole process, so entries from an earlier test would otherwise
    // show up in this one.
    pctest::Journal().clear();
  }
  ~CoreServicesTest() override {
    // The world goes first, while the game's singletons and the content it points to still exist;
    // the members themselves are destroyed only after this body.
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  pc::World& MakeWorld(pc::SaveStore* save = nullptr) {
    world_ = std::make_unique<pc::World>(pc::WorldSettings{.content = &content_, .save = save});
    Pebblecove::InstallGame(*world_);
    return *world_;
  }

  // Declaration order matters: content_ is constructed from registry_, and the world is given the
  // address of content_, so the world has to come last.
  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
  std::unique_ptr<pc::World> world_;
};

TEST_F(CoreServicesTest, FindDeepTransformPrefersDirectChildrenThenEarlierSubtrees) {
  content_.AddTemplateJson(
      "T", {{"name", "Root"},
            {"children",
             {{{"name", "A"},
               {"children", {{{"name", "B"}, {"children", {{{"name", "X"}, {"tag", "deepA"}}}}}}}},
              {{"name", "C"}, {"children", {{{"name", "X"}, {"tag", "inC"}}}}},
              {{"name", "X"}, {"tag", "direct"}}}}});
  pc::World& world = MakeWorld();
  pc::SceneObject* root = world.Instantiate(*content_.LoadTemplate("T"));
  using Helper::TransformHelper;
  // Plain depth-first order would meet the X below A/B first; the direct child wins although it is
  // the last of the three.
  EXPECT_EQ(TransformHelper::FindDeepTransform<pc::SceneObject>(root->GetTransform(), "X")->Tag(),
            "direct");
  pc::Transform& a = root->GetTransform().GetChild(0)->Object().GetTransform();
  // A has no direct child X, so the search goes down through B.
  EXPECT_EQ(TransformHelper::FindDeepTransform<pc::SceneObject>(a, "X")->Tag(), "deepA");
  // Between two subtrees the earlier child's wins, however deep.
  root->GetTransform().Find("X")->Object().SetName("Y");
  EXPECT_EQ(TransformHelper::FindDeepTransform<pc::SceneObject>(root->GetTransform(), "X")->Tag(),
            "deepA");
  // The search covers descendants only: the object it starts from is not a match for its own name.
  EXPECT_EQ(TransformHelper::FindDeepTransform<pc::SceneObject>(root->GetTransform(), "Root"),
            nullptr);
  // Objects named X still exist here, but none carries an AudioCtr, so a name match without the
  // requested type gives null.
  EXPECT_EQ(TransformHelper::FindDeepTransform<Mgr::AudioCtr>(root->GetTransform(), "X"), nullptr);
}

TEST_F(CoreServicesTest, WorldToUIMeasuresFromTheCanvasCentreInReferencePixels) {
  pc::World& world = MakeWorld();
  auto& canvas = world.CreateObject("UIRoot").AddComponent<pc::Canvas>();
  canvas.referenceResolution = {720.0f, 1280.0f};
  auto& camera = world.CreateObject("Camera").AddComponent<pc::Camera>();
  world.Frame(kFrame);
  using Helper::TransformHelper;
  // The camera looks along +z from the origin: a point straight ahead is the centre.
  const pc::Vec3 centre = TransformHelper::WorldToUI(nullptr, camera, {0.0f, 0.0f, 10.0f});
  EXPECT_NEAR(glm::length(centre), 0.0f, 1e-3f);
  // A point at the top-right corner of the view lands half the reference size away.
  const pc::Vec3 corner = camera.ViewportToWorld({1.0f, 1.0f, 10.0f});
  const pc::Vec3 onCanvas = TransformHelper::WorldToUI(nullptr, camera, corner);
  // Half of the 720 x 1280 reference: 720 / 2 = 360 to the right and 1280 / 2 = 640 up, with the
  // depth of 10 dropped to 0.
  EXPECT_NEAR(onCanvas.x, 360.0f, 1e-2f);
  EXPECT_NEAR(onCanvas.y, 640.0f, 1e-2f);
  EXPECT_EQ(onCanvas.z, 0.0f);
}

TEST_F(CoreServicesTest, DelayedCallWithZeroDelayRunsAtTheNextResumeNotInTheCall) {
  pc::World& world = MakeWorld();
  auto& mgr = world.CreateObject("GameMgr").AddComponent<Mgr::GameMgr>();
  int runs = 0;
  mgr.DelayExeIEnumerator(0.0f, [&] { ++runs; });
  mgr.DelayExeIEnumerator(0.0f, nullptr);  // an empty action is allowed and does nothing
  EXPECT_EQ(runs, 0);
  world.Frame(kFrame);
  // The second frame below shows that the call is used up after one run.
  EXPECT_EQ(runs, 1);
  world.Frame(kFrame);
  EXPECT_EQ(runs, 1);
}

TEST_F(CoreServicesTest, DelayedCallsAreIndependentAndWaitGameTime) {
  pc::World& world = MakeWorld();
  auto& mgr = world.CreateObject("GameMgr").AddComponent<Mgr::GameMgr>();
  std::vector<double> at;
  mgr.DelayExeIEnumerator(0.15f, [&] { at.push_back(world.Time()); });
  mgr.DelayExeIEnumerator(0.15f, [&] { at.push_back(world.Time()); });
  mgr.DelayExeIEnumerator(0.30f, [&] { at.push_back(world.Time()); });
  // Thirty frames make 0.5 s, well past the longest delay of 0.30 s.
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);
  ASSERT_EQ(at.size(), 3u);
  // A delay can only end on a frame, so the time may be off by up to one step; 0.15 s is about 9
  // frames and 0.30 s about 18.
  EXPECT_NEAR(at[0], 0.15, kFrame);
  // Exact equality is right here: both calls read the clock in the same frame, and starting the
  // second did not replace or postpone the first.
  EXPECT_EQ(at[0], at[1]);
  EXPECT_NEAR(at[2], 0.30, kFrame);
}

TEST_F(CoreServicesTest, GameMgrLoadsTheGameSceneOnlyWhenAloneAndTheFirstOneStays) {
  content_.AddSceneJson(0,
                        {{"roots", {{{"name", "Boot"}, {"components", {{{"type", "GameMgr"}}}}}}}});
  content_.AddSceneJson(1,
                        {{"roots", {{{"name", "Game"}, {"components", {{{"type", "GameMgr"}}}}}}}});
  pc::World& world = MakeWorld();
  ASSERT_TRUE(world.LoadSceneNow(0));
  Mgr::GameMgr* first = Mgr::GameMgr::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->camMoveSpeed, 1.0f);
  // Loading scene 0 creates the manager at once, but the request for scene 1 waits for a frame to
  // run, so the count is still 1.
  EXPECT_EQ(world.SceneCount(), 1);
  world.Frame(kFrame);  // scene 1 loads at the end of the frame
  EXPECT_EQ(world.SceneCount(), 2);
  // Scene 1 brings a GameMgr of its own; the instance must not switch to it.
  EXPECT_EQ(Mgr::GameMgr::Instance(), first);
  world.Frame(kFrame);
  EXPECT_EQ(world.SceneCount(), 2);  // the second manager saw two scenes and loaded nothing
}

TEST_F(CoreServicesTest, CachedLoadAsksOnceAndLogsOnce) {
  content_.AddTemplateJson("Prefabs/UI/Panel", {{"name", "Panel"}});
  MakeWorld();
  auto& resources = Mgr::ResourceMgr::Instance();
  pc::LogCapture log;
  auto first = resources.Load<pc::Template>("Prefabs/UI/Panel", true);
  auto second = resources.Load<pc::Template>("Prefabs/UI/Panel", true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  // The second load is answered from the cache, so neither the lookup count nor the log line
  // grows.
  EXPECT_EQ(resources.LookupCount(), 1);
  EXPECT_EQ(log.Count("Resource kept in the cache: Prefabs/UI/Panel"), 1);
}

TEST_F(CoreServicesTest, UncachedLoadAsksEveryTimeAndMissesWarnEachTime) {
  MakeWorld();
  auto& resources = Mgr::ResourceMgr::Instance();
  pc::LogCapture log;
  EXPECT_FALSE(resources.Load<pc::Template>("Prefabs/UI/Missing", false));
  EXPECT_FALSE(resources.Load<pc::Template>("Prefabs/UI/Missing", false));
  // The count covers failed lookups too, and it must start at zero in each test for this exact
  // number to hold.
  EXPECT_EQ(resources.LookupCount(), 2);
  EXPECT_EQ(log.Count("No resource at Prefabs/UI/Missing"), 2);
}

TEST_F(CoreServicesTest, CachedMissKeepsReturningNoneWithoutNewWarnings) {
  MakeWorld();
  auto& resources = Mgr::ResourceMgr::Instance();
  pc::LogCapture log;
  EXPECT_EQ(resources.CreateSceneObject("Prefabs/UI/Missing", nullptr, true), nullptr);
  EXPECT_EQ(resources.CreateSceneObject("Prefabs/UI/Missing", nullptr, true), nullptr);
  EXPECT_EQ(resources.LookupCount(), 1);
  EXPECT_EQ(log.Count("No resource at Prefabs/UI/Missing"), 1);
  // Two separate messages: the missing resource is reported by the one real lookup, while the
  // failed creation is reported by each of the two calls.
  EXPECT_EQ(log.Count("Could not create an object from the resource at Prefabs/UI/Missing"), 2);
}

TEST_F(CoreServicesTest, CreateSceneObjectCopiesUnderTheParent) {
  content_.AddTemplateJson("Prefabs/UI/Panel", {{"name", "Panel"}});
  pc::World& world = MakeWorld();
  pc::SceneObject& ui = world.CreateObject("UIRoot");
  pc::SceneObject* panel =
      Mgr::ResourceMgr::Instance().CreateSceneObject("Prefabs/UI/Panel", &ui.GetTransform(), false);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Path(), "UIRoot/Panel(Clone)");
}

TEST_F(CoreServicesTest, CoinSoundNeverOverlapsWhileTheCatchSoundRestarts) {
  pc::World& world = MakeWorld();
  pc::SceneObject& audio = world.CreateObject("Audio");
  auto& coin = world.CreateObject("Coin", &audio).AddComponent<pc::AudioSource>();
  coin.length = 0.4f;
  auto& splash = world.CreateObject("Splash", &audio).AddComponent<pc::AudioSource>();
  splash.length = 0.5f;
  auto& ctr = audio.AddComponent<Mgr::AudioCtr>();
  // PlayAudio takes a position in this list, so 0 is the coin and 1 the splash.
  ctr.audioSources = {pc::Ref<pc::AudioSource>(&coin), pc::Ref<pc::AudioSource>(&splash)};
  ctr.PlayAudio(0);
  ctr.PlayAudio(0);
  ctr.PlayAudio(1);
  ctr.PlayAudio(1);
  // The second coin request is dropped while the first still plays; the splash starts again from
  // the beginning, which counts as a second play.
  EXPECT_EQ(coin.playCount, 1);
  EXPECT_EQ(splash.playCount, 2);
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);  // 0.5 s: the coin sound has ended
  EXPECT_FALSE(coin.IsPlaying());
  ctr.PlayAudio(0);
  EXPECT_EQ(coin.playCount, 2);
  pc::LogCapture log;
  // Position 5 lies outside the list of two: the call logs one line and plays nothing.
  ctr.PlayAudio(5);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// Level components are created during the copy, but start only after the build step returned.
TEST_F(CoreServicesTest, IslandComponentsStartAfterTheBuildStepReturns) {
  content_.AddTemplateJson(
      "Levels/L",
      {{"name", "L"},
       {"components", {{{"type", "LevelBase"}}, {{"type", "Recorder"}, {"label", "island"}}}}});
  pc::World& world = MakeWorld();
  world.CreateObject("Levels");
  auto& levels = world.CreateObject("Managers").AddComponent<Mgr::LevelsMgr>();
  // The list is filled by hand because this manager is created in code, not read from a scene.
  levels.levelsGo = {pc::TemplateRef("Levels/L", content_.LoadTemplate("Levels/L"))};
  levels.StartLevel();
  pctest::Journal().push_back("build returned");
  world.Frame(kFrame);
  // Creation and enabling happen inside StartLevel; the start waits for the next frame, so code
  // following the build can still set up the island before its components start.
  EXPECT_EQ(pctest::Journal(), (std::vector<std::string>{"island.created", "island.enabled",
                                                         "build returned", "island.started"}));
}

TEST_F(CoreServicesTest, SaveFacadeReadsAWrongTypeAsAbsent) {
  pctest::TempDir dir;
  std::string error;
  auto store = pc::SaveStore::Open(dir.Path(), &error);
  ASSERT_TRUE(store) << error;
  pc::World& world = MakeWorld(store.get());
  auto& save = world.CreateObject("Save").AddComponent<Mgr::SaveMgr>();
  save.SaveData("Coin", 120);
  save.SaveData("FishShop1", true);
  EXPECT_TRUE(save.HasKey("Coin"));
  EXPECT_EQ(save.LoadData<int>("Coin"), 120);
  EXPECT_TRUE(save.LoadData<bool>("FishShop1"));
  // The key exists but holds a bool, so asking for an int yields the fallback 7 and not a
  // converted 1.
  EXPECT_EQ(save.LoadDataOr<int>("FishShop1", 7), 7);
  save.DeleteKey("Coin");
  EXPECT_FALSE(save.HasKey("Coin"));
  EXPECT_EQ(save.LoadDataOr<int>("Coin", 3), 3);
}

}  // namespace
