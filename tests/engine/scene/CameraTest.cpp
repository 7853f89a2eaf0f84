// Which camera is the main one, as cameras are added, switched, retagged, moved and deleted.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/Camera.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CameraTest : public testing::Test {
 protected:
  pc::Camera& AddCamera(const char* name, pc::SceneObject* parent = nullptr) {
    return world_.CreateObject(name, parent).AddComponent<pc::Camera>();
  }
  pc::World world_;
};

TEST_F(CameraTest, MainIsTheFirstMarkedInSceneOrderElseTheFirstEnabled) {
  EXPECT_EQ(pc::Camera::Main(world_), nullptr);
  pc::SceneObject& rig = world_.CreateObject("Rig");
  pc::Camera& showcase = AddCamera("Showcase");
  pc::Camera& follow = AddCamera("Follow", &rig);  // added later, earlier in scene order
  EXPECT_EQ(pc::Camera::Main(world_), &follow);    // neither is marked: the first enabled

  showcase.Object().SetTag("MainCamera");
  EXPECT_EQ(pc::Camera::Main(world_), &showcase);
  follow.isMain = true;
  EXPECT_EQ(pc::Camera::Main(world_), &follow);  // both marked: scene order
  rig.GetTransform().SetSiblingIndex(1);
  EXPECT_EQ(pc::Camera::Main(world_), &showcase);

  showcase.SetEnabled(false);
  EXPECT_EQ(pc::Camera::Main(world_), &follow);
  rig.SetActive(false);
  EXPECT_EQ(pc::Camera::Main(world_), nullptr);  // the marked one is off, the other disabled
  showcase.SetEnabled(true);
  showcase.Object().SetTag("Untagged");
  EXPECT_EQ(pc::Camera::Main(world_), &showcase);  // unmarked, but the only one on

  rig.SetActive(true);
  world_.Destroy(rig);
  EXPECT_EQ(pc::Camera::Main(world_), &follow);  // still there until the end of the frame
  world_.Frame(kFrame);
  EXPECT_EQ(pc::Camera::Main(world_), &showcase);
}

TEST_F(CameraTest, TwoCamerasOnOneObjectGoInTheirOrderOnIt) {
  pc::SceneObject& eye = world_.CreateObject("Eye");
  pc::Camera& first = eye.AddComponent<pc::Camera>();
  pc::Camera& second = eye.AddComponent<pc::Camera>();
  EXPECT_EQ(pc::Camera::Main(world_), &first);
  second.isMain = true;
  EXPECT_EQ(pc::Camera::Main(world_), &second);
  first.isMain = true;
  EXPECT_EQ(pc::Camera::Main(world_), &first);
}

}  // namespace
