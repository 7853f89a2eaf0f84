/*
 * Builds a small model from content JSON and checks, through a real World, that its clip player
 * and parameter animator come up configured and advance with the frames. Data goes from the
 * template into the content library, from there through Instantiate into live objects, and
 * World::Frame then moves both components. The registry is filled and the animation system
 * installed before the model is instantiated. The clips are read from PEBBLECOVE_CONTENT_DIR, so
 * the expected numbers depend on those files too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ParameterAnimator.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"

namespace {

// A character model as content names it: players, their clip lists and the rod's animator.
TEST(AnimationSystemTest, ContentBuildsPlayersThatPlayTheirDefaultClipAndWarnAboutBadOnes) {
  pc::ComponentRegistry registry;
  pc::RegisterAnimationComponents(registry);
  pc::ContentLibrary content(PEBBLECOVE_CONTENT_DIR, registry);
  content.AddTemplateJson("Prefabs/Test/Model", {{"name", "Model"},
                                                 {"components",
                                                  {{{"type", "AnimationPlayer"},
                                                    {"clips", {"idle", "run", "nosuch"}},
                                                    {"defaultClip", "idle"}}}},
                                                 {"children",
                                                  {{{"name", "ArmR"},
                                                    {"children",
                                                     {{{"name", "Rod"},
                                                       {"components",
                                                        {{{"type", "ParameterAnimator"},
                                                          {"parameter", "isFishing"},
                                                          {"raisedRotation", {-30, 0, 0}},
                                                          {"raiseTime", 0.2}}}}}}}}}}});
  pc::World world({.content = &content});
  pc::InstallAnimation(world);
  auto tmpl = content.LoadTemplate("Prefabs/Test/Model");
  ASSERT_NE(tmpl, nullptr);

  // Capturing starts after the template is loaded, so the one line counted below comes from
  // Instantiate: the unknown clip is reported when the model is created, not when somebody tries
  // to play it.
  pc::LogCapture log;
  pc::SceneObject* model = world.Instantiate(*tmpl);
  ASSERT_NE(model, nullptr);
  const std::string file =
      (std::filesystem::path(PEBBLECOVE_CONTENT_DIR) / "Resources/Clips/nosuch.json").string();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text,
            "Unknown animation clip \"nosuch\" (no file " + file + "); it plays nothing");

  auto* player = model->GetComponent<pc::AnimationPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->CurrentClip(), "idle");
  auto* rod =
      model->GetTransform().Find("ArmR/Rod")->Object().GetComponent<pc::ParameterAnimator>();
  ASSERT_NE(rod, nullptr);
  EXPECT_FLOAT_EQ(rod->raiseTime, 0.2f);

  // Both advance in headless frames.
  rod->SetBool("isFishing", true);
  // 30 frames of 1/60 s make 0.5 s. A normalized time of 0.25 therefore means an idle clip of 2 s,
  // while the rod, which needs 0.2 s, reached its upper limit of 1 after about 12 frames.
  for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_NEAR(player->NormalizedTime("idle"), 0.25f, 1e-3f);
  EXPECT_FLOAT_EQ(rod->Raise(), 1.0f);
  EXPECT_EQ(world.GetSystem<pc::AnimationSystem>()->PlayerCount(), 1);
}

}  // namespace
