// World labels near the HUD fade out before they reach it, and a label over the character
// thins out: the shields' screen rectangles and the fade they give a label.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/UiDrawing.h"
#include "engine/scene/Camera.h"
#include "engine/ui/LabelShield.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UiTestScene.h"

namespace {

constexpr pc::Vec2 kScreen{540.0f, 960.0f};
constexpr float kDepth = 20.0f;  // how far ahead of the camera the labels stand

class LabelShieldTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(font_.Load(pc::kDefaultFontPath, error)) << error;
    pc::Screen::Of(world_).SetSize(kScreen);
    camera_ = &world_.CreateObject("Eye").AddComponent<pc::Camera>();
    // The HUD's top band: the whole width, the top 200 canvas units (of a 1080x1920 canvas).
    pc::SceneObject& canvas = scene_.MakeCanvas("UIRoot");
    canvas.GetComponent<pc::Canvas>()->referenceResolution = {1080.0f, 1920.0f};
    pc::SceneObject& band =
        scene_.MakeElement(canvas, "TopBand", {0.0f, 1720.0f}, {1080.0f, 200.0f});
    auto& shield = band.AddComponent<pc::LabelShield>();
    shield.fadeBand = 0.05f;
    band_ = &shield;
    // The character: a 1 x 2 x 1 box standing a little below the middle of the view.
    pc::SceneObject& player = world_.CreateObject("Player");
    player.GetTransform().SetPosition(camera_->ScreenToWorld(pc::Vec3(270.0f, 300.0f, kDepth)));
    auto& body = player.AddComponent<pc::LabelShield>();
    body.minAlpha = 0.25f;
    body.fadeBand = 0.02f;
    body.size = {1.0f, 2.0f, 1.0f};
    body.center = {0.0f, 1.0f, 0.0f};
    player_ = &player;
  }
  void TearDown() override { world_.Teardown(); }

  // A price label whose middle projects to that screen point.
  pc::TextLabel3D& LabelAt(pc::Vec2 screen, pc::Icon icon = pc::Icon::Coin) {
    pc::SceneObject& object = world_.CreateObject("Label");
    object.GetTransform().SetPosition(camera_->ScreenToWorld(pc::Vec3(screen, kDepth)));
    auto& label = object.AddComponent<pc::TextLabel3D>();
    label.text = "60";
    label.fontSize = 1.2f;
    label.icon = icon;
    return label;
  }
  float Fade(const pc::TextLabel3D& label) {
    return pc::WorldLabelFade(label, font_, *camera_,
                              pc::CollectLabelShields(world_, *camera_, kScreen));
  }

  pc::World world_;
  pctest::UiTestScene scene_{world_};
  pc::FontAtlas font_;
  pc::Camera* camera_ = nullptr;
  pc::LabelShield* band_ = nullptr;
  pc::SceneObject* player_ = nullptr;
};

TEST_F(LabelShieldTest, LabelsFadeOutNearTheTopBandAndShowInTheMiddle) {
  struct Case {
    const char* where;
    pc::Vec2 screen;
    float low;
    float high;
  };
  // The band covers y 860..960 on this screen and fades labels over 48 pixels below it.
  const Case cases[] = {
      {"inside the band", {270.0f, 920.0f}, 0.0f, 0.01f},
      {"just under it, overlapping", {100.0f, 850.0f}, 0.0f, 0.01f},
      {"in the fade below it", {100.0f, 815.0f}, 0.05f, 0.95f},
      {"in the middle of the screen", {100.0f, 560.0f}, 0.99f, 1.0f},
      {"at the bottom", {450.0f, 80.0f}, 0.99f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const float fade = Fade(LabelAt(c.screen));
    EXPECT_GE(fade, c.low);
    EXPECT_LE(fade, c.high);
  }
}

TEST_F(LabelShieldTest, ALabelOverTheCharacterThinsOutButStaysReadable) {
  const pc::Vec3 head =
      camera_->WorldToScreen(player_->GetTransform().Position() + pc::Vec3(0, 2, 0));
  EXPECT_NEAR(Fade(LabelAt(pc::Vec2(head))), 0.25f, 0.01f);
  // Well to the side of the character: untouched.
  EXPECT_FLOAT_EQ(Fade(LabelAt(pc::Vec2(head) + pc::Vec2(200.0f, 0.0f))), 1.0f);
}

TEST_F(LabelShieldTest, AnInactiveShieldGuardsNothing) {
  pc::TextLabel3D& top = LabelAt({270.0f, 920.0f});
  pc::TextLabel3D& over = LabelAt(
      pc::Vec2(camera_->WorldToScreen(player_->GetTransform().Position() + pc::Vec3(0, 1, 0))));
  band_->Object().SetActive(false);
  player_->SetActive(false);
  EXPECT_FLOAT_EQ(Fade(top), 1.0f);
  EXPECT_FLOAT_EQ(Fade(over), 1.0f);
}

TEST_F(LabelShieldTest, TheIconWidensTheLabelToItsLeft) {
  pc::TextLabel3D& plain = LabelAt({270.0f, 500.0f}, pc::Icon::None);
  pc::TextLabel3D& priced = LabelAt({270.0f, 500.0f}, pc::Icon::Coin);
  const pc::LabelLayout a = pc::LayOutLabel(plain, font_);
  const pc::LabelLayout b = pc::LayOutLabel(priced, font_);
  EXPECT_EQ(a.iconHalfSize, 0.0f);
  EXPECT_GT(b.iconHalfSize, 0.0f);
  EXPECT_GT(b.halfSize.x, a.halfSize.x + b.iconHalfSize);
  // The icon lies left of the text, and the whole block stays centred.
  EXPECT_LT(b.iconCentre.x + b.iconHalfSize, b.textOrigin.x);
  EXPECT_NEAR(b.iconCentre.x - b.iconHalfSize, -b.halfSize.x, 1e-4f);
}

}  // namespace
