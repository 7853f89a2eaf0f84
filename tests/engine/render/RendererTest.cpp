#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/Window.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiModule.h"
#include "support/TempDir.h"

namespace {

// Draws small scenes into an offscreen window and looks at a few pixels. Colours are only
// compared loosely (which channel wins), never exactly: lighting and haze may be retuned.
// Every case runs with the scene at the window's resolution and at half of it (scaled up
// under the labels and the UI, which stay at the window's).
class RendererTest : public testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window_ = pc::Window::Open(
        pc::WindowSettings{.title = "test", .width = 90, .height = 160, .iconPng = {}}, error);
    if (!window_) GTEST_SKIP() << "no video device: " << error;
    pc::Screen::Of(world_).SetSize(window_->DrawableSize());
    renderer_ = &world_.AddSystem<pc::Renderer>();
    ASSERT_TRUE(renderer_->Init(error)) << error;
    renderer_->SetRenderScale(GetParam());
    pc::SceneObject& eye = world_.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<pc::Camera>();
  }
  void TearDown() override { world_.Teardown(); }

  pc::MeshRenderer& AddBox(const char* name, pc::Vec3 at, pc::Color color,
                           pc::SceneObject* parent = nullptr) {
    pc::SceneObject& box = world_.CreateObject(name, parent);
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

  // The eye 12 above the ground's middle, looking out along +z, as the holed-ground cases see it.
  void LookOutOverTheGround() {
    pc::Transform& eye = world_.Find("Eye")->GetTransform();
    eye.SetPosition({0.0f, 12.0f, 0.0f});
    eye.LookAt({0.0f, 0.0f, 30.0f});
  }

  // The pixel a world point shows in a fresh frame.
  glm::ivec3 PixelOf(pc::Vec3 at) {
    const pc::Vec3 v = pc::Camera::Main(world_)->WorldToViewport(at);
    return PixelAt(v.x, v.y);
  }

  // Bright pixels in the middle third of the view: where texts are drawn.
  int BrightPixelsInTheMiddle() {
    renderer_->Draw(world_);
    const pc::Vec2 size = pc::Screen::Of(world_).Size();
    const pc::Image image = pc::ReadFramebuffer(static_cast<int>(size.x), static_cast<int>(size.y));
    int bright = 0;
    for (int y = image.height / 3; y < image.height * 2 / 3; ++y) {
      for (int x = image.width / 6; x < image.width * 5 / 6; ++x) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++bright;
      }
    }
    return bright;
  }

  // A canvas with one centred square image, half the screen's width.
  pc::SceneObject& AddPanel(pc::Color color) {
    pc::SceneObject& canvas = world_.CreateObject("Canvas");
    canvas.AddComponent<pc::Canvas>();
    pc::SceneObject& panel = world_.CreateObject("Panel", &canvas);
    panel.AddComponent<pc::UIRect>().sizeDelta = {540.0f, 540.0f};
    panel.AddComponent<pc::UIImage>().color = color;
    return panel;
  }

  static bool Reddish(glm::ivec3 c) { return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b; }

  std::unique_ptr<pc::Window> window_;
  pc::World world_;
  pc::Renderer* renderer_ = nullptr;
};

TEST_P(RendererTest, DrawsEnabledRenderersOfActiveObjectsOnly) {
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

TEST_P(RendererTest, NearerShapesHideFartherOnesWhateverTheOrder) {
  AddBox("Near", {0, 0, 5}, {0.9f, 0.1f, 0.1f, 1.0f});
  AddBox("Far", {0, 0, 9}, {0.1f, 0.1f, 0.9f, 1.0f});
  world_.Frame(1.0f / 60.0f);
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f)));
}

TEST_P(RendererTest, UnknownMeshDrawsABoxAndWarnsOnce) {
  pc::MeshRenderer& r = AddBox("Odd", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  r.mesh = "teapot";
  pc::LogCapture log;
  world_.Frame(1.0f / 60.0f);  // the frame draws too
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f)));
  PixelAt(0.5f, 0.5f);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "MeshRenderer on Odd: unknown mesh \"teapot\", drawing a box");
}

// A ring read from a content file, its top turned to the camera: a good one shows its hole, a
// bad one (inner radius outside 0..1) draws the whole cylinder and says so once, naming the
// object and the field.
TEST_P(RendererTest, RingsFromContentShowTheirHoleAndBadOnesDrawTheWholeCylinder) {
  struct Case {
    const char* inner;  // as the content file writes it
    bool hole;
    const char* warning;
  };
  const Case cases[] = {
      {"0.6", true, ""},
      {"1.0", false,
       "MeshRenderer on Disc(Clone): ring's innerRadius 1 is outside 0..1, drawing the whole cylinder"},
      {"-0.5", false,
       "MeshRenderer on Disc(Clone): ring's innerRadius -0.5 is outside 0..1, drawing the whole "
       "cylinder"},
      {"7", false,
       "MeshRenderer on Disc(Clone): ring's innerRadius 7 is outside 0..1, drawing the whole cylinder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    pctest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Resources");
    std::ofstream(dir.Path() / "Resources" / "Disc.json")
        << R"({"name": "Disc", "transform": {"position": [0, 0, 6], "scale": [3, 0.2, 3]},
              "components": [{"type": "MeshRenderer", "mesh": "ring", "innerRadius": )"
        << c.inner << R"(, "color": [0.9, 0.1, 0.1, 1]}]})";
    pc::ComponentRegistry registry;
    pc::RegisterRenderComponents(registry);
    pc::ContentLibrary content(dir.Path(), registry);
    const auto tmpl = content.LoadTemplate("Disc");
    ASSERT_NE(tmpl, nullptr);
    pc::SceneObject* disc = world_.Instantiate(*tmpl);
    ASSERT_NE(disc, nullptr);
    // Its top (+y) turned to face the camera, which looks along +z from the origin.
    disc->GetTransform().SetRotation(glm::angleAxis(glm::radians(-90.0f), pc::kRight));
    pc::LogCapture log;
    world_.Frame(1.0f / 60.0f);
    EXPECT_EQ(Reddish(PixelAt(0.5f, 0.5f)), !c.hole) << "the middle of the disc";
    // Half-way between the hole's edge (0.9) and the rim (1.5), above the middle.
    EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f + 1.2f / (2.0f * 6.0f * std::tan(glm::radians(30.0f))))))
        << "the band round the hole";
    PixelAt(0.5f, 0.5f);
    if (*c.warning == '\0') {
      EXPECT_TRUE(log.Lines().empty());
    } else {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0].text, c.warning);
    }
    world_.Destroy(*disc);
    world_.Frame(1.0f / 60.0f);
  }
}

// A block drawn as its sides (a cliff under its grass top) looks like the box from the side,
// and seen from above shows nothing of itself: its top is left to the slab over it.
TEST_P(RendererTest, SidesShowTheBoxsSidesButNeitherEnd) {
  struct Case {
    const char* mesh;
    float turn;  // degrees about +x: -90 turns the top to the camera, 90 the bottom
    bool seen;
  };
  const Case cases[] = {
      {"box", 0.0f, true},    {"sides", 0.0f, true},   {"box", -90.0f, true},
      {"sides", -90.0f, false}, {"box", 90.0f, true}, {"sides", 90.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mesh) + " turned " + std::to_string(c.turn));
    pc::MeshRenderer& r = AddBox("Block", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
    r.mesh = c.mesh;
    r.GetTransform().SetRotation(glm::angleAxis(glm::radians(c.turn), pc::kRight));
    world_.Frame(1.0f / 60.0f);
    EXPECT_EQ(Reddish(PixelAt(0.5f, 0.5f)), c.seen);
    world_.Destroy(r.Object());
    world_.Frame(1.0f / 60.0f);
  }
}

TEST_P(RendererTest, ZeroScaleAndNoCameraDrawWithoutFailing) {
  pc::MeshRenderer& r = AddBox("Flat", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  r.GetTransform().SetLocalScale(pc::Vec3(0.0f));
  world_.Frame(1.0f / 60.0f);
  EXPECT_FALSE(Reddish(PixelAt(0.5f, 0.5f)));
  world_.Find("Eye")->SetActive(false);
  const glm::ivec3 empty = PixelAt(0.5f, 0.5f);
  EXPECT_GT(empty.b, 150) << "without a camera the frame is cleared to the haze colour";
}

TEST_P(RendererTest, CanvasImagesCoverTheSceneAndButtonsShowTheirState) {
  pc::InstallUi(world_);
  AddBox("Box", {0, 0, 6}, {0.1f, 0.1f, 0.9f, 1.0f});
  pc::SceneObject& panel = AddPanel({0.9f, 0.1f, 0.1f, 1.0f});
  auto& button = panel.AddComponent<pc::UIButton>();
  world_.Frame(1.0f / 60.0f);
  const glm::ivec3 normal = PixelAt(0.5f, 0.5f);
  EXPECT_TRUE(Reddish(normal)) << "the UI is drawn over the box";
  EXPECT_FALSE(Reddish(PixelAt(0.05f, 0.5f))) << "the panel is half the screen wide";

  const pc::Vec2 centre = pc::Screen::Of(world_).Size() * 0.5f;
  pc::InputState::Of(world_).Push(pc::InputEvent::PointerDown(centre));
  world_.Frame(1.0f / 60.0f);
  ASSERT_TRUE(button.Pressed());
  EXPECT_LT(PixelAt(0.5f, 0.5f).r, normal.r - 20) << "a held button is darker";
  pc::InputState::Of(world_).Push(pc::InputEvent::PointerUp(centre));
  world_.Frame(1.0f / 60.0f);

  button.SetInteractable(false);
  const glm::ivec3 disabled = PixelAt(0.5f, 0.5f);
  EXPECT_LT(disabled.r, normal.r - 20) << "a button that cannot be pressed is greyed";

  panel.GetComponent<pc::UIImage>()->SetAlpha(0.0f);
  EXPECT_FALSE(Reddish(PixelAt(0.5f, 0.5f))) << "a transparent image shows what is behind";
}

TEST_P(RendererTest, TextsAndLabelsLeaveInkWhereTheyAre) {
  pc::SceneObject& panel = AddPanel({0.1f, 0.2f, 0.4f, 1.0f});
  auto& text = panel.AddComponent<pc::UIText>();
  text.color = {1.0f, 1.0f, 1.0f, 1.0f};
  text.fontSize = 200.0f;
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(BrightPixelsInTheMiddle(), 0) << "an empty text draws nothing";
  text.SetText("88");
  EXPECT_GT(BrightPixelsInTheMiddle(), 20);
  panel.SetActive(false);

  pc::SceneObject& sign = world_.CreateObject("Sign");
  sign.GetTransform().SetPosition({0.0f, 0.0f, 6.0f});
  auto& label = sign.AddComponent<pc::TextLabel3D>();
  label.color = {1.0f, 1.0f, 1.0f, 1.0f};
  label.fontSize = 1.5f;
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(BrightPixelsInTheMiddle(), 0);
  label.SetText("120");
  EXPECT_GT(BrightPixelsInTheMiddle(), 20);
  // Behind a box, a label is hidden like any other thing in the world.
  AddBox("Wall", {0, 0, 4}, {0.2f, 0.2f, 0.2f, 1.0f});
  EXPECT_EQ(BrightPixelsInTheMiddle(), 0);
}

// A label's dark rim lies around its letters, not over them: over a light backdrop the ink
// stays white and the pixels just beside it turn dark.
TEST_P(RendererTest, LabelsKeepADarkRimAroundTheirLetters) {
  // High above the sea, so that the backdrop fills the view.
  world_.Find("Eye")->GetTransform().SetPosition({0.0f, 50.0f, 0.0f});
  AddBox("Backdrop", {0, 50, 12}, {1.0f, 1.0f, 1.0f, 1.0f})
      .GetTransform()
      .SetLocalScale({40.0f, 40.0f, 1.0f});
  pc::SceneObject& sign = world_.CreateObject("Sign");
  sign.GetTransform().SetPosition({0.0f, 50.0f, 6.0f});
  auto& label = sign.AddComponent<pc::TextLabel3D>();
  label.color = {1.0f, 1.0f, 1.0f, 1.0f};
  label.fontSize = 1.5f;
  label.SetText("120");
  world_.Frame(1.0f / 60.0f);
  const glm::ivec3 backdrop = PixelAt(0.05f, 0.95f);
  ASSERT_LT(backdrop.r, 230) << "the backdrop is lit, not white";
  const pc::Image image = pc::ReadFramebuffer(window_->DrawableSize().x, window_->DrawableSize().y);
  const auto at = [&](int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return glm::ivec3{p[0], p[1], p[2]};
  };
  const auto bright = [](glm::ivec3 c) { return c.r > 230 && c.g > 230 && c.b > 230; };
  const auto dark = [&](glm::ivec3 c) { return c.r + c.g + c.b < backdrop.r * 3 - 150; };
  int ink = 0;
  int rimBesideInk = 0;
  int rimElsewhere = 0;
  constexpr int kReach = 3;  // the rim is about a pixel and a half wide here
  for (int y = kReach; y < image.height - kReach; ++y) {
    for (int x = kReach; x < image.width - kReach; ++x) {
      const glm::ivec3 c = at(x, y);
      if (bright(c)) ++ink;
      if (!dark(c)) continue;
      bool beside = false;
      for (int d = 1; d <= kReach && !beside; ++d) {
        beside = bright(at(x - d, y)) || bright(at(x + d, y)) || bright(at(x, y - d)) ||
                 bright(at(x, y + d));
      }
      ++(beside ? rimBesideInk : rimElsewhere);
    }
  }
  EXPECT_GT(ink, 20) << "the letters are drawn";
  EXPECT_GT(rimBesideInk, ink / 4) << "a dark rim runs along the letters";
  EXPECT_LT(rimElsewhere, rimBesideInk / 4) << "and nowhere away from them";
}

// The UI is drawn in the order of its graphics, whatever their kind: a panel laid over a text
// hides it.
TEST_P(RendererTest, ALaterImageCoversAnEarlierText) {
  pc::SceneObject& panel = AddPanel({0.1f, 0.2f, 0.4f, 1.0f});
  auto& text = panel.AddComponent<pc::UIText>();
  text.color = {1.0f, 1.0f, 1.0f, 1.0f};
  text.fontSize = 200.0f;
  text.SetText("88");
  world_.Frame(1.0f / 60.0f);
  ASSERT_GT(BrightPixelsInTheMiddle(), 20);
  pc::SceneObject& cover = world_.CreateObject("Cover", &panel);
  cover.AddComponent<pc::UIRect>().sizeDelta = {540.0f, 540.0f};
  cover.AddComponent<pc::UIImage>().color = {0.2f, 0.2f, 0.2f, 1.0f};
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(BrightPixelsInTheMiddle(), 0);
}

TEST_P(RendererTest, TheJoystickShowsWhereThePointerHoldsIt) {
  pc::InstallUi(world_);
  AddBox("Box", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  pc::SceneObject& canvas = world_.CreateObject("JoystickCanvas");
  canvas.SetTag("UIRootJoystick");
  canvas.AddComponent<pc::Canvas>();
  pc::SceneObject& stick = world_.CreateObject("Stick", &canvas);
  auto& area = stick.AddComponent<pc::UIRect>();
  area.anchorMin = pc::Vec2(0.0f);
  area.anchorMax = pc::Vec2(1.0f);
  area.sizeDelta = pc::Vec2(0.0f);
  pc::SceneObject& base = world_.CreateObject("Base", &stick);
  base.AddComponent<pc::UIRect>().sizeDelta = {500.0f, 500.0f};
  auto& ring = base.AddComponent<pc::UIImage>();
  ring.sprite = "Circle";
  ring.color = {1.0f, 1.0f, 1.0f, 0.3f};
  pc::SceneObject& handle = world_.CreateObject("Handle", &base);
  handle.AddComponent<pc::UIRect>().sizeDelta = {200.0f, 200.0f};
  auto& knob = handle.AddComponent<pc::UIImage>();
  knob.sprite = "Circle";
  knob.color = {1.0f, 1.0f, 1.0f, 0.9f};
  stick.AddComponent<pc::Joystick>();
  world_.Frame(1.0f / 60.0f);
  const glm::ivec3 idle = PixelAt(0.5f, 0.5f);
  EXPECT_TRUE(Reddish(idle)) << "no joystick drawn while nobody holds it";

  pc::InputState::Of(world_).Push(
      pc::InputEvent::PointerDown(pc::Screen::Of(world_).Size() * 0.5f));
  world_.Frame(1.0f / 60.0f);
  ASSERT_TRUE(pc::Joystick::Find(world_)->IsHeld());
  const glm::ivec3 held = PixelAt(0.5f, 0.5f);
  EXPECT_GT(held.g, idle.g + 100) << "the light handle under the finger";
}

TEST_P(RendererTest, PauseOverlayDimsThePictureAndShowsItsLine) {
  AddBox("Box", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  world_.Frame(1.0f / 60.0f);
  const glm::ivec3 corner = PixelAt(0.05f, 0.05f);
  renderer_->SetOverlayText("Paused");
  EXPECT_GT(BrightPixelsInTheMiddle(), 20) << "the light box behind the word";
  const glm::ivec3 dimmed = PixelAt(0.05f, 0.05f);
  EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, corner.r + corner.g + corner.b - 60);
  renderer_->SetOverlayText("");
  EXPECT_EQ(PixelAt(0.05f, 0.05f), corner);
}

// A jar's contents inside its opaque glass are never seen, so they are not drawn; but what
// pokes out of its sibling is, and from inside the glass the contents show.
TEST_P(RendererTest, ShapesInsideAnOpaqueSiblingShowOnlyWhereTheyCanBeSeen) {
  pc::SceneObject& jar = world_.CreateObject("Jar");
  AddBox("Glass", {0, 0, 6}, {0.9f, 0.9f, 0.9f, 1.0f}, &jar).mesh = "cylinder";
  pc::MeshRenderer& inside = AddBox("Inside", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f}, &jar);
  inside.mesh = "sphere";
  inside.GetTransform().SetLocalScale(pc::Vec3(1.0f));
  world_.Frame(1.0f / 60.0f);
  EXPECT_FALSE(Reddish(PixelAt(0.5f, 0.5f))) << "the glass hides what it holds";

  inside.GetTransform().SetPosition({0.0f, 0.0f, 4.8f});  // half out towards the eye
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f)));

  inside.GetTransform().SetPosition({0.0f, 0.0f, 6.4f});
  inside.GetTransform().SetLocalScale(pc::Vec3(0.6f));
  world_.Find("Eye")->GetTransform().SetPosition({0.0f, 0.0f, 5.4f});
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f))) << "seen from inside the glass";
}

// Blob shadows: a stack of casters darkens the ground as its lowest one does, in one patch.
TEST_P(RendererTest, AStackCastsTheShadowOfItsLowestCaster) {
  // Looking down at a slant, so that the middle of the shadow shows beside the stack.
  pc::SceneObject& eye = *world_.Find("Eye");
  eye.GetTransform().SetPosition({0.0f, 8.0f, -8.0f});
  eye.GetTransform().LookAt({0.0f, 0.0f, 0.0f});
  pc::MeshRenderer& ground = AddBox("Ground", {0, -0.5f, 0}, {0.9f, 0.9f, 0.9f, 1.0f});
  ground.GetTransform().SetLocalScale({40.0f, 1.0f, 40.0f});
  std::vector<pc::MeshRenderer*> stack;
  for (int i = 0; i < 4; ++i) {
    pc::MeshRenderer& jar =
        AddBox("Jar", {0.0f, 2.0f + 0.6f * static_cast<float>(i), 0.0f}, {0.2f, 0.2f, 0.9f, 1.0f});
    jar.GetTransform().SetLocalScale(pc::Vec3(1.0f));
    jar.castShadow = true;
    stack.push_back(&jar);
  }
  world_.Frame(1.0f / 60.0f);
  const pc::Vec3 foot = pc::Camera::Main(world_)->WorldToViewport({0.0f, 0.0f, 0.0f});
  const pc::Vec3 away = pc::Camera::Main(world_)->WorldToViewport({4.0f, 0.0f, 0.0f});
  const glm::ivec3 lit = PixelAt(away.x, away.y);
  const glm::ivec3 underStack = PixelAt(foot.x, foot.y);
  for (size_t i = 1; i < stack.size(); ++i) stack[i]->SetEnabled(false);
  const glm::ivec3 underOne = PixelAt(foot.x, foot.y);
  EXPECT_LT(underOne.r, lit.r - 30) << "the shadow darkens the ground";
  EXPECT_NEAR(underStack.r, underOne.r, 3) << "as one patch, not four blended ones";
}

// Labels and the UI are drawn at the window's resolution whatever the scene's: a hard UI edge
// stays one pixel sharp.
TEST_P(RendererTest, TheUiStaysSharpAtAnyRenderScale) {
  AddBox("Box", {0, 0, 6}, {0.1f, 0.1f, 0.9f, 1.0f});
  AddPanel({0.9f, 0.1f, 0.1f, 1.0f});
  world_.Frame(1.0f / 60.0f);
  renderer_->Draw(world_);
  const pc::Vec2 size = pc::Screen::Of(world_).Size();
  const pc::Image image = pc::ReadFramebuffer(static_cast<int>(size.x), static_cast<int>(size.y));
  const int row = image.height / 2;
  const auto at = [&](int x) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(row) * image.width + x) * 4];
    return glm::ivec3{p[0], p[1], p[2]};
  };
  // The panel's left edge: its first pixel of full colour, and the last one left of it that
  // is not the panel's at all.
  int full = 0;
  while (full < image.width && !(at(full).r > 200 && at(full).g < 60 && at(full).b < 60)) ++full;
  ASSERT_LT(full, image.width / 2) << "the panel is drawn";
  int outside = full;
  while (outside > 0 && Reddish(at(outside))) --outside;
  EXPECT_LE(full - outside, 2) << "an edge blurred over several pixels";
  EXPECT_FLOAT_EQ(renderer_->RenderScale(), GetParam());
}

// At the window's own resolution the scene goes straight into the window (no offscreen picture
// copied up); below it, offscreen. Either way the picture is the scene's.
TEST_P(RendererTest, OnlyAScaledSceneIsDrawnOffscreenAndCopied) {
  AddBox("Box", {0, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  world_.Frame(1.0f / 60.0f);
  EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.5f)));
  EXPECT_EQ(renderer_->LastFrame().sceneOffscreen, GetParam() < 1.0f);
}

// Shapes of every kind, glass, labels with icons and texts with rims: the calls a frame makes
// do not grow with how many there are.
TEST_P(RendererTest, AFrameMakesTheSameFewCallsForOneOrManyOfEachThing) {
  pc::InstallUi(world_);
  pc::SceneObject& canvas = world_.CreateObject("Canvas");
  canvas.AddComponent<pc::Canvas>();
  // Shapes may overlap (they are sorted by depth); labels and UI items stand apart in a grid.
  const auto addEach = [&](int index) {
    const float x = -2.0f + 1.0f * static_cast<float>(index % 5);
    const float z = 12.0f + 1.0f * static_cast<float>(index / 5);
    int kind = 0;
    for (const char* mesh : {"box", "sphere", "cylinder", "cone", "capsule", "plane", "sides", "ring"}) {
      pc::MeshRenderer& r = AddBox("Shape", {x, -0.5f + 0.6f * static_cast<float>(kind++), z},
                                   {0.8f, 0.5f, 0.2f, 1.0f});
      r.GetTransform().SetLocalScale(pc::Vec3(0.5f));
      r.mesh = mesh;
      // Rings of every hole share one mesh.
      r.innerRadius = 0.1f * static_cast<float>(index % 9);
    }
    AddBox("Glass", {x, 3.2f, z}, {0.6f, 0.8f, 1.0f, 0.5f})
        .GetTransform()
        .SetLocalScale(pc::Vec3(0.4f));
    pc::SceneObject& sign = world_.CreateObject("Sign");
    sign.GetTransform().SetPosition(
        {-2.4f + 1.6f * static_cast<float>(index % 4), 0.2f + 0.9f * static_cast<float>(index / 4),
         10.0f});
    auto& label = sign.AddComponent<pc::TextLabel3D>();
    label.fontSize = 0.3f;
    label.icon = pc::Icon::Coin;
    label.SetText(std::to_string(index));
    pc::SceneObject& item = world_.CreateObject("Item", &canvas);
    auto& rect = item.AddComponent<pc::UIRect>();
    rect.sizeDelta = {100.0f, 40.0f};
    rect.anchoredPosition = {-400.0f + 110.0f * static_cast<float>(index % 8),
                             -600.0f + 50.0f * static_cast<float>(index / 8)};
    item.AddComponent<pc::UIImage>().color = {0.2f, 0.3f, 0.5f, 1.0f};
    auto& text = item.AddComponent<pc::UIText>();
    text.outline = true;
    text.fontSize = 30.0f;
    text.SetText(std::to_string(index));
    pc::SceneObject& badge = world_.CreateObject("Badge", &item);
    badge.AddComponent<pc::UIRect>().sizeDelta = {20.0f, 20.0f};
    badge.AddComponent<pc::UIImage>().sprite = "IconFish";
  };
  addEach(0);
  world_.Frame(1.0f / 60.0f);
  renderer_->Draw(world_);
  const int one = renderer_->LastFrame().drawCalls;
  for (int i = 1; i < 24; ++i) addEach(i);
  world_.Frame(1.0f / 60.0f);
  renderer_->Draw(world_);
  const int many = renderer_->LastFrame().drawCalls;
  EXPECT_EQ(many, one) << "24 of each thing take the calls one of each takes";
  // Sky, three sizes of shape, sea, glass, and the quads: labels' icons, rims and letters, then
  // the UI's panels, rims, letters and icons over them (a panel under a text keeps its texts'
  // calls after its own). A scene drawn below the window's resolution adds its copy.
  EXPECT_LE(many, GetParam() < 1.0f ? 13 : 12);
  EXPECT_GE(many, 6) << "sky, shapes, sea, glass and quads are counted";
}

// The sky fills only what nothing else covers, after everything opaque; looking down at the
// sea it is not drawn at all, and with the sea covering the rest the frame clears no colour.
TEST_P(RendererTest, TheSkyFillsOnlyWhatTheSeaAndTheWorldLeave) {
  struct Case {
    const char* name;
    float height;
    float pitch;  // degrees about the camera's right axis
    bool sky;
    bool colourCleared;
  };
  pc::Transform& eye = world_.Find("Eye")->GetTransform();
  pc::MeshRenderer& box = AddBox("High", {0, 0, 0}, {0.9f, 0.1f, 0.1f, 1.0f});
  for (const float pitch : {-60.0f, 60.0f}) {
    eye.SetEulerAngles({pitch, 0.0f, 0.0f});
    if (eye.Forward().y > 0.0f) continue;
    // `pitch` looks down: the cases below are given for that sign.
    const Case cases[] = {
        {"level, above the sea", 2.0f, 0.0f, true, false},
        {"looking down at the sea", 20.0f, pitch, false, false},
        {"under the sea", -3.0f, 0.0f, true, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      eye.SetPosition({0.0f, c.height, 0.0f});
      eye.SetEulerAngles({c.pitch, 0.0f, 0.0f});
      // A box up in the sky's part of the view, in front of everything.
      box.GetTransform().SetPosition(eye.Position() + eye.Forward() * 8.0f + eye.Up() * 2.0f);
      world_.Frame(1.0f / 60.0f);
      EXPECT_TRUE(Reddish(PixelAt(0.5f, 0.72f))) << "the sky never covers what stands in it";
      EXPECT_EQ(renderer_->LastFrame().skyCorners > 0, c.sky);
      EXPECT_EQ(renderer_->LastFrame().clearedColor, c.colourCleared);
      const glm::ivec3 top = PixelAt(0.1f, 0.98f);
      const glm::ivec3 bottom = PixelAt(0.1f, 0.02f);
      EXPECT_GT(top.b, top.r + 40) << "sky or sea at the top";
      EXPECT_GT(bottom.b, bottom.r + 25) << "sea or haze at the bottom";
      if (c.sky && !c.colourCleared) {
        EXPECT_GT(top.b, bottom.b - 60) << "the sky's blue above the sea";
        EXPECT_NE(top, bottom) << "sky above, sea below";
      }
    }
    return;
  }
  FAIL() << "no pitch looks down";
}

// The sea is not drawn inside the island's ground, which stands through it, and still shows all
// around it; a ground that does not stand upright through the sea cuts nothing.
TEST_P(RendererTest, TheSeaIsCutOnlyWhereAnUprightGroundStandsThroughIt) {
  struct Case {
    const char* name;
    const char* mesh;
    pc::Vec3 centre;
    pc::Vec3 scale;
    float tilt;  // degrees
    int corners;
    bool seaBeyond = true;  // the sea shows beyond the ground
  };
  const Case cases[] = {
      {"a round ground through the sea", "cylinder", {0, -0.5f, 30}, {30, 1, 30}, 0.0f, 12},
      {"a square ground through the sea", "box", {0, -0.5f, 30}, {30, 1, 30}, 0.0f, 4},
      {"a ground above the sea", "cylinder", {0, 1.0f, 30}, {30, 1, 30}, 0.0f, 0},
      {"a tilted ground", "cylinder", {0, -0.5f, 30}, {30, 1, 30}, 10.0f, 0},
      {"a sphere", "sphere", {0, -0.5f, 30}, {30, 1, 30}, 0.0f, 0},
      {"a ground whose top is just under the eye", "cylinder", {0, 5.4f, 30}, {30, 12, 30}, 0.0f,
       0, false},
  };
  pc::Transform& eye = world_.Find("Eye")->GetTransform();
  eye.SetPosition({0.0f, 12.0f, 0.0f});
  eye.LookAt({0.0f, 0.0f, 30.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::MeshRenderer& ground = AddBox("Ground", c.centre, {0.9f, 0.2f, 0.1f, 1.0f});
    ground.mesh = c.mesh;
    ground.GetTransform().SetLocalScale(c.scale);
    ground.GetTransform().SetEulerAngles({0.0f, 0.0f, c.tilt});
    world_.Frame(1.0f / 60.0f);
    const pc::Vec3 middle = pc::Camera::Main(world_)->WorldToViewport({0.0f, 0.0f, 30.0f});
    EXPECT_TRUE(Reddish(PixelAt(middle.x, middle.y))) << "the ground shows";
    EXPECT_EQ(renderer_->LastFrame().seaHoleCorners, c.corners);
    // In front of the ground and beyond it.
    for (const float z : {12.0f, 60.0f}) {
      if (z > 45.0f && !c.seaBeyond) continue;
      const pc::Vec3 at = pc::Camera::Main(world_)->WorldToViewport({0.0f, -0.6f, z});
      const glm::ivec3 sea = PixelAt(at.x, at.y);
      EXPECT_GT(sea.b, sea.r + 40) << "the sea at z " << z;
    }
    world_.Destroy(ground.Object());
    world_.Frame(1.0f / 60.0f);
  }
}

// Shallows laid as a ring about a ground that stands through the sea: the ring counts as closed
// from above only when the ground covers its hole and reaches past its top, and then the sea is
// cut to the ring's outline. Wherever the sea would show, it still does.
TEST_P(RendererTest, TheSeaIsCutUnderARingOnlyWhenItsHoleIsCovered) {
  struct Case {
    const char* name;
    float inner;         // the ring's hole, a fraction of its radius of 20
    float groundY;       // the middle of the ground, 1 high, radius 15
    int corners;
    float cutWidth;      // of the sea's hole, along x: the ring's 40 or the ground's 30, less 1 %
    bool seaInTheGap;    // between the ground's edge and the ring's hole
  };
  const Case cases[] = {
      {"the ground covers the hole", 0.7f, -0.5f, 12, 39.6f, false},
      {"the hole is wider than the ground", 0.9f, -0.5f, 12, 29.7f, true},
      {"the ground stands above the ring's top", 0.7f, 0.6f, 0, 0.0f, false},
  };
  pc::Transform& eye = world_.Find("Eye")->GetTransform();
  eye.SetPosition({0.0f, 12.0f, 0.0f});
  eye.LookAt({0.0f, 0.0f, 30.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::MeshRenderer& ring = AddBox("Shallows", {0.0f, -0.62f, 30.0f}, {0.2f, 0.8f, 0.2f, 1.0f});
    ring.mesh = "ring";
    ring.innerRadius = c.inner;
    ring.GetTransform().SetLocalScale({40.0f, 0.1f, 40.0f});
    pc::MeshRenderer& ground = AddBox("Ground", {0.0f, c.groundY, 30.0f}, {0.9f, 0.2f, 0.1f, 1.0f});
    ground.mesh = "cylinder";
    ground.GetTransform().SetLocalScale({30.0f, 1.0f, 30.0f});
    world_.Frame(1.0f / 60.0f);
    EXPECT_EQ(renderer_->LastFrame().seaHoleCorners, c.corners);
    EXPECT_NEAR(renderer_->LastFrame().seaHoleWidth, c.cutWidth, 0.05f);
    const auto pixel = [&](float z, float y) {
      const pc::Vec3 at = pc::Camera::Main(world_)->WorldToViewport({0.0f, y, z});
      return PixelAt(at.x, at.y);
    };
    EXPECT_TRUE(Reddish(pixel(30.0f, c.groundY + 0.5f))) << "the ground shows";
    // The ring's band, short of the camera: its hole ends 14 (or 18) from the middle, its rim 20.
    const glm::ivec3 band = pixel(30.0f - 19.0f, -0.57f);
    EXPECT_GT(band.g, band.r + 40) << "the ring shows";
    EXPECT_GT(band.g, band.b + 40) << "the ring shows";
    if (c.seaInTheGap) {
      const glm::ivec3 gap = pixel(30.0f - 16.5f, -0.6f);
      EXPECT_GT(gap.b, gap.r + 40) << "the sea shows between the ground and the ring";
    }
    const glm::ivec3 beyond = pixel(75.0f, -0.6f);
    EXPECT_GT(beyond.b, beyond.r + 40) << "the sea beyond";
    world_.Destroy(ring.Object());
    world_.Destroy(ground.Object());
    world_.Frame(1.0f / 60.0f);
  }
}

// A ground whose top has holes off its middle, each under a shape standing on it: through a
// covered hole the cover shows, through an open one the sea, and the sea is cut under the
// ground only while every hole is covered. A bad hole is left out (the top is whole there)
// and warned about once.
TEST_P(RendererTest, AGroundsHolesShowWhatCoversThemAndTheSeaIsCutOnlyWhenAllAreCovered) {
  struct Case {
    const char* name;
    float roundRadius;  // of the hole under the green disc, in the ground's units
    bool boxCover;      // a yellow box over the square hole
    int corners;
    const char* warning;
  };
  const Case cases[] = {
      {"both holes covered", 0.1f, true, 12, ""},
      {"the square hole open", 0.1f, false, 0, ""},
      {"a bad round hole, the square one covered", -0.1f, true, 12,
       "MeshRenderer on Ground: hole 0 left out: its radius is not a positive number"},
  };
  LookOutOverTheGround();
  const auto yellow = [](glm::ivec3 c) { return c.r > c.b + 60 && c.g > c.b + 60; };
  const auto green = [](glm::ivec3 c) { return c.g > c.r + 40 && c.g > c.b + 40; };
  const auto sea = [](glm::ivec3 c) { return c.b > c.r + 40; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 30 across, its top at 0: the round hole 3 wide about (0, 24), the square one 2.4 on
    // each side of (6, 33).
    pc::MeshRenderer& ground = AddBox("Ground", {0.0f, -0.5f, 30.0f}, {0.9f, 0.2f, 0.1f, 1.0f});
    ground.mesh = "cylinder";
    ground.GetTransform().SetLocalScale({30.0f, 1.0f, 30.0f});
    pc::MeshHole round;
    round.centre = {0.0f, -0.2f};
    round.radius = c.roundRadius;
    pc::MeshHole square;
    square.centre = {0.2f, 0.1f};
    square.half = {0.08f, 0.08f};
    ground.holes = {round, square};
    pc::MeshRenderer& disc = AddBox("Disc", {0.0f, -0.1f, 24.0f}, {0.2f, 0.8f, 0.2f, 1.0f});
    disc.mesh = "cylinder";
    disc.GetTransform().SetLocalScale({7.0f, 0.4f, 7.0f});
    pc::MeshRenderer* box = nullptr;
    if (c.boxCover) {
      box = &AddBox("Box", {6.0f, 0.0f, 33.0f}, {0.9f, 0.9f, 0.1f, 1.0f});
      box->GetTransform().SetLocalScale({5.2f, 0.6f, 5.2f});
    }
    pc::LogCapture log;
    world_.Frame(1.0f / 60.0f);
    EXPECT_EQ(renderer_->LastFrame().seaHoleCorners, c.corners);
    EXPECT_TRUE(green(PixelOf({0.0f, 0.1f, 24.0f}))) << "the disc over the round hole";
    // Beside the disc, within where the round hole would be were the disc smaller: the
    // ground there is whole.
    EXPECT_TRUE(Reddish(PixelOf({0.0f, 0.0f, 20.0f}))) << "the ground short of the disc";
    if (c.boxCover) {
      EXPECT_TRUE(yellow(PixelOf({6.0f, 0.3f, 33.0f}))) << "the box over the square hole";
    } else {
      EXPECT_TRUE(sea(PixelOf({6.0f, 0.0f, 32.0f}))) << "the sea through the open square hole";
    }
    EXPECT_TRUE(Reddish(PixelOf({-8.0f, 0.0f, 33.0f}))) << "the ground beside the holes";
    EXPECT_TRUE(sea(PixelOf({0.0f, -0.6f, 75.0f}))) << "the sea beyond";
    world_.Frame(1.0f / 60.0f);
    if (*c.warning == '\0') {
      EXPECT_TRUE(log.Lines().empty());
    } else {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0].text, c.warning);
    }
    world_.Destroy(ground.Object());
    world_.Destroy(disc.Object());
    if (box != nullptr) world_.Destroy(box->Object());
    world_.Frame(1.0f / 60.0f);
  }
}

// A ground's hole that names its cover (a pond's water) is cut only while that cover is drawn:
// with the water hidden, by its renderer or by its parent, the ground shows there and never the
// sea; shown again, the water. A hole naming a cover that is not there is never cut and warned
// about once. The sea is cut under the ground in every step: each hole cut lies under its cover.
TEST_P(RendererTest, AHoleUnderACoverThatComesAndGoesIsCutOnlyWhileTheCoverIsDrawn) {
  struct Step {
    const char* name;
    bool waterOn;  // the water's renderer enabled
    bool pondOn;   // its parent active
  };
  const Step steps[] = {
      {"the water drawn", true, true}, {"its renderer off", false, true},
      {"drawn again", true, true},     {"its pond inactive", true, false},
      {"drawn once more", true, true},
  };
  LookOutOverTheGround();
  const auto green = [](glm::ivec3 c) { return c.g > c.r + 40 && c.g > c.b + 40; };
  // 30 across, its top at 0: the pond's hole 3 wide about (0, 24); a hole about (-6, 33) names
  // a cover that no object is. Covers are named from the island's root,
  // under a root of its own (as the game places its islands).
  pc::SceneObject& island = world_.CreateObject("Island", &world_.CreateObject("Levels"));
  pc::MeshRenderer& ground =
      AddBox("Ground", {0.0f, -0.5f, 30.0f}, {0.9f, 0.2f, 0.1f, 1.0f}, &island);
  ground.mesh = "cylinder";
  ground.GetTransform().SetLocalScale({30.0f, 1.0f, 30.0f});
  pc::MeshHole pond;
  pond.centre = {0.0f, -0.2f};
  pond.radius = 0.1f;
  pond.cover = "Pond/Water";
  pc::MeshHole gone;
  gone.centre = {-0.2f, 0.1f};
  gone.radius = 0.1f;
  gone.cover = "Pond/Gone";
  ground.holes = {pond, gone};
  pc::SceneObject& pondObject = world_.CreateObject("Pond", &island);
  pc::MeshRenderer& water =
      AddBox("Water", {0.0f, -0.1f, 24.0f}, {0.2f, 0.8f, 0.2f, 1.0f}, &pondObject);
  water.mesh = "cylinder";
  water.GetTransform().SetLocalScale({7.0f, 0.4f, 7.0f});
  pc::LogCapture log;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    water.SetEnabled(step.waterOn);
    pondObject.SetActive(step.pondOn);
    world_.Frame(1.0f / 60.0f);
    const bool drawn = step.waterOn && step.pondOn;
    EXPECT_EQ(renderer_->LastFrame().seaHoleCorners, 12);
    const glm::ivec3 middle = PixelOf({0.0f, drawn ? 0.1f : 0.0f, 24.0f});
    if (drawn) {
      EXPECT_TRUE(green(middle)) << "the water over the pond's hole";
    } else {
      EXPECT_TRUE(Reddish(middle)) << "the ground where the water would be";
    }
    EXPECT_TRUE(Reddish(PixelOf({-6.0f, 0.0f, 33.0f}))) << "the ground over the uncovered hole";
  }
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(
      log.Lines()[0].text,
      "MeshRenderer on Levels/Island/Ground: hole's cover \"Pond/Gone\" is no drawn object; that "
      "hole is never cut");
}

INSTANTIATE_TEST_SUITE_P(Scales, RendererTest, testing::Values(1.0f, 0.5f),
                         [](const auto& instance) {
                           return instance.param == 1.0f ? "Full" : "Half";
                         });

// A window opened with or without a depth buffer has what was asked for, and the picture is the
// same either way: without one the scene is drawn offscreen (at full scale too) and copied up,
// and the nearer box still hides the farther one.
TEST(RendererWindowDepth, AWindowWithoutDepthDrawsTheScaledPathAndTheSamePicture) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  struct Case {
    bool depthBuffer;
    float scale;
    bool offscreen;
  };
  std::vector<pc::Image> fullScale;
  for (const Case c : {Case{true, 1.0f, false}, Case{false, 1.0f, true}, Case{false, 0.5f, true},
                       Case{true, 0.5f, true}}) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depthBuffer << ", scale " << c.scale);
    std::string error;
    auto window = pc::Window::Open(
        pc::WindowSettings{.title = "test", .width = 90, .height = 160, .depthBuffer = c.depthBuffer,
                           .iconPng = {}},
        error);
    if (!window) GTEST_SKIP() << "no video device: " << error;
    EXPECT_EQ(window->DepthBits() > 0, c.depthBuffer);
    pc::World world;
    pc::Screen::Of(world).SetSize(window->DrawableSize());
    auto& renderer = world.AddSystem<pc::Renderer>();
    ASSERT_TRUE(renderer.Init(error)) << error;
    EXPECT_EQ(renderer.WindowHasDepth(), c.depthBuffer);
    renderer.SetRenderScale(c.scale);
    pc::SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<pc::Camera>();
    // The far box first, so that only the depth test can put the near one in front.
    for (const auto& [name, z, color] :
         {std::tuple{"Far", 9.0f, pc::Color{0.1f, 0.1f, 0.9f, 1.0f}},
          std::tuple{"Near", 5.0f, pc::Color{0.9f, 0.1f, 0.1f, 1.0f}}}) {
      pc::SceneObject& box = world.CreateObject(name);
      box.GetTransform().SetPosition({0.0f, 0.0f, z});
      box.GetTransform().SetLocalScale(pc::Vec3(2.0f));
      box.AddComponent<pc::MeshRenderer>().color = color;
    }
    world.Frame(1.0f / 60.0f);
    renderer.Draw(world);
    EXPECT_EQ(renderer.LastFrame().sceneOffscreen, c.offscreen);
    const pc::Vec2 size = pc::Screen::Of(world).Size();
    pc::Image image = pc::ReadFramebuffer(static_cast<int>(size.x), static_cast<int>(size.y));
    const size_t middle = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 4;
    EXPECT_GT(image.rgba[middle], 2 * image.rgba[middle + 2]) << "the near red box is in front";
    if (c.scale == 1.0f) fullScale.push_back(std::move(image));
    world.Teardown();
  }
  ASSERT_EQ(fullScale.size(), 2u);
  ASSERT_EQ(fullScale[0].rgba.size(), fullScale[1].rgba.size());
  int differing = 0;
  for (size_t i = 0; i < fullScale[0].rgba.size(); ++i) {
    if (std::abs(fullScale[0].rgba[i] - fullScale[1].rgba[i]) > 1) ++differing;
  }
  EXPECT_EQ(differing, 0) << "the copy at 1:1 changed the picture";
}

}  // namespace
