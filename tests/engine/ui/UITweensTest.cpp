/*
 * Runs fades and anchored moves on one full-screen image, stepping the world in frames of 0.01 s
 * and reading alpha or position part way through. The cases cover a tween started from another's
 * completion, an endless loop that is killed, and tweens whose object is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UITweens.h"
#include "engine/ui/UiTestScene.h"

namespace {

class UITweensTest : public testing::Test {
 protected:
  UITweensTest() {
    pc::InstallTweens(world_);
    pc::SceneObject& canvas = scene_.MakeCanvas("UIRoot");
    image_ = &scene_.MakeElement(canvas, "Cover", {0, 0}, {1080, 1920});
    cover_ = image_->GetComponent<pc::UIImage>();
    rect_ = image_->GetComponent<pc::UIRect>();
  }
  void Step(float seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a float product just under a whole number
    // does not lose a frame; Step(0.75f) runs 75.
    for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i) world_.Frame(0.01f);
  }

  pc::World world_;
  pctest::UiTestScene scene_{world_};
  pc::SceneObject* image_ = nullptr;
  pc::UIImage* cover_ = nullptr;
  pc::UIRect* rect_ = nullptr;
};

TEST_F(UITweensTest, AFadeInThenOutLikeTheBlackCover) {
  cover_->SetAlpha(0.0f);
  int fadedIn = 0;
  pc::FadeTo(*cover_, 1.0f, 2.0f).SetEase(pc::Ease::Linear).OnComplete([&] {
    ++fadedIn;
    pc::FadeTo(*cover_, 0.0f, 2.0f).SetEase(pc::Ease::Linear);
  });
  Step(1.0f);
  EXPECT_NEAR(cover_->Alpha(), 0.5f, 1e-3f);
  Step(1.0f);
  EXPECT_EQ(fadedIn, 1);
  EXPECT_FLOAT_EQ(cover_->Alpha(), 1.0f);
  Step(1.0f);
  // The second fade starts inside the first one's callback, so the tolerance is wider: one frame
  // is worth 0.01 / 2 = 0.005 of alpha.
  EXPECT_NEAR(cover_->Alpha(), 0.5f, 0.02f);
  Step(1.1f);
  EXPECT_FLOAT_EQ(cover_->Alpha(), 0.0f);
  // Only alpha moves.
  EXPECT_FLOAT_EQ(cover_->color.r, 1.0f);
}

TEST_F(UITweensTest, AnAnchoredJumpLoopsFromItsStartUntilKilled) {
  rect_->SetAnchoredPosition({200, 420});
  pc::JumpAnchorTo(*rect_, {-50, 420}, 100, 1, 1.5f).SetEase(pc::Ease::Linear).SetLoops(-1);
  Step(0.75f);
  EXPECT_NEAR(rect_->AnchoredPosition().x, 75.0f, 0.5f);
  EXPECT_NEAR(rect_->AnchoredPosition().y, 520.0f, 0.5f);  // the top of the hop
  Step(0.75f + 0.15f);
  // 1.65 s in all is 0.15 s into the second loop, a tenth of the way: 200 - 250 * 0.1 = 175.
  EXPECT_NEAR(rect_->AnchoredPosition().x, 175.0f, 0.5f);  // back from the start again
  EXPECT_EQ(pc::KillTweensOf(*rect_), 1);
  const pc::Vec2 stopped = rect_->AnchoredPosition();
  Step(0.5f);
  EXPECT_EQ(rect_->AnchoredPosition(), stopped);
}

TEST_F(UITweensTest, AnchoredMovesAndFadesAreDroppedWithTheirObject) {
  bool completed = false;
  pc::MoveAnchorTo(*rect_, {500, 500}, 1.0f).OnComplete([&] { completed = true; });
  pc::FadeTo(*cover_, 0.0f, 1.0f).OnComplete([&] { completed = true; });
  Step(0.5f);
  world_.Destroy(*image_);
  // Runs past the full second both tweens had, so a surviving one would have completed by now.
  Step(1.0f);
  EXPECT_FALSE(completed);
  EXPECT_EQ(pc::TweenSystem::Of(world_).ActiveTweenCount(), 0);
}

}  // namespace
