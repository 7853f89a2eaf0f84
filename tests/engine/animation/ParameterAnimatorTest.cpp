/*
 * Checks that ParameterAnimator turns its object away from its rest rotation while its parameter
 * is true and back when it is false, and that unrelated parameters cause no movement. Each test
 * sets parameters, runs the shared AnimationWorld for some seconds, then reads both the raise
 * fraction and the actual rotation.
 */
#include <gtest/gtest.h>

#include "engine/animation/ParameterAnimator.h"
#include "support/AnimationWorld.h"

namespace {

// Takes the rest rotation out first, so only the added turn is measured. The angle has no sign: a
// raise of -40 degrees reads as 40.
float TurnDegrees(const pc::Transform& t, pc::Quat rest) {
  return glm::degrees(glm::angle(glm::inverse(rest) * t.LocalRotation()));
}

TEST(ParameterAnimatorTest, RaisesWhileItsParameterIsTrueAndEasesBack) {
  pctest::AnimationWorld w;
  pc::SceneObject& rod = w.world.CreateObject("Rod", w.arm);
  const pc::Quat rest = pc::QuatFromEuler({0, 30, 0});
  rod.GetTransform().SetLocalRotation(rest);
  auto& animator = rod.AddComponent<pc::ParameterAnimator>();
  animator.raisedRotation = {-40, 0, 0};
  animator.raiseTime = 0.5f;

  EXPECT_FALSE(animator.GetBool("isFishing"));
  animator.SetBool("isFishing", true);
  EXPECT_TRUE(animator.GetBool("isFishing"));
  w.Run(0.25f);
  EXPECT_NEAR(animator.Raise(), 0.5f, 1e-3f);
  EXPECT_NEAR(TurnDegrees(rod.GetTransform(), rest), 20.0f, 0.1f);  // eased midpoint
  // Only 0.25 s of the raise was left, so the extra time shows that it stops at 40 degrees.
  w.Run(0.5f);
  EXPECT_NEAR(TurnDegrees(rod.GetTransform(), rest), 40.0f, 0.1f);

  animator.SetBool("isFishing", false);
  // 0.1 s of a 0.5 s raise takes back a fifth, from 1 to 0.8.
  w.Run(0.1f);
  EXPECT_NEAR(animator.Raise(), 0.8f, 1e-3f);
  w.Run(0.5f);
  EXPECT_NEAR(TurnDegrees(rod.GetTransform(), rest), 0.0f, 0.1f);
}

TEST(ParameterAnimatorTest, OtherParametersAreKeptButMoveNothing) {
  pctest::AnimationWorld w;
  auto& animator = w.arm->AddComponent<pc::ParameterAnimator>();
  animator.SetBool("isWaving", true);
  w.Run(0.5f);
  EXPECT_TRUE(animator.GetBool("isWaving"));
  EXPECT_FLOAT_EQ(animator.Raise(), 0.0f);
  EXPECT_NEAR(TurnDegrees(w.arm->GetTransform(), pc::Quat(1, 0, 0, 0)), 0.0f, 1e-3f);
}

}  // namespace
