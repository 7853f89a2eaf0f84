#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/core/Log.h"
#include "support/AnimationWorld.h"

namespace {

using pctest::AnimationWorld;
constexpr float kFrame = AnimationWorld::kFrame;

// Plays a clip on every frame and attaches one event right after, the way the character's
// animation controller asks for its work clips while the character stands still.
class RequestEveryFrame : public pc::Component {
 public:
  RequestEveryFrame() { UseHooks(pc::kFrameHook); }
  pc::AnimationPlayer* player = nullptr;
  std::string clip;
  float at = 0.8f;
  std::vector<double> fired;

 protected:
  void OnFrame() override {
    player->CrossFade(clip, 0.25f);
    player->AddEvent(at, [this] { fired.push_back(GetWorld().Time()); });
  }
};

class AnimationPlayerTest : public testing::Test {
 protected:
  AnimationPlayerTest() {
    w_.AddClip("cast", 1.5f, /*loop=*/true, 40.0f, 0.2f);
    w_.AddClip("idle", 2.0f, /*loop=*/true, 10.0f);
    w_.AddClip("over", 1.0f, /*loop=*/false, 30.0f, 0.5f);
    w_.AddPlayer();
  }

  pc::AnimationPlayer& Player() { return *w_.player; }

  // Expects one firing per pass, each within a frame of `first` + k * `period`.
  static void ExpectPasses(const std::vector<double>& fired, int passes, double first,
                           double period) {
    ASSERT_EQ(static_cast<int>(fired.size()), passes);
    for (int k = 0; k < passes; ++k) {
      EXPECT_NEAR(fired[static_cast<size_t>(k)], first + k * period, kFrame * 1.01) << "pass " << k;
    }
  }

  AnimationWorld w_;
};

// --- events

TEST_F(AnimationPlayerTest, EventAtPointEightFiresOncePerPassOfALoopingClip) {
  std::vector<double> fired;
  Player().CrossFade("cast", 0.25f);
  Player().AddEvent(0.8f, [&] { fired.push_back(w_.world.Time()); });
  w_.Run(4 * 1.5f + 0.5f);
  ExpectPasses(fired, 4, 1.2, 1.5);
}

TEST_F(AnimationPlayerTest, RepeatedRequestEveryFrameKeepsExactlyOneEvent) {
  auto& driver = w_.model->AddComponent<RequestEveryFrame>();
  driver.player = &Player();
  driver.clip = "cast";
  w_.Run(4 * 1.5f + 0.5f);
  // Replaced each frame, never doubled, and the clip is not restarted by the requests.
  ExpectPasses(driver.fired, 4, 1.2, 1.5);
  EXPECT_EQ(Player().CurrentClip(), "cast");
}

TEST_F(AnimationPlayerTest, EventAddedPastItsTimeWaitsForTheNextPass) {
  Player().Play("cast");
  w_.Run(1.35f);  // 0.9 of the first pass
  int fired = 0;
  Player().AddEvent(0.8f, [&] { ++fired; });
  w_.Run(1.5f - 1.35f + 1.2f - 0.05f);
  EXPECT_EQ(fired, 0);
  w_.Run(0.1f);
  EXPECT_EQ(fired, 1);
}

TEST_F(AnimationPlayerTest, EventAtTheStartFiresOnEveryPassIncludingTheFirst) {
  std::vector<double> fired;
  Player().Play("cast");
  Player().AddEvent(0.0f, [&] { fired.push_back(w_.world.Time()); });
  w_.Run(3 * 1.5f - 0.1f);
  ExpectPasses(fired, 3, kFrame, 1.5);
}

TEST_F(AnimationPlayerTest, EveryPlayRequestClearsTheEventsOfAllStates) {
  int castEvents = 0;
  Player().Play("cast");
  Player().AddEvent(0.8f, [&] { ++castEvents; });
  Player().CrossFade("idle", 0.25f);  // the cast state fades out, its event is gone
  Player().CrossFade("cast", 0.25f);  // back to cast: still no event on it
  w_.Run(3.0f);
  EXPECT_EQ(castEvents, 0);
}

TEST_F(AnimationPlayerTest, ALongFrameFiresOncePerPassItCrosses) {
  int fired = 0;
  Player().Play("cast");
  Player().AddEvent(0.8f, [&] { ++fired; });
  Player().SetSpeed(20.0f);  // the world caps nothing here: one frame covers 1/3 s of clip time
  w_.world.Frame(1.0f / 60.0f * 14.0f);  // 14/60 s at 20x = 4.67 s = passes at 1.2, 2.7, 4.2
  EXPECT_EQ(fired, 3);
}

// --- non-looping clips

TEST_F(AnimationPlayerTest, NonLoopingClipClampsAtItsEndAndFiresOnce) {
  struct Case {
    float at;
  };
  for (Case c : {Case{0.9f}, Case{1.0f}}) {
    SCOPED_TRACE(c.at);
    AnimationWorld w;
    w.AddClip("over", 1.0f, false, 30.0f, 0.5f);
    pc::AnimationPlayer& player = w.AddPlayer();
    int fired = 0;
    player.Play("over");
    player.AddEvent(c.at, [&] { ++fired; });
    w.Run(3.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(player.NormalizedTime("over"), 1.0f);
    EXPECT_FALSE(player.IsPlaying("over"));
    // It holds its last pose (back at rest for this clip) with its weight.
    EXPECT_FLOAT_EQ(player.StateWeight("over"), 1.0f);
    EXPECT_NEAR(w.body->GetTransform().LocalPosition().y, 0.0f, 1e-5f);
  }
}

TEST_F(AnimationPlayerTest, RequestingAFinishedClipPlaysItAgain) {
  Player().Play("over");
  w_.Run(1.5f);
  ASSERT_FALSE(Player().IsPlaying("over"));
  Player().CrossFade("over", 0.25f);
  w_.Run(0.25f);
  EXPECT_TRUE(Player().IsPlaying("over"));
  EXPECT_NEAR(Player().NormalizedTime("over"), 0.25f, 0.02f);
}

// --- cross-fades

TEST_F(AnimationPlayerTest, CrossFadeMovesWeightsAtAFixedSpeed) {
  Player().Play("idle");
  Player().CrossFade("cast", 0.5f);
  w_.Run(0.25f);
  EXPECT_NEAR(Player().StateWeight("cast"), 0.5f, 1e-3f);
  EXPECT_NEAR(Player().StateWeight("idle"), 0.5f, 1e-3f);
  w_.Run(0.25f);
  EXPECT_FLOAT_EQ(Player().StateWeight("cast"), 1.0f);
  EXPECT_FLOAT_EQ(Player().StateWeight("idle"), 0.0f);
  EXPECT_FALSE(Player().IsPlaying("idle"));
  EXPECT_TRUE(Player().IsPlaying("cast"));
}

TEST_F(AnimationPlayerTest, FadeBackFromPartWayTakesOnlyTheRemainingShare) {
  // The speed is fixed (a full fade takes the duration), so a state at 0.7 is back at 1
  // after 0.3 of the duration, not after the whole of it.
  Player().Play("idle");
  Player().CrossFade("cast", 1.0f);
  w_.Run(0.3f);
  ASSERT_NEAR(Player().StateWeight("idle"), 0.7f, 1e-3f);
  Player().CrossFade("idle", 1.0f);
  w_.Run(0.3f);
  EXPECT_NEAR(Player().StateWeight("idle"), 1.0f, 1e-3f);
  EXPECT_NEAR(Player().StateWeight("cast"), 0.0f, 1e-3f);
  EXPECT_EQ(Player().CurrentClip(), "idle");
}

TEST_F(AnimationPlayerTest, ThreeStatesFadeOutTogetherAtTheSameSpeed) {
  Player().Play("idle");
  Player().CrossFade("cast", 1.0f);
  w_.Run(0.5f);  // idle 0.5, cast 0.5
  Player().CrossFade("over", 1.0f);
  w_.Run(0.25f);
  EXPECT_NEAR(Player().StateWeight("over"), 0.25f, 1e-3f);
  EXPECT_NEAR(Player().StateWeight("cast"), 0.25f, 1e-3f);
  EXPECT_NEAR(Player().StateWeight("idle"), 0.25f, 1e-3f);
}

TEST_F(AnimationPlayerTest, ZeroFadeCutsAtOnce) {
  Player().CrossFade("idle", 0.25f);
  w_.Run(0.1f);
  Player().CrossFade("cast", 0.0f);
  EXPECT_FLOAT_EQ(Player().StateWeight("cast"), 1.0f);
  EXPECT_FLOAT_EQ(Player().StateWeight("idle"), 0.0f);
  EXPECT_FALSE(Player().IsPlaying("idle"));
}

// --- continuing and speed

TEST_F(AnimationPlayerTest, RequestingThePlayingClipContinuesIt) {
  Player().Play("idle");
  w_.Run(0.5f);
  Player().CrossFade("idle", 0.25f);
  EXPECT_NEAR(Player().NormalizedTime("idle"), 0.25f, 1e-3f);
  w_.Run(0.5f);
  EXPECT_NEAR(Player().NormalizedTime("idle"), 0.5f, 1e-3f);
}

TEST_F(AnimationPlayerTest, AClipThatFadedOutRestartsFromItsBeginning) {
  Player().Play("idle");
  w_.Run(0.5f);
  Player().CrossFade("cast", 0.25f);
  w_.Run(0.5f);  // idle is down to 0 and stopped
  Player().CrossFade("idle", 0.25f);
  w_.Run(0.1f);
  EXPECT_NEAR(Player().NormalizedTime("idle"), 0.05f, 1e-3f);
}

TEST_F(AnimationPlayerTest, FadingOutClipRequestedAgainContinuesWhereItIs) {
  Player().Play("idle");
  w_.Run(0.5f);
  Player().CrossFade("cast", 1.0f);
  w_.Run(0.5f);
  Player().CrossFade("idle", 1.0f);
  EXPECT_NEAR(Player().NormalizedTime("idle"), 0.5f, 1e-3f);
}

TEST_F(AnimationPlayerTest, SpeedScalesThePlayedStateAndItsEvents) {
  struct Case {
    float speed;
    int passes;  // in 3.5 s of the 1.5 s clip, event at 0.8
  };
  for (Case c : {Case{0.6f, 1}, Case{1.0f, 2}, Case{2.0f, 4}}) {
    SCOPED_TRACE(c.speed);
    AnimationWorld w;
    w.AddClip("cast", 1.5f, true);
    pc::AnimationPlayer& player = w.AddPlayer();
    std::vector<double> fired;
    player.CrossFade("cast", 0.25f);
    player.SetSpeed(c.speed);
    player.AddEvent(0.8f, [&] { fired.push_back(w.world.Time()); });
    w.Run(3.5f);
    ExpectPasses(fired, c.passes, 1.2 / c.speed, 1.5 / c.speed);
    EXPECT_FLOAT_EQ(player.StateSpeed("cast"), c.speed);
  }
}

TEST_F(AnimationPlayerTest, SpeedTouchesOnlyThePlayedState) {
  Player().Play("idle");
  Player().CrossFade("cast", 1.0f);
  Player().SetSpeed(0.5f);
  w_.Run(0.5f);
  EXPECT_NEAR(Player().NormalizedTime("idle"), 0.25f, 1e-3f);
  EXPECT_NEAR(Player().NormalizedTime("cast"), 0.25f / 1.5f, 1e-3f);
}

// --- poses

TEST_F(AnimationPlayerTest, PartsTakeTheClipsPoseOnTopOfTheirRestPose) {
  Player().Play("over");  // head nods to 30 degrees, body lifts 0.5 at 0.5 s
  w_.Run(0.5f);
  const pc::Transform& head = w_.head->GetTransform();
  EXPECT_NEAR(glm::degrees(glm::angle(head.LocalRotation())), 30.0f, 0.1f);
  EXPECT_NEAR(head.LocalPosition().y, 0.5f, 1e-5f);  // untouched rest position
  EXPECT_NEAR(w_.body->GetTransform().LocalPosition().y, 0.5f, 1e-3f);
}

TEST_F(AnimationPlayerTest, BlendedPoseFollowsTheWeights) {
  w_.AddClip("lift", 2.0f, true, 0.0f, 1.0f);  // body at 1.0 at its middle
  w_.AddClip("rest", 2.0f, true);              // moves nothing
  Player().Play("rest");
  w_.Run(0.75f);
  Player().CrossFade("lift", 0.5f);
  // Lift starts at its beginning: after 0.25 s its weight is 0.5 and its lift 0.25.
  w_.Run(0.25f);
  EXPECT_NEAR(w_.body->GetTransform().LocalPosition().y, 0.5f * 0.25f, 0.01f);
  // A clip fading in from nothing grows out of the rest pose.
  AnimationWorld fresh;
  fresh.AddClip("lift", 2.0f, true, 0.0f, 1.0f);
  fresh.AddPlayer().CrossFade("lift", 2.0f);
  fresh.Run(1.0f);
  EXPECT_NEAR(fresh.body->GetTransform().LocalPosition().y, 0.5f, 0.01f);
}

TEST_F(AnimationPlayerTest, PartsMissingFromTheModelAreSkipped) {
  w_.System().Clips().AddJson(
      "tool",
      {{"length", 1.0},
       {"loop", true},
       {"tracks",
        {{{"part", "Rod"}, {"property", "rotation"}, {"keys", {{0, {0, 0, 0}}, {1, {90, 0, 0}}}}},
         {{"part", "Head"}, {"property", "scale"}, {"keys", {{0, {1, 1, 1}}, {1, {3, 3, 3}}}}}}}});
  pc::LogCapture log;
  Player().Play("tool");
  w_.Run(0.5f);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_NEAR(w_.head->GetTransform().LocalScale().x, 2.0f, 0.05f);
}

// --- bad clips and odd requests

TEST_F(AnimationPlayerTest, UnknownClipWarnsOncePlaysNothingAndThePlayerCarriesOn) {
  pc::LogCapture log;
  Player().Play("idle");
  w_.Run(0.2f);
  int fired = 0;
  for (int i = 0; i < 3; ++i) {
    Player().CrossFade("nosuchclip", 0.25f);
    Player().AddEvent(0.5f, [&] { ++fired; });
    w_.Run(0.2f);
  }
  EXPECT_EQ(log.Count("Unknown animation clip \"nosuchclip\" (no file "
                      "Resources/Clips/nosuchclip.json); it plays nothing"),
            1);
  EXPECT_EQ(Player().CurrentClip(), "nosuchclip");
  EXPECT_EQ(fired, 0);
  EXPECT_FLOAT_EQ(Player().StateWeight("idle"), 0.0f);  // faded out as for any request
  Player().CrossFade("cast", 0.25f);
  w_.Run(0.3f);
  EXPECT_TRUE(Player().IsPlaying("cast"));
}

TEST_F(AnimationPlayerTest, DefaultClipPlaysWhenThePlayerIsEnabled) {
  AnimationWorld w;
  w.AddClip("idle", 2.0f, true);
  auto& player = w.model->AddComponent<pc::AnimationPlayer>();
  EXPECT_EQ(player.CurrentClip(), "");
  w.model->SetActive(false);
  player.defaultClip = "idle";
  w.model->SetActive(true);
  EXPECT_EQ(player.CurrentClip(), "idle");
  EXPECT_FLOAT_EQ(player.StateWeight("idle"), 1.0f);
}

TEST_F(AnimationPlayerTest, InactivePlayerDoesNotAdvance) {
  Player().Play("idle");
  w_.Run(0.5f);
  w_.model->SetActive(false);
  w_.Run(1.0f);
  w_.model->SetActive(true);
  EXPECT_NEAR(Player().NormalizedTime("idle"), 0.25f, 1e-3f);
}

// --- event handlers that change the world

TEST_F(AnimationPlayerTest, HandlerThatDestroysThePlayersObjectIsSafe) {
  int fired = 0;
  Player().Play("cast");
  Player().AddEvent(0.5f, [&] {
    ++fired;
    w_.world.Destroy(*w_.model);
  });
  Player().AddEvent(0.5f, [&] { ++fired; });  // same moment: its object is already going
  w_.Run(2.0f);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(w_.world.Find("Model"), nullptr);
  EXPECT_EQ(w_.System().PlayerCount(), 0);
  w_.Run(0.5f);
}

TEST_F(AnimationPlayerTest, HandlerThatPlaysAnotherClipVoidsTheRestAndCanAddEvents) {
  std::vector<std::string> calls;
  Player().Play("cast");
  Player().AddEvent(0.5f, [&] {
    calls.push_back("cast");
    Player().CrossFade("over", 0.1f);
    Player().AddEvent(0.5f, [&] { calls.push_back("over"); });
  });
  Player().AddEvent(0.5f, [&] { calls.push_back("voided"); });
  w_.Run(0.75f + 0.6f);
  EXPECT_EQ(calls, (std::vector<std::string>{"cast", "over"}));
}

TEST_F(AnimationPlayerTest, HandlerThatAddsAnEventDoesNotFireItInTheSameAdvance) {
  int inner = 0;
  Player().Play("cast");
  Player().AddEvent(0.5f, [&] { Player().AddEvent(0.5f, [&] { ++inner; }); });
  w_.Run(0.75f + kFrame);
  EXPECT_EQ(inner, 0);
  w_.Run(1.5f);
  EXPECT_EQ(inner, 1);  // the second pass fires both: the first adds another
}

TEST_F(AnimationPlayerTest, PlayRequestInAHandlerVoidsOnlyThatPlayersEvents) {
  pc::SceneObject& other = w_.world.CreateObject("Model2");
  w_.world.CreateObject("Head", &other);
  auto& second = other.AddComponent<pc::AnimationPlayer>();
  int first = 0;
  int secondFired = 0;
  Player().Play("cast");
  Player().AddEvent(0.8f, [&] {
    ++first;
    Player().CrossFade("idle", 0.25f);
  });
  Player().AddEvent(0.8f, [&] { ++first; });  // voided by the request above
  second.Play("cast");
  second.AddEvent(0.8f, [&] { ++secondFired; });  // due in the same frame
  w_.Run(1.3f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(secondFired, 1);
}

}  // namespace
