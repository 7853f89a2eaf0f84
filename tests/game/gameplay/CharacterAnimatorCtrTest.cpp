// The animation controller on the real player: clip requests by joystick, the fishing loop in
// the first island's pond, tools on leaving or emptying a pond, and the ladder hand-over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/ParameterAnimator.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Joystick.h"
#include "game/gameplay/CharacterAnimatorCtr.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameFixture.h"
#include "support/MsgSpy.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::CharacterAnimatorCtr;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::FishPondArea;

// Drives the animation controller in the real game scene and judges it from outside, by the clip
// each model plays, the tool and state flags, and how many play requests were made. Boot must come
// first in a test, since it fills the pointers the helpers use. Input then arrives either through
// the joystick, which takes effect on the next Frame, or by invoking the character's area and
// ladder events, which are checked straight after the call. The objects belong to the session's
// world, so tests that loop over cases end one with QuitGame and Boot again for the next.
class CharacterAnimatorCtrTest : public pctest::GameFixture {
 protected:
  void Boot() {
    AsReturningPlayer();  // no opening camera flight holding the character
    StartGame();
    character_ = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
    animator_ = character_->GetComponent<CharacterAnimatorCtr>();
    joystick_ = pc::Joystick::Find(World());
    male_ = World().FindByPath("Player/ModelRoot/Male")->GetComponent<pc::AnimationPlayer>();
    female_ = World().FindByPath("Player/ModelRoot/Woman")->GetComponent<pc::AnimationPlayer>();
    rod_ = character_->fishingrod->GetComponent<pc::ParameterAnimator>();
    net_ = World().FindByPath("Player/InsectNet/BugnetGO");
    spy_ = &World().CreateObject("Spy").AddComponent<pctest::MsgSpy>();
    // The spy starts listening after the game has started, so it records catches from here on.
    spy_->Listen(MsgRegisterName::OnFishing);
    ASSERT_TRUE(animator_ && joystick_ && male_ && female_ && rod_ && net_);
  }
  void Frame() { session_->Frame(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Play requests made to each model so far.
  uint64_t MaleRequests() const { return male_->EventGeneration(); }
  uint64_t FemaleRequests() const { return female_->EventGeneration(); }
  bool Moving() const { return joystick_->Direction() != pc::Vec2(0.0f); }
  pc::SceneObject& Pond() const { return *World().FindByPath("Levels/Level0/Areas/FishPond1"); }
  pc::World& World() const { return session_->GetWorld(); }

  CharacterCtr* character_ = nullptr;
  CharacterAnimatorCtr* animator_ = nullptr;
  pc::Joystick* joystick_ = nullptr;
  pc::AnimationPlayer* male_ = nullptr;
  pc::AnimationPlayer* female_ = nullptr;
  pc::ParameterAnimator* rod_ = nullptr;
  pc::SceneObject* net_ = nullptr;
  pctest::MsgSpy* spy_ = nullptr;
};

TEST_F(CharacterAnimatorCtrTest, JoystickRequestsRunOnceAndIdleOnceOnRelease) {
  Boot();
  EXPECT_EQ(male_->CurrentClip(), "idle");
  EXPECT_EQ(female_->CurrentClip(), "idle");
  // Starting the game makes requests of its own, so the test counts differences from these two
  // values instead of totals.
  const uint64_t male = MaleRequests();
  const uint64_t female = FemaleRequests();
  Frames(5);
  EXPECT_EQ(MaleRequests(), male);  // standing still outside any area asks for nothing
  EXPECT_EQ(FemaleRequests(), female);

  // Set by hand, without a pond, so that the run request has a flag to clear; otherwise the check
  // for false below would prove nothing.
  rod_->SetBool("isFishing", true);
  joystick_->SetScriptDirection({0.0f, 1.0f});
  Frame();
  EXPECT_EQ(male_->CurrentClip(), "run");
  // The two models run at different rates: the male clip is slowed to 0.6 while the female one
  // plays at normal speed.
  EXPECT_FLOAT_EQ(male_->StateSpeed("run"), 0.6f);
  EXPECT_EQ(female_->CurrentClip(), "womanRun");
  EXPECT_FLOAT_EQ(female_->StateSpeed("womanRun"), 1.0f);
  EXPECT_FALSE(rod_->GetBool("isFishing"));
  EXPECT_EQ(MaleRequests(), male + 1);
  EXPECT_EQ(FemaleRequests(), female + 1);
  Frames(10);
  // Running is requested when movement begins, not on every moving frame, so ten more frames leave
  // the count at one.
  EXPECT_EQ(MaleRequests(), male + 1);
  EXPECT_EQ(FemaleRequests(), female + 1);

  joystick_->SetScriptDirection({0.0f, 0.0f});
  Frame();
  EXPECT_EQ(male_->CurrentClip(), "idle");
  EXPECT_EQ(female_->CurrentClip(), "idle");
  Frames(5);
  // Two requests in all, one run and one idle; the five still frames after the release add none.
  EXPECT_EQ(MaleRequests(), male + 2);
  EXPECT_EQ(FemaleRequests(), female + 2);
}

TEST_F(CharacterAnimatorCtrTest, StandingInThePondFishesEveryFrameAndSendsOneCatchPerPass) {
  Boot();
  joystick_->SetScriptDirection({0.0f, 1.0f});
  // Game time bounds the walk, so a character that misses the pond fails the assertion below
  // instead of looping forever.
  const double limit = World().Time() + 3.0;
  while (!animator_->IsFishing() && World().Time() < limit) Frame();
  ASSERT_TRUE(animator_->IsFishing());
  Frames(20);  // well inside
  joystick_->SetScriptDirection({0.0f, 0.0f});
  Frame();  // the stopping frame asks for fishing, then idle last
  EXPECT_EQ(male_->CurrentClip(), "idle");
  EXPECT_TRUE(animator_->IsFishing());
  spy_->deliveries.clear();

  // Every still frame asks for the fishing clip again; it continues rather than restarts.
  std::vector<double> catches;
  // Each still frame in the pond adds exactly one request per frame, unlike standing outside an
  // area, where there are none. A catch may already fall within these ten frames, so its time is
  // kept for the spacing check.
  for (int i = 0; i < 10; ++i) {
    const uint64_t before = MaleRequests();
    const size_t sent = spy_->deliveries.size();
    Frame();
    EXPECT_EQ(MaleRequests(), before + 1) << "frame " << i;
    if (spy_->deliveries.size() > sent) catches.push_back(World().Time());
  }
  // The stopping frame left idle playing; the first still frame after it brought the fishing clip
  // back.
  EXPECT_EQ(male_->CurrentClip(), "fishing");
  EXPECT_EQ(female_->CurrentClip(), "fishing");
  EXPECT_TRUE(rod_->GetBool("isFishing"));
  EXPECT_TRUE(character_->fishingrod->ActiveSelf());

  // "ModelRoot" faces the pond.
  pc::Transform* root = character_->GetTransform().Find("ModelRoot");
  ASSERT_NE(root, nullptr);
  // Both vectors have length one, so the dot product is the cosine of the angle between them;
  // 0.999 allows about 2.5 degrees.
  const pc::Vec3 toPond = glm::normalize(Pond().GetTransform().Position() - root->Position());
  EXPECT_GT(glm::dot(root->Forward(), toPond), 0.999f);

  // 1.5 s passes of the clip: one "OnFishing" each, at 0.8 of the pass.
  const double from = World().Time();
  // Three passes of 1.5 s take 4.5 s, so 4.6 s is long enough to see at least three catches
  // wherever in a pass the loop begins.
  while (World().Time() < from + 4.6) {
    const size_t sent = spy_->deliveries.size();
    Frame();
    if (spy_->deliveries.size() > sent) {
      catches.push_back(World().Time());
      // The event is noticed at the end of a frame, so the clip may have run past 0.8 by up to one
      // frame, which is kFrame / 1.5 of a pass.
      EXPECT_NEAR(male_->NormalizedTime("fishing"), 0.8f, kFrame / 1.5f + 1e-4f);
      EXPECT_EQ(spy_->deliveries.size(), sent + 1);  // a repeated request adds no second event
    }
  }
  ASSERT_GE(catches.size(), 3u);
  for (size_t i = 1; i < catches.size(); ++i) {
    // An even gap of one pass shows that the requests made on every frame do not rewind the clip;
    // a rewind each frame would keep it from reaching 0.8.
    EXPECT_NEAR(catches[i] - catches[i - 1], 1.5, kFrame + 1e-6) << "pass " << i;
  }
}

TEST_F(CharacterAnimatorCtrTest, LeavingOrEmptyingThePondHidesTheToolsAndClearsTheWork) {
  struct Case {
    const char* name;
    bool emptied;
    const char* maleClip;
    const char* femaleClip;
  };
  for (const Case& c :
       {Case{"left", false, "run", "womanRun"}, Case{"emptied", true, "idle", "idle"}}) {
    SCOPED_TRACE(c.name);
    Boot();
    character_->OnFishPond.Invoke(&Pond());
    // Shown by hand, because fishing shows only the rod; both tools must be out for the checks
    // below to prove that both are hidden.
    net_->SetActive(true);
    Frame();
    ASSERT_TRUE(animator_->IsFishing());
    ASSERT_TRUE(character_->fishingrod->ActiveSelf());
    ASSERT_EQ(male_->CurrentClip(), "fishing");

    // Taken after the frame above, because each still frame in the pond makes a request too; the
    // single request counted next comes from the event call itself.
    const uint64_t before = MaleRequests();
    if (c.emptied) {
      character_->OnResourcesFished.Invoke();
    } else {
      character_->OnExitArea.Invoke();
    }
    EXPECT_EQ(MaleRequests(), before + 1);
    // Leaving asks for the run clips even though the stick is never pushed in this test, while an
    // emptied pond asks for idle.
    EXPECT_EQ(male_->CurrentClip(), c.maleClip);
    EXPECT_EQ(female_->CurrentClip(), c.femaleClip);
    EXPECT_FALSE(character_->fishingrod->ActiveSelf());
    EXPECT_FALSE(net_->ActiveSelf());
    EXPECT_FALSE(animator_->IsFishing());
    EXPECT_FALSE(animator_->IsInsecring());
    Frames(3);
    // In the "left" case the run clip is still playing after three frames at rest: the stick was
    // not released in them, so no idle request replaces it.
    EXPECT_EQ(male_->CurrentClip(), c.maleClip);  // nothing asks for fishing again
    QuitGame();
  }
}

TEST_F(CharacterAnimatorCtrTest, GrasslandSwapsTheRodForTheNetOnTheMaleModel) {
  Boot();
  ASSERT_TRUE(character_->isWoman);  // male shown
  character_->OnFishPond.Invoke(&Pond());
  EXPECT_TRUE(character_->fishingrod->ActiveSelf());
  // The pond object stands in as the argument here too, since only the tools and the flag are
  // checked. No frame is run in this test, so the swap has to happen inside the call.
  character_->OnGlassLand.Invoke(&Pond());
  EXPECT_FALSE(character_->fishingrod->ActiveSelf());
  EXPECT_TRUE(net_->ActiveSelf());
  EXPECT_TRUE(animator_->IsInsecring());
  character_->OnFishPond.Invoke(&Pond());
  EXPECT_FALSE(net_->ActiveSelf());
}

TEST_F(CharacterAnimatorCtrTest, LadderTakesMovementAwayAndTheTopGivesItBack) {
  struct Case {
    const char* name;
    pc::Vec2 stick;
    const char* maleClip;
    const char* femaleClip;
  };
  for (const Case& c : {Case{"released", {0.0f, 0.0f}, "idle", "idle"},
                        Case{"pushed", {0.0f, 1.0f}, "run", "womanRun"}}) {
    SCOPED_TRACE(c.name);
    Boot();
    pc::RigidBody& body = *character_->GetComponent<pc::RigidBody>();
    character_->OnLadder.Invoke();
    EXPECT_EQ(male_->CurrentClip(), "climb");
    EXPECT_EQ(female_->CurrentClip(), "climb");
    EXPECT_FALSE(character_->Mover()->Enabled());
    EXPECT_FALSE(character_->WalkerController()->Enabled());
    // A kinematic body is not moved by gravity or forces, so the physics cannot pull the character
    // off the ladder while both movement components are off.
    EXPECT_TRUE(body.isKinematic);
    EXPECT_TRUE(animator_->IsClimb());
    const uint64_t before = MaleRequests();
    Frames(3);
    EXPECT_EQ(MaleRequests(), before + 3);  // climb asked for on every still frame

    character_->OnLadderExitEnter.Invoke();
    EXPECT_EQ(male_->CurrentClip(), "climb2");
    EXPECT_EQ(female_->CurrentClip(), "climb2");
    EXPECT_FALSE(animator_->IsClimb());
    const uint64_t atTop = MaleRequests();
    Frames(2);
    // With the climb flag cleared nothing repeats a request, so the "climb2" clip is left to play
    // on.
    EXPECT_EQ(MaleRequests(), atTop);

    // The stick is set before the event and no frame runs in between, so the event itself must
    // read the stick to choose between idle and run.
    joystick_->SetScriptDirection(c.stick);
    character_->OnLadderExitExit.Invoke();
    EXPECT_EQ(male_->CurrentClip(), c.maleClip);
    EXPECT_EQ(female_->CurrentClip(), c.femaleClip);
    EXPECT_TRUE(character_->Mover()->Enabled());
    EXPECT_TRUE(character_->WalkerController()->Enabled());
    EXPECT_FALSE(body.isKinematic);
    QuitGame();
  }
}

TEST_F(CharacterAnimatorCtrTest, DisabledControllerNoLongerHearsTheCharacter) {
  Boot();
  // Disabling drops the subscriptions at once, without a frame. The events below are then invoked
  // on lists the controller has left, and the last two checks show that no other subscriber
  // remains on them.
  animator_->SetEnabled(false);
  character_->OnFishPond.Invoke(&Pond());
  character_->OnLadder.Invoke();
  EXPECT_FALSE(animator_->IsFishing());
  EXPECT_FALSE(animator_->IsClimb());
  EXPECT_FALSE(character_->OnFishPond.HasSubscriber());
  EXPECT_FALSE(character_->OnResourcesFished.HasSubscriber());
}

}  // namespace
