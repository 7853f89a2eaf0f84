/*
 * Checks where UI rectangles land on the screen, given their anchors, pivot, scale and the
 * canvas's scale factor. One layout is built for each entry of a table of screens, and every
 * listed element is compared with pixel corners worked out by hand. A second parameterised test
 * goes the other way, from a screen point back to a position and local coordinates. The plain
 * tests at the end cover the scale factor alone and a parent scaled to zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiTestScene.h"

namespace {

using pc::Vec2;

// Corners in screen pixels with y growing upwards; the element is a path below the canvas, such as
// "Corner/Badge".
struct ExpectedRect {
  const char* element;
  Vec2 min;
  Vec2 max;
};

struct ScreenCase {
  const char* name;
  Vec2 screen;
  // 0 scales the canvas by the width ratio, 1 by the height ratio; values between blend the two.
  float match;
  std::vector<ExpectedRect> rects;
};

// The same layout on a portrait phone (one pixel per unit) and on a landscape screen scaled
// by its height (1080 / 1920 = 0.5625 pixels per unit, 3413.3 units wide).
const ScreenCase kScreens[] = {
    {"Portrait",
     {1080, 1920},
     0.0f,
     {{"Centred", {440, 910}, {640, 1010}},
      {"Corner", {10, 20}, {110, 70}},
      {"TopBar", {20, 1770}, {1060, 1890}},
      {"Corner/Badge", {100, 60}, {120, 80}},
      {"Doubled", {10, 20}, {210, 120}},
      {"Doubled/Badge", {190, 100}, {230, 140}}}},
    {"Landscape",
     {1920, 1080},
     1.0f,
     {{"Centred", {903.75f, 511.875f}, {1016.25f, 568.125f}},
      {"Corner", {5.625f, 11.25f}, {61.875f, 39.375f}},
      {"TopBar", {11.25f, 995.625f}, {1908.75f, 1063.125f}},
      {"Corner/Badge", {56.25f, 33.75f}, {67.5f, 45.0f}},
      {"Doubled", {5.625f, 11.25f}, {118.125f, 67.5f}},
      {"Doubled/Badge", {106.875f, 56.25f}, {129.375f, 78.75f}}}},
};

class UIRectLayout : public testing::TestWithParam<ScreenCase> {
 protected:
  pc::UIRect& Rect(pc::SceneObject& o) { return *o.GetComponent<pc::UIRect>(); }

  void Build() {
    pc::Screen::Of(world_).SetSize(GetParam().screen);
    canvas_ = &scene_.MakeCanvas("Canvas");
    canvas_->GetComponent<pc::Canvas>()->matchWidthOrHeight = GetParam().match;

    // MakeElement anchors to the parent's bottom-left corner. With anchors and pivot moved to the
    // middle, the {0, 0} position means centred: on the portrait screen 540 - 100 = 440 to 640
    // across.
    pc::UIRect& centred = Rect(scene_.MakeElement(*canvas_, "Centred", {0, 0}, {200, 100}));
    centred.anchorMin = centred.anchorMax = centred.pivot = Vec2(0.5f);

    pc::SceneObject& corner = scene_.MakeElement(*canvas_, "Corner", {10, 20}, {100, 50});
    // Pinned to the top-right corner of its parent, centred on it.
    pc::UIRect& badge = Rect(scene_.MakeElement(corner, "Badge", {0, 0}, {20, 20}));
    badge.anchorMin = badge.anchorMax = Vec2(1.0f);
    badge.pivot = Vec2(0.5f);

    // Stretched across the top, 20 units in from each side, 30 below the top edge.
    pc::UIRect& bar = Rect(scene_.MakeElement(*canvas_, "TopBar", {0, -30}, {-40, 120}));
    // The anchors span the parent's width, so the size delta of -40 is added to it: 1080 - 40 =
    // 1040, or x 20 to 1060. The pivot on the top edge makes -30 the gap above: y 1890 down to
    // 1770.
    bar.anchorMin = {0, 1};
    bar.anchorMax = {1, 1};
    bar.pivot = {0.5f, 1};

    pc::SceneObject& doubled = scene_.MakeElement(*canvas_, "Doubled", {10, 20}, {100, 50});
    // Scaling works about the pivot, so the bottom-left corner stays at {10, 20} and the far one
    // moves to {210, 120}. The badge inherits the scale: 40 pixels wide around that corner in
    // portrait, x 190 to 230.
    doubled.GetTransform().SetLocalScale({2, 2, 1});
    pc::UIRect& doubledBadge = Rect(scene_.MakeElement(doubled, "Badge", {0, 0}, {20, 20}));
    doubledBadge.anchorMin = doubledBadge.anchorMax = Vec2(1.0f);
    doubledBadge.pivot = Vec2(0.5f);
  }

  pc::World world_;
  pctest::UiTestScene scene_{world_};
  pc::SceneObject* canvas_ = nullptr;
};

TEST_P(UIRectLayout, AnchorsPivotAndScalePlaceEveryRectangle) {
  Build();
  for (const ExpectedRect& e : GetParam().rects) {
    SCOPED_TRACE(e.element);
    pc::Transform* t = canvas_->GetTransform().Find(e.element);
    // Stops here on a wrong path, before the null transform is used.
    ASSERT_NE(t, nullptr);
    const pc::ScreenRect r = t->Object().GetComponent<pc::UIRect>()->ScreenRectangle();
    EXPECT_NEAR(r.min.x, e.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, e.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, e.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, e.max.y, 1e-3f);
  }
}

TEST_P(UIRectLayout, PlacingThePivotOnAScreenPointMovesItThere) {
  Build();
  // The badge sits under both the canvas scale and its parent's doubling, so placing it on a pixel
  // has to undo the two together. Its pivot is its middle, hence the checks on the rectangle's
  // centre.
  pc::UIRect& badge = Rect(canvas_->GetTransform().Find("Doubled/Badge")->Object());
  const Vec2 target{300.0f, 400.0f};
  badge.SetScreenPivotPosition(target);
  const pc::ScreenRect r = badge.ScreenRectangle();
  EXPECT_NEAR(r.Center().x, target.x, 1e-3f);
  EXPECT_NEAR(r.Center().y, target.y, 1e-3f);
  EXPECT_NEAR(badge.ScreenToLocal(target).x, 0.0f, 1e-3f);
  // Ten canvas units right of the pivot, measured at the badge's doubled scale.
  const float pixelsPerUnit =
      pc::Canvas::ScaleFactorFor(GetParam().screen, {1080, 1920}, GetParam().match) * 2;
  // In portrait a unit is 1 * 2 = 2 pixels, so the point lies 20 pixels to the right; in landscape
  // it is 0.5625 * 2 = 1.125, so 11.25 pixels. Both must come back as 10 units.
  EXPECT_NEAR(badge.ScreenToLocal(target + Vec2(10 * pixelsPerUnit, 0)).x, 10.0f, 1e-3f);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Screens, UIRectLayout, testing::ValuesIn(kScreens),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(CanvasScaler, MatchBlendsWidthAndHeightOnALogScale) {
  const Vec2 reference{1080, 1920};
  EXPECT_FLOAT_EQ(pc::Canvas::ScaleFactorFor({2160, 3840}, reference, 0.0f), 2.0f);
  // The width ratio is 1 and the height ratio 2, so the two ends of the match range give different
  // answers for the same screen.
  EXPECT_FLOAT_EQ(pc::Canvas::ScaleFactorFor({1080, 3840}, reference, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(pc::Canvas::ScaleFactorFor({1080, 3840}, reference, 1.0f), 2.0f);
  // Half way between 1 and 4 on a log scale is 2.
  EXPECT_FLOAT_EQ(pc::Canvas::ScaleFactorFor({1080, 7680}, reference, 0.5f), 2.0f);
}

TEST(CanvasScaler, ARectangleScaledToNothingGivesItsChildrenNoRoomAndNoNaN) {
  pc::World world;
  pctest::UiTestScene scene(world);
  pc::SceneObject& canvas = scene.MakeCanvas("Canvas");
  pc::SceneObject& box = scene.MakeElement(canvas, "Box", {10, 10}, {100, 100});
  // A zero scale would turn any division by it into infinity or NaN, which could then spread to
  // the children.
  box.GetTransform().SetLocalScale(pc::Vec3(0.0f));
  pc::SceneObject& inner = scene.MakeElement(box, "Inner", {0, 0}, {10, 10});
  pc::UIRect& rect = *inner.GetComponent<pc::UIRect>();
  // Stretching the inner element ties its size to the box, so it depends on the collapsed parent
  // for both position and size.
  rect.anchorMax = Vec2(1.0f);
  const pc::ScreenRect r = rect.ScreenRectangle();
  EXPECT_FALSE(std::isnan(r.min.x) || std::isnan(r.max.y));
  EXPECT_FLOAT_EQ(r.Size().x, 0.0f);
}

}  // namespace
