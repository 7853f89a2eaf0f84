/*
 * Checks that dragging follows the pointer in world space and that a magnet finds and moves the
 * right bodies. The fixture builds a world with a main camera at the origin, and its helpers add
 * draggable blocks and gravity-free balls. Drag tests either call the handlers directly or push
 * pointer events and run frames, then compare positions with what the camera's view predicts.
 * Magnet tests step the world and read the captured log, which names the balls the magnet found.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Camera.h"
#include "game/common/Magnetic.h"
#include "game/common/ModelDrages.h"
#include "support/GameWorld.h"

namespace {

// A camera at the origin looking along +Z, on the headless 1080 x 1920 screen.
class DragMagnetTest : public pctest::GameWorldTest {
 protected:
  void SetUp() override {
    MakeWorld();
    camera_ = &world_->CreateObject("Camera").AddComponent<pc::Camera>();
    camera_->isMain = true;
    Frames(1);
  }
  pc::SceneObject& Block(const char* name, pc::Vec3 at) {
    pc::SceneObject* block = Build(
        name,
        {{"name", name}, {"components", {{{"type", "BoxCollider"}}, {{"type", "ModelDrages"}}}}});
    block->GetTransform().SetPosition(at);
    return *block;
  }
  // Gravity is off so that a ball left alone by the magnet keeps its exact position.
  pc::SceneObject& Ball(const char* name, pc::Vec3 at, int layer) {
    pc::SceneObject* ball = Build(name, {{"name", name},
                                         {"layer", layer},
                                         {"components",
                                          {{{"type", "SphereCollider"}, {"radius", 0.5}},
                                           {{"type", "RigidBody"}, {"useGravity", false}}}}});
    ball->SetName(name);  // the magnet logs plain names
    ball->GetTransform().SetPosition(at);
    return *ball;
  }
  pc::Vec2 ScreenSize() const { return pc::Screen::Of(*world_).Size(); }
  // Width of the view at `depth`, in world units.
  float ViewWidth(float depth) const {
    // The field of view is the full vertical angle in degrees, so half of it gives half the
    // height. With 60 degrees at depth 10 the view is about 11.55 high, and the aspect of 1080 /
    // 1920 makes it about 6.5 wide.
    const float tanHalf = std::tan(glm::radians(camera_->fieldOfView) * 0.5f);
    return 2.0f * depth * tanHalf * camera_->Aspect();
  }
  void Pointer(pc::InputEvent e) { pc::InputState::Of(*world_).Push(e); }

  pc::Camera* camera_ = nullptr;
};

TEST_F(DragMagnetTest, ScreenPointLandsAtTheTargetsDepthAlongTheView) {
  pc::SceneObject& block = Block("Block", {0.0f, 0.0f, 10.0f});
  const pc::Vec3 centre = ModelDrages::MyScreenPointToWorldPoint(
      pc::Vec3(ScreenSize() * 0.5f, 0.0f), block.GetTransform());
  EXPECT_NEAR(glm::distance(centre, pc::Vec3(0.0f, 0.0f, 10.0f)), 0.0f, 1e-4f);

  // Off to the side the depth stays that of the target, not its distance.
  block.GetTransform().SetPosition({4.0f, 0.0f, 10.0f});
  // The point's own z of 7 must not matter: the result takes its depth of 10 from the target.
  const pc::Vec3 corner =
      ModelDrages::MyScreenPointToWorldPoint(pc::Vec3(0.0f, 0.0f, 7.0f), block.GetTransform());
  EXPECT_NEAR(corner.z, 10.0f, 1e-4f);
  EXPECT_NEAR(corner.x, -ViewWidth(10.0f) * 0.5f, 1e-3f);
}

TEST_F(DragMagnetTest, DraggingTheWidthOfTheScreenMovesByTheWidthOfTheView) {
  pc::SceneObject& block = Block("Block", {0.0f, 0.0f, 10.0f});
  auto* drag = block.GetComponent<ModelDrages>();
  // Both points share y = 960, half the screen's height, so only x changes between them.
  drag->OnObjectPointerDown({0.0f, 960.0f});
  drag->OnObjectPointerDrag({ScreenSize().x, 960.0f});
  EXPECT_NEAR(drag->Offset().x, ViewWidth(10.0f), 1e-3f);
  EXPECT_NEAR(block.GetTransform().Position().x, ViewWidth(10.0f), 1e-3f);
  EXPECT_NEAR(block.GetTransform().Position().z, 10.0f, 1e-4f);
}

TEST_F(DragMagnetTest, PressAndDragThroughThePointerKeepTheGrabbedPointUnderIt) {
  pc::SceneObject& block = Block("Block", {0.0f, 0.0f, 10.0f});
  const pc::Vec2 press = ScreenSize() * 0.5f + pc::Vec2(20.0f, 0.0f);  // right of its centre
  Pointer(pc::InputEvent::PointerDown(press));
  // The press gets a frame of its own, so the block is already grabbed when the move arrives.
  Frames(1);
  const pc::Vec2 to = press + pc::Vec2(200.0f, -100.0f);
  Pointer(pc::InputEvent::PointerMove(to));
  Frames(1);
  const pc::Vec3 grabbed =
      camera_->ViewportToWorld({press.x / ScreenSize().x, press.y / ScreenSize().y, 10.0f});
  const pc::Vec3 under =
      camera_->ViewportToWorld({to.x / ScreenSize().x, to.y / ScreenSize().y, 10.0f});
  // The block moves by the difference between the two pointer points at its depth, added to its
  // start, so the off-centre grab causes no jump.
  EXPECT_NEAR(glm::distance(block.GetTransform().Position(), under - grabbed + pc::Vec3(0, 0, 10)),
              0.0f, 1e-3f);

  // Released: further pointer moves leave it alone.
  Pointer(pc::InputEvent::PointerUp(to));
  Pointer(pc::InputEvent::PointerMove(to + pc::Vec2(300.0f, 0.0f)));
  // Read before the release is processed, so a move wrongly applied in the same frame as the
  // release would show too.
  const pc::Vec3 before = block.GetTransform().Position();
  Frames(2);
  EXPECT_EQ(block.GetTransform().Position(), before);
}

TEST_F(DragMagnetTest, PressOnEmptySpaceDragsNothing) {
  pc::SceneObject& block = Block("Block", {0.0f, 0.0f, 10.0f});
  Pointer(pc::InputEvent::PointerDown({50.0f, 50.0f}));  // far from the block
  Frames(1);
  Pointer(pc::InputEvent::PointerMove({500.0f, 500.0f}));
  Frames(1);
  EXPECT_EQ(block.GetTransform().Position(), pc::Vec3(0.0f, 0.0f, 10.0f));
}

// The magnet at the origin; one ball on a layer it sees, one on a layer it does not.
struct MagnetCase {
  const char* what;
  float force;
  // Multiplied by the movement, this lets one check serve both cases: a pull to x = 2.5 gives -0.5
  // * -1 = 0.5, which is positive.
  float expectedDirection;  // sign of the seen ball's x movement (it starts at x = 3)
};

class MagnetTest : public DragMagnetTest, public testing::WithParamInterface<MagnetCase> {};

TEST_P(MagnetTest, PullsOrPushesOnlyBodiesOnItsLayers) {
  const MagnetCase& c = GetParam();
  pc::LogCapture log;
  pc::SceneObject& magnetObject = world_->CreateObject("Magnet");
  auto& magnet = magnetObject.AddComponent<Magnetic>();
  // A bit mask with one bit per layer: only bit 3 is set, so the ball on layer 4 is left out.
  magnet.m_MagneticLayers = 1 << 3;
  // Both balls are 3 away, well within reach, so only the layer tells them apart.
  magnet.m_Radius = 5.0f;
  magnet.m_Force = c.force;
  pc::SceneObject& seen = Ball("Seen", {3.0f, 0.0f, 20.0f}, 3);
  pc::SceneObject& unseen = Ball("Unseen", {-3.0f, 0.0f, 20.0f}, 4);
  magnetObject.GetTransform().SetPosition({0.0f, 0.0f, 20.0f});
  RunSeconds(0.5);
  const float moved = seen.GetTransform().Position().x - 3.0f;
  EXPECT_GT(moved * c.expectedDirection, 0.01f) << c.what;
  // Exact equality is intended, as no force at all may reach this ball.
  EXPECT_EQ(unseen.GetTransform().Position(), pc::Vec3(-3.0f, 0.0f, 20.0f)) << c.what;
  EXPECT_GT(log.Count("Seen"), 0);
  EXPECT_EQ(log.Count("Unseen"), 0);
}

INSTANTIATE_TEST_SUITE_P(Forces, MagnetTest,
                         testing::Values(MagnetCase{"positive force pulls", 10.0f, -1.0f},
                                         MagnetCase{"negative force pushes", -10.0f, 1.0f}));

// The radius keeps its default here. Balls have a radius of 0.5, so the one 0.2 away encloses the
// magnet's centre and the one 3 away does not.
TEST_F(DragMagnetTest, MagnetWithNoRadiusFindsOnlyWhatContainsItsCentre) {
  pc::LogCapture log;
  pc::SceneObject& magnetObject = world_->CreateObject("Magnet");
  auto& magnet = magnetObject.AddComponent<Magnetic>();
  // Every layer bit is set, so the layer cannot be why a ball is missed.
  magnet.m_MagneticLayers = ~0;
  magnet.m_Force = 10.0f;
  magnetObject.GetTransform().SetPosition({0.0f, 0.0f, 20.0f});
  Ball("Around", {0.2f, 0.0f, 20.0f}, 0);
  Ball("Beside", {3.0f, 0.0f, 20.0f}, 0);
  Frames(3);
  EXPECT_GT(log.Count("Around"), 0);
  EXPECT_EQ(log.Count("Beside"), 0);
}

}  // namespace
