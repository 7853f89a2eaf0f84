/*
 * Starts the real game and checks that its scenery and player model can be drawn. One test builds
 * five level templates in turn inside the running world and looks up their mesh names as known
 * shapes. The other goes through both player models part by part, then projects the player through
 * the main camera to check the framing. Both need StartGame first, because the templates, the
 * player and the camera are all reached through its world.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Camera.h"
#include "support/GameFixture.h"

namespace {

// What a player sees: every island and the game scene are drawn from known shapes.
class LookTest : public pctest::GameFixture {};

TEST_F(LookTest, EveryIslandTemplateNamesKnownMeshesOnly) {
  StartGame();
  for (const char* level :
       {"Levels/Level0", "Levels/Level1", "Levels/Level2", "Levels/Level3", "Levels/Level4"}) {
    const auto tmpl = World().Content()->LoadTemplate(level);
    ASSERT_NE(tmpl, nullptr) << level;
    pc::SceneObject* island = World().Instantiate(*tmpl);
    ASSERT_NE(island, nullptr);
    const auto renderers = island->GetComponentsInChildren<pc::MeshRenderer>(true);
    EXPECT_GT(renderers.size(), 50u) << level << " has scenery";
    for (const pc::MeshRenderer* r : renderers) {
      // Expected rather than asserted, so one run lists each unknown mesh with its object's path.
      EXPECT_TRUE(pc::MeshShapeFromName(r->mesh).has_value())
          << r->Object().Path() << ": " << r->mesh;
    }
    ASSERT_NE(island->GetTransform().Find("Ground"), nullptr);
    EXPECT_NE(island->GetTransform().Find("Ground")->Object().GetComponent<pc::MeshRenderer>(),
              nullptr);
    // The island is destroyed and a frame run before the next one is built, so levels are checked
    // one at a time.
    World().Destroy(*island);
    World().Frame(kFrame);
  }
}

TEST_F(LookTest, PlayerModelHasItsPartsAndTheCameraLooksDownAtIt) {
  AsReturningPlayer();  // the follow camera, not the opening flight's
  StartGame();
  for (const char* model : {"Male/Man", "Woman"}) {
    const std::string root = std::string("Player/ModelRoot/") + model + "/";
    for (const char* part : {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"}) {
      pc::SceneObject* object = World().FindByPath(root + part);
      ASSERT_NE(object, nullptr) << root << part;
      EXPECT_FALSE(object->GetComponentsInChildren<pc::MeshRenderer>(true).empty())
          << root << part << " is visible";
    }
    const pc::SceneObject* body = World().FindByPath(root + "Body");
    const auto* renderer = body->GetComponent<pc::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->castShadow) << root << "Body";
  }

  pc::Camera* camera = pc::Camera::Main(World());
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->Object().CompareTag("MainCamera"));
  const pc::Vec3 player = World().FindWithTag("Player")->GetTransform().Position();
  const pc::Vec3 view = camera->WorldToViewport(player);
  // Viewport coordinates put the centre at 0.5, so the player must stand within 0.05 of the middle
  // sideways and in the middle band vertically. Forward has unit length, so a y below -0.5 means a
  // pitch of more than 30 degrees downwards.
  EXPECT_NEAR(view.x, 0.5f, 0.05f);
  EXPECT_GT(view.y, 0.3f);
  EXPECT_LT(view.y, 0.7f);
  EXPECT_LT(camera->GetTransform().Forward().y, -0.5f) << "looks down at the island";
}

}  // namespace
