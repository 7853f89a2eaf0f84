/*
 * Checks how pushed input events turn into the key, pointer and touch state that game code asks
 * for. Events are pushed first and take effect when the world runs a frame, so each test pushes,
 * runs a frame and then asks. Down and up answers last for one frame, while held state lasts until
 * the release. Sources added to the input state are polled within the frame and feed the same
 * events.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputState.h"

namespace {

using pc::InputEvent;
using pc::Touch;

class InputStateTest : public testing::Test {
 protected:
  void Frame() { world_.Frame(1.0f / 60.0f); }

  pc::World world_;
  // The state is fetched from the world, which must therefore be declared first, and before any
  // frame runs.
  pc::InputState& input_ = pc::InputState::Of(world_);
};

TEST_F(InputStateTest, AKeyIsDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
  input_.Push(InputEvent::KeyDown("A"));
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("A"));
  EXPECT_TRUE(input_.GetKey("A"));
  EXPECT_FALSE(input_.GetKeyDown("S"));
  Frame();
  EXPECT_FALSE(input_.GetKeyDown("A"));
  EXPECT_TRUE(input_.GetKey("A"));
  // Key repeat while held is no new press.
  input_.Push(InputEvent::KeyDown("A"));
  Frame();
  EXPECT_FALSE(input_.GetKeyDown("A"));
  input_.Push(InputEvent::KeyUp("A"));
  Frame();
  // In the frame of the release the key already counts as no longer held.
  EXPECT_TRUE(input_.GetKeyUp("A"));
  EXPECT_FALSE(input_.GetKey("A"));
  Frame();
  EXPECT_FALSE(input_.GetKeyUp("A"));
}

TEST_F(InputStateTest, APressAndReleaseInOneFrameAreBothSeen) {
  input_.Push(InputEvent::KeyDown("Escape"));
  input_.Push(InputEvent::KeyUp("Escape"));
  input_.Push(InputEvent::PointerDown({10, 20}));
  input_.Push(InputEvent::PointerUp({30, 40}));
  Frame();
  EXPECT_TRUE(input_.GetKeyDown("Escape"));
  EXPECT_TRUE(input_.GetKeyUp("Escape"));
  EXPECT_FALSE(input_.GetKey("Escape"));
  EXPECT_TRUE(input_.GetPointerButtonDown(0));
  EXPECT_TRUE(input_.GetPointerButtonUp(0));
  EXPECT_FALSE(input_.GetPointerButton(0));
  // The position is that of the last pointer event in the frame, here the release.
  EXPECT_EQ(input_.PointerPosition(), pc::Vec2(30, 40));
  ASSERT_EQ(input_.FrameEvents().size(), 4u);
  // Events keep the order they were pushed in: two for the key, then the pointer's press at index
  // 2.
  EXPECT_EQ(input_.FrameEvents()[2].kind, InputEvent::Kind::PointerDown);
  Frame();
  EXPECT_TRUE(input_.FrameEvents().empty());
}

TEST_F(InputStateTest, MouseButtonsAreTrackedApart) {
  input_.Push(InputEvent::PointerDown({5, 5}, pc::kMousePointerId, 1));
  Frame();
  EXPECT_TRUE(input_.GetPointerButton(1));
  EXPECT_FALSE(input_.GetPointerButton(0));
  // A button that was never pressed simply reads as not held.
  EXPECT_FALSE(input_.GetPointerButton(7));
  input_.Push(InputEvent::PointerUp({5, 5}, pc::kMousePointerId, 1));
  Frame();
  EXPECT_TRUE(input_.GetPointerButtonUp(1));
  EXPECT_FALSE(input_.GetPointerButton(1));
}

TEST_F(InputStateTest, TouchesBeginMoveStayAndEndByTheirIds) {
  input_.Push(InputEvent::PointerDown({100, 100}, 0));
  input_.Push(InputEvent::PointerDown({500, 500}, 1));
  Frame();
  ASSERT_EQ(input_.Touches().size(), 2u);
  EXPECT_EQ(input_.Touches()[0].phase, Touch::Phase::Began);
  EXPECT_TRUE(input_.GetPointerButton(0));  // a finger counts as the main button

  input_.Push(InputEvent::PointerMove({110, 100}, 0));
  Frame();
  EXPECT_EQ(input_.Touches()[0].phase, Touch::Phase::Moved);
  EXPECT_EQ(input_.Touches()[0].position, pc::Vec2(110, 100));
  EXPECT_EQ(input_.Touches()[1].phase, Touch::Phase::Stationary);

  input_.Push(InputEvent::PointerUp({110, 100}, 0));
  input_.Push(InputEvent::PointerMove({9, 9}, 5));  // a finger never put down is ignored
  Frame();
  // A finger that lifts stays listed as Ended for that one frame and is dropped in the next, when
  // the remaining finger moves up to index 0. Hence two touches here and one below.
  ASSERT_EQ(input_.Touches().size(), 2u);
  EXPECT_EQ(input_.Touches()[0].phase, Touch::Phase::Ended);
  EXPECT_TRUE(input_.GetPointerButton(0));  // the other finger is still down
  Frame();
  ASSERT_EQ(input_.Touches().size(), 1u);
  EXPECT_EQ(input_.Touches()[0].id, 1);
}

TEST_F(InputStateTest, SourcesPushTheirEventsIntoTheSameFrame) {
  struct Presser : pc::InputSource {
    int polls = 0;
    void Poll(pc::World&, pc::InputState& input) override {
      // Pushes on the second poll only, so the first frame shows that nothing arrives early and
      // the second that a polled event is seen in the same frame.
      if (++polls == 2) input.Push(InputEvent::KeyDown("F11"));
    }
  };
  // The input state takes ownership of the source; the reference it returns is cast back to read
  // the poll counter.
  auto& presser = static_cast<Presser&>(input_.AddSource(std::make_unique<Presser>()));
  Frame();
  EXPECT_FALSE(input_.GetKeyDown("F11"));
  Frame();
  EXPECT_EQ(presser.polls, 2);
  EXPECT_TRUE(input_.GetKeyDown("F11"));
}

}  // namespace
