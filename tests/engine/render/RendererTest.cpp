#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/Window.h"
#include "engine/core/Log.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace {

// Draws small scenes into an offscreen window and looks at a few pixels. Colours are only
// compared loosely (which channel wins), never exactly: lighting and haze may be retuned.
class RendererTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window_ =
        pc::Window::Open(pc::WindowSettings{.title = "test", .width = 90, .height = 160}, error);
    if (!window_) GTEST_SKIP() << "no video device: " << error;
    pc::Screen::Of(world_).SetSize(window_->DrawableSize());
    renderer_ = &world_.AddSystem<pc::Renderer>();
    ASSERT_TRUE(renderer_->Init(error)) << error;
    pc::SceneObject& eye = world_.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<pc::Camera>();
  }
  void TearDown() override { world_.Teardown(); }

  pc::MeshRenderer& AddBox(const char* name, pc::Vec3 at, pc::Color color) {
    pc::SceneObject& box = world_.CreateObject(name);
    box.GetTransform().SetPosition(at);
    box.GetTransform().SetLocalScale(pc::Vec3(2.0f));
    auto& r = box.AddComponent<pc::MeshRenderer>();
    r.color = color;
    return r;
  }

  // The pixel at viewport (x, y) of a fresh frame, 0..255 per channel.
  glm::ivec3 PixelAt(float x, float y) {
    renderer_->Draw(world_);
    const pc::Vec2 size = pc::Screen::Of(world_).Size();
    const pc::Image image = pc::ReadFramebuffer(static_cast<int>(size.x), static_cast<int>(size.y));
    const int px = static_cast<int>(x * (size.x - 1));
    const int py = static_cast<int>((1.0f - y) * (size.y - 1));
    const uint8_t* p =
        &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(size.x) + px) * 4];
    return {p[0], p[1], p[2]};
  }

  static bool Reddish(glm::ivec3 c) { return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b; }

  std::unique_ptr<pc::Window> window_;
  pc::World world_;
  pc::Renderer* renderer_ = nullptr;
};

TEST_F(RendererTest, DrawsEnabledRenderersOfActiveObjectsOnly) {
  pc::MeshRenderer& box = AddBox("Box", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  world_.Frame(1.0f / 60.0f);
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f))) << "the box fills the middle of the view";
  const glm::ivec3 sky = PixelAt(0.5f, 0.98f);
  EXPECT_GT(sky.b, sky.r) << "sky or sea around it";

  box.SetEnabled(false);
  EXPECT_FALSE(Reddish(PixelAt(0.5f, 0.5f)));
  box.SetEnabled(true);
  box.Object().SetActive(false);
  EXPECT_FALSE(Reddish(PixelAt(0.5f, 0.5f)));
}

TEST_F(RendererTest, NearerShapesHideFartherOnesWhateverTheOrder) {
  AddBox("Near", {0, 0, 5}, {0.9f, 0.1f, 0.1f, 1.0f});
  AddBox("Far", {0, 0, 9}, {0.1f, 0.1f, 0.9f, 1.0f});
  world_.Frame(1.0f / 60.0f);
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f)));
}

TEST_F(RendererTest, UnknownMeshDrawsABoxAndWarnsOnce) {
  pc::MeshRenderer& r = AddBox("Odd", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  r.mesh = "teapot";
  pc::LogCapture log;
  world_.Frame(1.0f / 60.0f);  // the frame draws too
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f)));
  PixelAt(0.5f, 0.5f);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "MeshRenderer on Odd: unknown mesh \"teapot\", drawing a box");
}

TEST_F(RendererTest, ZeroScaleAndNoCameraDrawWithoutFailing) {
  pc::MeshRenderer& r = AddBox("Flat", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  r.GetTransform().SetLocalScale(pc::Vec3(0.0f));
  world_.Frame(1.0f / 60.0f);
  EXPECT_FALSE(Reddish(PixelAt(0.5f, 0.5f)));
  world_.Find("Eye")->SetActive(false);
  const glm::ivec3 empty = PixelAt(0.5f, 0.5f);
  EXPECT_GT(empty.b, 150) << "without a camera the frame is cleared to the haze colour";
}

}  // namespace
