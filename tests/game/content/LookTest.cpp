#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Camera.h"
#include "support/GameFixture.h"

namespace {

// What a player sees: every island and the game scene are drawn from known shapes.
class LookTest : public pctest::GameFixture {
 protected:
  // A ring's hole shows what lies below it (in the end the sea), so each one must lie under a
  // higher disc, upright like it, that covers the hole whole: a solid one, or a ring whose own
  // hole is covered in turn (each ring is checked, and the tops rise, so the chain ends). A
  // round disc's edge is a polygon: one about the same middle covers a hole of any smaller
  // radius corner to corner; one off it covers only the circle its sides touch.
  static void ExpectEveryRingsHoleCovered(const std::vector<pc::MeshRenderer*>& renderers) {
    constexpr float kSidesTouch = 0.96592583f;  // cos(15 degrees): 12 sides
    for (const pc::MeshRenderer* ring : renderers) {
      if (ring->mesh != "ring") continue;
      const pc::Transform& rt = ring->GetTransform();
      const pc::Vec3 centre = rt.Position();
      const pc::Vec3 size = rt.LossyScale();
      const float hole = 0.5f * size.x * ring->innerRadius;
      const float top = centre.y + 0.5f * size.y;
      bool covered = false;
      for (const pc::MeshRenderer* disc : renderers) {
        if (disc == ring || (disc->mesh != "cylinder" && disc->mesh != "ring")) continue;
        if (!disc->Object().ActiveInHierarchy()) continue;
        const pc::Transform& dt = disc->GetTransform();
        if (std::abs(dt.Up().y) < 0.9999f) continue;
        const pc::Vec3 at = dt.Position();
        const pc::Vec3 extent = dt.LossyScale();
        // Its top above the ring's, its foot no higher, so nothing is seen in between.
        if (at.y + 0.5f * extent.y <= top || at.y - 0.5f * extent.y > top) continue;
        const float off = std::hypot(at.x - centre.x, at.z - centre.z);
        const float radius = 0.5f * extent.x;
        const bool sameAngles = off < 1e-4f && std::abs(glm::dot(dt.Rotation(), rt.Rotation())) > 0.99999f;
        if (sameAngles ? hole < radius : off + hole <= radius * kSidesTouch) covered = true;
      }
      EXPECT_TRUE(covered) << ring->Object().Path() << ": nothing covers its hole";
    }
  }

  // A hole in a top shows what lies below it, so each must lie, corner to corner, within a
  // closed shape that stands from at or below the top to above it: a disc (a ring's own hole
  // and a holed top's are checked in turn, and the tops rise, so the chain ends), a box, or a
  // plateau's cliff (whose open top ExpectEverySidesTopCovered checks). The cover must be
  // opaque scenery that is always there: nothing in the areas, the stages or the walls, which
  // hide, show or move while the island is played; or the one the hole names, which the
  // renderer cuts it under only while that is drawn.
  static void ExpectEveryHoleCovered(const std::vector<pc::MeshRenderer*>& renderers) {
    const auto alwaysThere = [](const pc::MeshRenderer* r) {
      const std::string path = r->Object().Path();
      for (const char* part : {"/Areas/", "/Stage1/", "/Stage2/", "/Stage3/", "/Walls/", "/WinEffect/"}) {
        if (path.find(part) != std::string::npos) return false;
      }
      return r->Object().ActiveInHierarchy() && r->color.a >= 1.0f &&
             std::abs(r->GetTransform().Up().y) >= 0.9999f;
    };
    const float apothem = 0.5f * std::cos(std::numbers::pi_v<float> / pc::kRoundSegments);
    const auto within = [&](const pc::MeshRenderer* cover, const std::vector<pc::Vec2>& corners) {
      const pc::Mat4 toCover = glm::inverse(cover->GetTransform().LocalToWorld());
      for (const pc::Vec2 c : corners) {
        const pc::Vec3 local{toCover * pc::Vec4(c.x, 0.0f, c.y, 1.0f)};
        if (cover->mesh == "box" || cover->mesh == "sides") {
          if (std::abs(local.x) > 0.5f + 1e-5f || std::abs(local.z) > 0.5f + 1e-5f) return false;
          continue;
        }
        for (int e = 0; e < pc::kRoundSegments; ++e) {
          const float n = std::numbers::pi_v<float> * (2.0f * static_cast<float>(e) + 1.0f) /
                          static_cast<float>(pc::kRoundSegments);
          if (local.x * std::cos(n) + local.z * std::sin(n) > apothem + 1e-5f) return false;
        }
      }
      return true;
    };
    for (const pc::MeshRenderer* holed : renderers) {
      if (holed->holes.empty()) continue;
      EXPECT_TRUE(holed->mesh == "cylinder" || holed->mesh == "ring" || holed->mesh == "box")
          << holed->Object().Path() << ": holes in a " << holed->mesh;
      std::vector<pc::MeshHole> good = holed->holes;
      EXPECT_EQ(pc::KeepGoodHoles(good), "") << holed->Object().Path();
      const pc::Mat4 model = holed->GetTransform().LocalToWorld();
      const float top = (model * pc::Vec4(0.0f, 0.5f, 0.0f, 1.0f)).y;
      for (size_t k = 0; k < holed->holes.size(); ++k) {
        std::vector<pc::Vec2> corners;
        for (const pc::Vec2 c : pc::HoleOutline(holed->holes[k])) {
          const pc::Vec4 world = model * pc::Vec4(c.x, 0.5f, c.y, 1.0f);
          corners.emplace_back(world.x, world.z);
        }
        // A hole may name its cover, a part the game hides and shows (a pond's water): it must
        // lie under that part, found from the nearest parent that holds it (the island's root).
        const std::string& named = holed->holes[k].cover;
        const pc::Transform* namedCover = nullptr;
        for (const pc::SceneObject* at = holed->Object().Parent(); !named.empty() && at != nullptr;
             at = at->Parent()) {
          namedCover = at->GetTransform().Find(named);
          if (namedCover != nullptr) break;
        }
        if (!named.empty()) {
          EXPECT_NE(namedCover, nullptr) << holed->Object().Path() << ": hole " << k << " names \""
                                         << named << "\", which is not there";
        }
        bool covered = false;
        for (const pc::MeshRenderer* cover : renderers) {
          if (cover == holed) continue;
          const bool candidate =
              named.empty() ? alwaysThere(cover)
                            : &cover->GetTransform() == namedCover && cover->color.a >= 1.0f &&
                                  std::abs(cover->GetTransform().Up().y) >= 0.9999f;
          if (!candidate) continue;
          if (cover->mesh != "cylinder" && cover->mesh != "ring" && cover->mesh != "box" &&
              cover->mesh != "sides") {
            continue;
          }
          const pc::Mat4 m = cover->GetTransform().LocalToWorld();
          const float foot = (m * pc::Vec4(0.0f, -0.5f, 0.0f, 1.0f)).y;
          const float coverTop = (m * pc::Vec4(0.0f, 0.5f, 0.0f, 1.0f)).y;
          if (foot > top + 1e-4f || coverTop <= top) continue;
          if (within(cover, corners)) covered = true;
        }
        EXPECT_TRUE(covered) << holed->Object().Path() << ": nothing covers hole " << k;
      }
    }
  }

  // A block drawn as its sides has no top: a box over it (a plateau's grass top) must cover
  // its whole top from above, and either reach down to it or stand on the walls of a block
  // round it that rise from below its top to the box (the band inside the cliff), so that
  // nothing is seen in between. A band may stand out of those walls by a ledge a few
  // hundredths wide, which strips of its own colour close.
  static void ExpectEverySidesTopCovered(const std::vector<pc::MeshRenderer*>& renderers) {
    constexpr float kLedge = 0.05f;
    struct Block {
      const pc::MeshRenderer* renderer;
      pc::Vec3 low, high;
    };
    std::vector<Block> blocks;
    for (const pc::MeshRenderer* r : renderers) {
      if ((r->mesh != "box" && r->mesh != "sides") || !r->Object().ActiveInHierarchy()) continue;
      const pc::Transform& t = r->GetTransform();
      if (std::abs(t.Up().y) < 0.9999f) {
        EXPECT_NE(r->mesh, "sides") << r->Object().Path() << " stands upright";
        continue;
      }
      const pc::Vec3 half = 0.5f * t.LossyScale();
      blocks.push_back({r, t.Position() - half, t.Position() + half});
    }
    const auto within = [](const Block& a, const Block& b, float slack) {
      return b.low.x - slack <= a.low.x && b.low.z - slack <= a.low.z &&
             b.high.x + slack >= a.high.x && b.high.z + slack >= a.high.z;
    };
    for (const Block& sides : blocks) {
      if (sides.renderer->mesh != "sides") continue;
      bool covered = false;
      for (const Block& box : blocks) {
        if (box.renderer->mesh != "box" || box.high.y <= sides.high.y || !within(sides, box, 0.0f))
          continue;
        if (box.low.y <= sides.high.y) covered = true;
        for (const Block& wall : blocks) {
          if (&wall != &sides && wall.renderer->mesh == "sides" && wall.high.y >= box.low.y &&
              wall.low.y <= sides.high.y && within(wall, box, 0.0f) &&
              within(sides, wall, kLedge)) {
            covered = true;
          }
        }
      }
      EXPECT_TRUE(covered) << sides.renderer->Object().Path() << ": nothing covers its open top";
    }
  }
};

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
      EXPECT_EQ(pc::ChooseMesh(r->mesh, r->innerRadius).warning, "")
          << r->Object().Path() << ": " << r->mesh;
    }
    ExpectEveryRingsHoleCovered(renderers);
    ExpectEverySidesTopCovered(renderers);
    ExpectEveryHoleCovered(renderers);
    ASSERT_NE(island->GetTransform().Find("Ground"), nullptr);
    EXPECT_NE(island->GetTransform().Find("Ground")->Object().GetComponent<pc::MeshRenderer>(),
              nullptr);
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
