// The character controller in the real game scene: purse, carry mode, model switch, keys,
// ladder gravity, the camera showcase and the reset for the next island; and its quit pass
// on a small character built in code.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameFixture.h"
#include "support/GameWorld.h"
#include "support/MsgSpy.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::UI::CharacterDataPanel;

// Boot must come first in every test, since the other helpers use character_ or the running
// session without a check. Save keys have to be written before it.
class CharacterCtrTest : public pctest::GameFixture {
 protected:
  // Boots with a spy that already listens when the game scene starts.
  void Boot() {
    AsReturningPlayer();  // the opening camera flight would hold the cameras these tests watch
    // With false the session is set up but not yet booted. That leaves a gap between Boot and the
    // first frame in which the spy can be added, so the total announced at start is heard.
    StartGame(false);
    ASSERT_TRUE(session_->Boot());
    spy_ = &World().CreateObject("Spy").AddComponent<pctest::MsgSpy>();
    spy_->Listen(MsgRegisterName::ShowCoin);
    Frame();
    Frame();
    pc::SceneObject* player = World().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    character_ = player->GetComponent<CharacterCtr>();
    ASSERT_NE(character_, nullptr);
  }
  void Frame() { session_->Frame(kFrame); }
  // The small slack keeps rounding in the summed frame times from adding one frame too many.
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) Frame();
  }
  // All keys go down before one frame and come up before the next, so a pair such as S and D is
  // seen as pressed in the same frame.
  void PressKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      pc::InputState::Of(World()).Push(pc::InputEvent::KeyDown(key));
    Frame();
    for (const std::string& key : keys)
      pc::InputState::Of(World()).Push(pc::InputEvent::KeyUp(key));
    Frame();
  }
  bool MaleShown() const { return character_->man->ActiveSelf(); }
  // How many of the female model's renderers draw, out of how many.
  std::pair<int, int> FemaleRenderersOn() const {
    int on = 0;
    int all = 0;
    for (pc::MeshRenderer* r : character_->woman->GetComponentsInChildren<pc::MeshRenderer>()) {
      ++all;
      on += r->Enabled() ? 1 : 0;
    }
    return {on, all};
  }
  // The two models are hidden in different ways: the male object is deactivated, while the female
  // one stays active and only stops drawing.
  void ExpectModel(bool male) const {
    EXPECT_EQ(MaleShown(), male);
    const auto [on, all] = FemaleRenderersOn();
    // Without any renderers, 0 of 0 would pass for hidden and for shown alike.
    ASSERT_GT(all, 0);
    EXPECT_EQ(on, male ? 0 : all);
    EXPECT_TRUE(character_->woman->ActiveSelf());  // its animation keeps running
  }
  pc::Walker& Walker() const { return *character_->WalkerController(); }
  pc::RigidBody& Body() const { return *character_->GetComponent<pc::RigidBody>(); }

  CharacterCtr* character_ = nullptr;
  pctest::MsgSpy* spy_ = nullptr;
};

// An empty optional means that the key is not written at all, which tests the default and not a
// stored zero or false.
struct StartCase {
  const char* name;
  std::optional<int> coin;
  std::optional<bool> hasNet;
  int expectedCoin;
  bool expectedNet;
};

class CharacterStartTest : public CharacterCtrTest,
                           public testing::WithParamInterface<StartCase> {};

TEST_P(CharacterStartTest, PurseAndNetComeFromTheSaveAndTheTotalIsAnnounced) {
  const StartCase& c = GetParam();
  // Both keys must be in the save before Boot, as the character reads them once when it starts.
  if (c.coin) OpenSave()->SetInt("Coin", *c.coin);
  if (c.hasNet) OpenSave()->SetBool("IsHasInsectNet", *c.hasNet);
  Boot();
  ASSERT_TRUE(character_->characterData);
  EXPECT_EQ(character_->characterData->Coin(), c.expectedCoin);
  EXPECT_EQ(character_->isHasInsectNet, c.expectedNet);
  // Exactly one announcement is expected, even for an empty purse, so the display does not depend
  // on a later change of coins.
  EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), (std::vector<int>{c.expectedCoin}));

  // Every run starts in backpack mode: the backpack shows, the creel is shrunk away.
  EXPECT_EQ(character_->carryType, CarryType::NonCreel);
  EXPECT_EQ(character_->backPack->GetTransform().LocalScale(), pc::Vec3(1.0f));
  EXPECT_EQ(character_->fishPocket->GetTransform().LocalScale(), pc::Vec3(0.0f));
}

INSTANTIATE_TEST_SUITE_P(Saves, CharacterStartTest,
                         testing::Values(StartCase{"Empty", {}, {}, 0, false},
                                         StartCase{"Saved", 120, true, 120, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(CharacterCtrTest, KeyATogglesCarryModeAndLeavesTheNetAlone) {
  Boot();
  // Taken before the first switch, to compare with after both of them.
  const pc::Vec3 netScale = character_->insectNet->GetTransform().LocalScale();
  PressKeys({"A"});
  EXPECT_EQ(character_->carryType, CarryType::Creel);
  EXPECT_EQ(character_->fishPocket->GetTransform().LocalScale(), pc::Vec3(1.0f));
  EXPECT_EQ(character_->backPack->GetTransform().LocalScale(), pc::Vec3(0.0f));
  PressKeys({"A"});
  EXPECT_EQ(character_->carryType, CarryType::NonCreel);
  EXPECT_EQ(character_->fishPocket->GetTransform().LocalScale(), pc::Vec3(0.0f));
  EXPECT_EQ(character_->backPack->GetTransform().LocalScale(), pc::Vec3(1.0f));
  EXPECT_EQ(character_->insectNet->GetTransform().LocalScale(), netScale);

  // Holding the key does not toggle again.
  pc::InputState::Of(World()).Push(pc::InputEvent::KeyDown("A"));
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(character_->carryType, CarryType::Creel);
}

// The counters show what the carry mode holds: after A, what the other carrier holds cannot be
// sold or paid in this mode, so the counters must not keep showing it (a player sent by them
// to a shop would stand there while nothing is taken). Both ways, by key and by the button.
TEST_F(CharacterCtrTest, SwitchingTheCarryModeShowsWhatTheNewModeCarries) {
  {
    auto save = OpenSave();
    // The four amounts all differ, so a counter fed by the wrong carrier or the wrong kind cannot
    // pass by chance.
    save->SetInt("BackPackFishAmount", 24);
    save->SetInt("BackPackInsectAmount", 6);
    save->SetInt("FishAmount", 3);
    save->SetInt("InsectAmount", 2);
    save->SetInt("InsectNetLevel", 1);
    save->SetBool("IsHasInsectNet", true);
  }
  Boot();
  auto* panel = dynamic_cast<CharacterDataPanel*>(
      Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
  ASSERT_NE(panel, nullptr);
  // Reads the labels afresh at each call, so one lambda serves before and after every switch.
  const auto counters = [&] {
    return std::make_pair(panel->txtFishCount->Text(), panel->txtInsectCount->Text());
  };
  ASSERT_EQ(character_->carryType, CarryType::NonCreel);
  EXPECT_EQ(counters(), std::make_pair(std::string("24"), std::string("6")));
  struct Step {
    const char* how;
    CarryType mode;
    const char* fish;
    const char* insects;
  };
  // The steps depend on their order: each starts in the mode the one before left. Two presses of A
  // return to the jars, and from there the button makes the same round trip.
  const Step steps[] = {{"key A", CarryType::Creel, "3", "2"},
                        {"key A", CarryType::NonCreel, "24", "6"},
                        {"button", CarryType::Creel, "3", "2"},
                        {"button", CarryType::NonCreel, "24", "6"}};
  for (const Step& step : steps) {
    if (std::string(step.how) == "key A") {
      PressKeys({"A"});
    } else {
      panel->OnClickCarry();
      // PressKeys runs its own frames; the click needs one here so that both ways are compared at
      // the same point.
      Frame();
    }
    ASSERT_EQ(character_->carryType, step.mode) << step.how;
    EXPECT_EQ(counters(), std::make_pair(std::string(step.fish), std::string(step.insects)))
        << step.how << " into " << (step.mode == CarryType::Creel ? "the pocket" : "jars");
  }
}

// ChangeCharacter shows the model the flag names and then flips the flag. From true it shows the
// woman and leaves false; from false it shows the man and leaves true.
TEST_F(CharacterCtrTest, SceneStartsWithTheMaleModelAndChangeCharacterSwitchesBackAndForth) {
  Boot();
  ExpectModel(true);
  EXPECT_TRUE(character_->isWoman);  // names the model the next switch shows
  character_->ChangeCharacter();
  ExpectModel(false);
  EXPECT_FALSE(character_->isWoman);
  character_->ChangeCharacter();
  ExpectModel(true);
  EXPECT_TRUE(character_->isWoman);
}

TEST_F(CharacterCtrTest, KeysSAndDShowAModelWithoutTouchingTheFlag) {
  struct Case {
    std::vector<std::string> keys;
    bool male;
  };
  const Case cases[] = {
      {{"S"}, false},
      {{"S", "D"}, true},  // D is handled last in the frame
      {{"D", "S"}, true},  // whatever order the keys arrived in
      {{"D"}, true},
  };
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.front() + (c.keys.size() > 1 ? "+" + c.keys.back() : ""));
    // Read before the preparing S as well, so neither that press nor the tested keys may change
    // it.
    const bool flag = character_->isWoman;
    if (c.male) PressKeys({"S"});  // female first, so showing the male is a change
    PressKeys(c.keys);
    ExpectModel(c.male);
    EXPECT_EQ(character_->isWoman, flag);
  }
}

TEST_F(CharacterCtrTest, MinusCoinAmountTakesWithoutClampAndAnnouncesTheTotal) {
  struct Case {
    int coin;
    int minus;
    int expected;
  };
  Boot();
  // The second case takes more than the purse holds: 100 - 200 leaves -100. The message carries
  // the new total and not the amount taken.
  for (const Case& c : {Case{250, 200, 50}, Case{100, 200, -100}}) {
    SCOPED_TRACE(c.coin);
    character_->characterData->SetCoin(c.coin);
    // Drops the announcement from the start and from the case before, so exactly one may remain
    // after the send.
    spy_->deliveries.clear();
    Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::MinusCoinAmount,
                                     Msg::MsgArgs::Of(c.minus));
    EXPECT_EQ(character_->characterData->Coin(), c.expected);
    EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), (std::vector<int>{c.expected}));
  }
}

TEST_F(CharacterCtrTest, LeavingALadderRestoresWalkingGravityWhateverWasSetBefore) {
  Boot();
  // These values differ from the 30 and 5 expected at the end. A version that stored the gravity
  // on entry and put it back on leaving would therefore fail.
  Walker().gravity = 12.0f;
  Walker().slideGravity = 2.0f;
  Walker().currentControllerState = pc::ControllerState::Falling;

  pc::SceneObject& ladder = World().CreateObject("Ladder");
  ladder.SetTag("Ladder");
  auto& box = ladder.AddComponent<pc::BoxCollider>();
  box.SetIsTrigger(true);
  // A cube of 20 centred on the character holds it completely, so the contact begins without any
  // walking.
  box.SetSize(pc::Vec3(20.0f));
  ladder.GetTransform().SetPosition(character_->GetTransform().Position());
  // The move takes effect in the physics steps of the following frames, and only then does the
  // contact begin.
  Frame();
  Frame();
  // On the ladder both pulls are zero, so the character does not slide down while it climbs.
  EXPECT_EQ(Walker().gravity, 0.0f);
  EXPECT_EQ(Walker().slideGravity, 0.0f);
  EXPECT_EQ(Walker().currentControllerState, pc::ControllerState::Climb);

  // Something else changes them during the climb; leaving puts the walking values back.
  Walker().gravity = 7.0f;
  Walker().slideGravity = 1.0f;
  // The walker is held still so that its own state logic does not settle the state again
  // in the steps after the contact has ended.
  Walker().SetEnabled(false);
  // Moving the trigger away ends the contact while the character stays where it is.
  ladder.GetTransform().SetPosition({500.0f, 500.0f, 500.0f});
  Frame();
  Frame();
  // Neither the 12 and 2 from before the climb nor the 7 and 1 set during it come back: leaving
  // writes the fixed walking values.
  EXPECT_EQ(Walker().gravity, 30.0f);
  EXPECT_EQ(Walker().slideGravity, 5.0f);
  EXPECT_EQ(Walker().currentControllerState, pc::ControllerState::Grounded);
}

TEST_F(CharacterCtrTest,
       CameraShowcaseRunsTheCallbackAfterMovementReturnsAndBeforeTheCamerasSwitchBack) {
  Boot();
  pc::SceneObject& spot = World().CreateObject("Spot");
  // Starts inactive because the showcase itself must switch the place on.
  spot.SetActive(false);
  // The camera flies to the child with this name, not to the place itself.
  pc::SceneObject& showPoint = World().CreateObject("MoveCameraPos", &spot);
  showPoint.GetTransform().SetPosition({6.0f, 9.0f, 4.0f});

  // A snapshot of the controls at the moment of the callback. Its values lie between the states
  // before and after, so they cannot be read once the frame is over.
  struct Seen {
    double at = -1.0;
    bool moverOn = false;
    bool walkerOn = false;
    bool showcaseOn = false;
    bool mainOn = false;
    bool kinematic = false;
  };
  // Stays empty until the callback runs, which also serves as the check that it has not come too
  // early.
  std::optional<Seen> seen;
  const double start = World().Time();
  character_->MovecharacterCamera(&spot.GetTransform(), [&] {
    seen = Seen{World().Time(),
                character_->Mover()->Enabled(),
                character_->WalkerController()->Enabled(),
                character_->characterCamera2->Object().ActiveSelf(),
                character_->characterCamera->Object().ActiveSelf(),
                Body().isKinematic};
  });
  // The takeover is immediate: before any frame runs, the cameras are swapped, movement is off and
  // the body is kinematic.
  EXPECT_TRUE(spot.ActiveSelf());
  EXPECT_TRUE(character_->characterCamera2->Object().ActiveSelf());
  EXPECT_FALSE(character_->characterCamera->Object().ActiveSelf());
  EXPECT_FALSE(character_->Mover()->Enabled());
  EXPECT_FALSE(character_->WalkerController()->Enabled());
  EXPECT_TRUE(Body().isKinematic);

  // The flight out takes about one second, so the camera has reached the point by now.
  RunFor(1.05);
  EXPECT_NEAR(glm::distance(character_->characterCamera2->Position(), pc::Vec3(6, 9, 4)), 0.0f,
              1e-3f);
  // Waits until 2.9 s after the start and not for a further fixed time, so the frames already run
  // do not shift the check.
  RunFor(2.9 - (World().Time() - start));
  EXPECT_FALSE(seen.has_value());
  RunFor(0.15);
  ASSERT_TRUE(seen.has_value());
  // The callback is due at 3.0 s. The flight and the waits can each end only on a frame, hence the
  // margin of two frames.
  EXPECT_NEAR(seen->at - start, 3.0, 2.0 * kFrame + 1e-3);
  // The order the callback relies on: movement is already back, but the showcase camera is still
  // the active one and the body is still kinematic.
  EXPECT_TRUE(seen->moverOn);
  EXPECT_TRUE(seen->walkerOn);
  EXPECT_TRUE(seen->showcaseOn);
  EXPECT_FALSE(seen->mainOn);
  EXPECT_TRUE(seen->kinematic);
  // By the end of the same stretch the rest has followed: the main camera is back and the body
  // moves under physics again.
  EXPECT_FALSE(character_->characterCamera2->Object().ActiveSelf());
  EXPECT_TRUE(character_->characterCamera->Object().ActiveSelf());
  EXPECT_FALSE(Body().isKinematic);
  // The second camera has also flown home, close to camreaPos, so the next showcase starts from
  // the usual view.
  EXPECT_NEAR(
      glm::distance(character_->characterCamera2->Position(), character_->camreaPos->Position()),
      0.0f, 0.5f);
}

// A showcase asked for while one runs waits until control is back, then runs in its turn;
// one whose place has gone meanwhile is dropped.
TEST_F(CharacterCtrTest, CameraShowcasesWaitTheirTurn) {
  Boot();
  // Makes a place with the named child that the camera looks for, at the given position.
  auto spot = [&](const char* name, pc::Vec3 over) -> pc::SceneObject& {
    pc::SceneObject& place = World().CreateObject(name);
    World().CreateObject("MoveCameraPos", &place).GetTransform().SetPosition(over);
    return place;
  };
  pc::SceneObject& first = spot("First", {6, 9, 4});
  pc::SceneObject& gone = spot("Gone", {0, 9, 30});
  pc::SceneObject& second = spot("Second", {-8, 9, 2});
  pc::Transform& camera = *character_->characterCamera2;
  std::vector<std::pair<std::string, double>> done;
  const double start = World().Time();
  auto note = [&](std::string name) {
    // The name is copied into the callback, as the parameter is gone by the time it runs. The list
    // and the start time outlive it and are held by reference.
    return [&done, &start, this, name] { done.emplace_back(name, World().Time() - start); };
  };
  character_->MovecharacterCamera(&first.GetTransform(), note("first"));
  RunFor(0.5);
  character_->MovecharacterCamera(&gone.GetTransform(), note("gone"));
  character_->MovecharacterCamera(&second.GetTransform(), note("second"));
  // The running showcase is not counted, only the two behind it.
  EXPECT_EQ(character_->CameraShowsWaiting(), 2);
  // Destroyed while it waits, so the queue must notice this when its turn comes and pass over it
  // without calling its callback.
  World().Destroy(gone);

  RunFor(1.0);
  // About 1.5 s after the start the camera is still at the first place, so the later requests did
  // not divert it.
  EXPECT_NEAR(glm::distance(camera.Position(), pc::Vec3(6, 9, 4)), 0.0f, 1e-3f);
  RunFor(2.9 - (World().Time() - start));
  EXPECT_TRUE(done.empty());
  RunFor(0.2);
  ASSERT_EQ(done.size(), 1u);
  // None waits any more: the missing place was dropped and the second showcase has already begun,
  // all within about 0.2 s of the first one's end.
  EXPECT_EQ(character_->CameraShowsWaiting(), 0);
  // Control came back, and the next showcase took it again at once.
  EXPECT_TRUE(character_->IsShowingCamera());
  EXPECT_FALSE(character_->Mover()->Enabled());
  EXPECT_TRUE(camera.Object().ActiveSelf());
  // The second began at about 3.0 s and needs one second for the flight, so it has arrived at 4.1
  // s.
  RunFor(4.1 - (World().Time() - start));
  EXPECT_NEAR(glm::distance(camera.Position(), pc::Vec3(-8, 9, 2)), 0.0f, 1e-3f);
  RunFor(6.2 - (World().Time() - start));
  // Two entries for three requests: the callback of the destroyed place never ran.
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].first, "first");
  EXPECT_EQ(done[1].first, "second");
  // Each showcase lasts 3 s and may end a little late on a frame. The second starts from that late
  // end, so its margin is twice as wide.
  EXPECT_NEAR(done[0].second, 3.0, 3 * kFrame);
  EXPECT_NEAR(done[1].second, 6.0, 6 * kFrame);
  EXPECT_FALSE(character_->IsShowingCamera());
  EXPECT_TRUE(character_->Mover()->Enabled());
  EXPECT_FALSE(Body().isKinematic);
  EXPECT_TRUE(character_->characterCamera->Object().ActiveSelf());
}

// The handler does its work inside the send: position, movement, collider, body, level index and
// title are all checked before the next frame. Only the exchange of the island objects needs that
// frame.
TEST_F(CharacterCtrTest, GoNextIslandUnfreezesTheCharacterAtItsStartAndBuildsTheNextIsland) {
  Boot();
  auto* panel = dynamic_cast<CharacterDataPanel*>(
      Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->levelName->Text(), "ISLAND 1");

  // Frozen as the travel panels leave it, somewhere else on the island.
  const pc::Vec3 orgPos = character_->orgPos;
  // Five units off on the ground, since 4 and 3 are the sides of a right triangle, so the return
  // to the start cannot be mistaken for never having moved.
  character_->GetTransform().SetPosition(orgPos + pc::Vec3(4.0f, 0.0f, 3.0f));
  // Walker, mover, collider and body are each stopped separately, and each must be set going
  // again, or the character would arrive unable to move or without contacts.
  character_->WalkerController()->SetEnabled(false);
  character_->Mover()->SetEnabled(false);
  character_->GetComponent<pc::CapsuleCollider>()->SetEnabled(false);
  Body().Sleep();

  Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::GoNextIsland);
  EXPECT_EQ(character_->GetTransform().Position(), orgPos);
  EXPECT_TRUE(character_->WalkerController()->Enabled());
  EXPECT_TRUE(character_->Mover()->Enabled());
  EXPECT_TRUE(character_->GetComponent<pc::CapsuleCollider>()->Enabled());
  EXPECT_FALSE(Body().IsSleeping());
  // The index counts from zero while the title counts from one: index 1 is the object Level1 and
  // the text ISLAND 2.
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelIndex, 1);
  EXPECT_EQ(panel->levelName->Text(), "ISLAND 2");
  // The old island goes and the new one appears within this frame, so the scene paths may be
  // checked only after it.
  Frame();
  EXPECT_NE(World().FindByPath("Levels/Level1"), nullptr);
  EXPECT_EQ(World().FindByPath("Levels/Level0"), nullptr);
  EXPECT_EQ(character_->carryType, CarryType::NonCreel);
}

TEST_F(CharacterCtrTest, AnyJoystickDeflectionCountsAsMovingEvenInsideTheDeadZone) {
  Boot();
  pc::Joystick* joystick = pc::Joystick::Find(World());
  ASSERT_NE(joystick, nullptr);
  // Only an exact zero on both axes counts as standing still. A deflection of 0.05 is enough, in
  // either direction.
  const std::pair<pc::Vec2, bool> cases[] = {
      {{0.0f, 0.0f}, false}, {{0.1f, 0.0f}, true}, {{0.0f, -0.05f}, true}, {{0.7f, 0.7f}, true}};
  for (const auto& [direction, moving] : cases) {
    // No frame is run between setting and asking, because IsMove reads the stick at the moment of
    // the call.
    joystick->SetScriptDirection(direction);
    EXPECT_EQ(character_->IsMove(), moving) << direction.x << "," << direction.y;
  }
}

TEST_F(CharacterCtrTest, GetInsectNetShowsTheNetWithoutGrantingIt) {
  Boot();
  pc::SceneObject& net = character_->insectNet->Object();
  // Hidden first, so that seeing it active afterwards can only come from the message.
  net.SetActive(false);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::GetInsectNet);
  EXPECT_TRUE(net.ActiveSelf());
  // Showing the net and owning it are separate: the flag, which is what gets saved, stays as the
  // empty save left it.
  EXPECT_FALSE(character_->isHasInsectNet);
}

TEST_F(CharacterCtrTest, DestroyedCharacterDropsItsPurseHandlersButNotTheIslandOne) {
  Boot();
  // Taken as a starting value because the character is not assumed to be the only listener. For
  // the purse message exactly one handler is expected.
  const size_t island = Msg::MsgDispatcher::HandlerCount(MsgRegisterName::GoNextIsland);
  ASSERT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::MinusCoinAmount), 1u);
  World().Destroy(character_->Object());
  // The destruction is carried out by the end of this frame, so the handlers are counted only
  // after it.
  Frame();
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::MinusCoinAmount), 0u);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::GetInsectNet), 0u);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::GoNextIsland), island);
}

// The quit pass on a small character: a pocket, and a net that may never have been active.
class CharacterQuitTest : public pctest::GameWorldTest {
 protected:
  // The components refer to each other by the names of the children. With netActive false the net
  // never starts, so its data record stays empty; the pocket and the backpack start in the one
  // frame below.
  CharacterCtr& MakeCharacter(bool netActive) {
    MakeWorld();
    pc::SceneObject* root =
        Build("CharacterFixture",
              {
                  {"name", "Player"},
                  {"tag", "Player"},
                  {"components",
                   {{{"type", "CharacterCtr"},
                     {"fishPocket", "FishPocket"},
                     {"insectNet", "InsectNet"},
                     {"backPack", "BackPack"}}}},
                  {"children",
                   {{{"name", "FishPocket"}, {"components", {{{"type", "FishPocket"}}}}},
                    {{"name", "InsectNet"},
                     {"active", netActive},
                     {"components", {{{"type", "InsectNet"}}}}},
                    {{"name", "BackPack"}, {"components", {{{"type", "BackPack"}}}}}}},
              });
    Frames(1);
    return *root->GetComponent<CharacterCtr>();
  }
};

// With no record for the net there is nothing to write for it, so the quit pass must test for one
// first. Its keys stay absent, and values saved by an earlier run would not be overwritten with
// zeros.
TEST_F(CharacterQuitTest, NetThatNeverWasActiveWritesNoNetKeysButTheOtherFour) {
  CharacterCtr& character = MakeCharacter(false);
  ASSERT_FALSE(character.insectNet->insectNetData);
  character.characterData->SetCoin(42);
  // Has a fraction that tells truncating from rounding: 3.9 must be saved as 3, while rounding
  // would give 4.
  character.fishPocket->pocketData->SetAmount(3.9f);
  character.isHasInsectNet = true;
  world_->RunQuitPass();
  EXPECT_EQ(save_->GetInt("Coin"), 42);
  EXPECT_EQ(save_->GetInt("FishAmount"), 3);  // truncated, not rounded
  EXPECT_EQ(save_->GetInt("FishPocketLevel"), 1);
  // Ownership is kept on the character and not in the net's record, so it is saved even when the
  // net never started.
  EXPECT_EQ(save_->GetBool("IsHasInsectNet"), true);
  EXPECT_FALSE(save_->HasKey("InsectNetLevel"));
  EXPECT_FALSE(save_->HasKey("InsectAmount"));
}

// The counterpart of the test above: once the net has started, its level and amount are written
// beside the pocket's.
TEST_F(CharacterQuitTest, ActiveNetWritesItsLevelAndTruncatedAmount) {
  CharacterCtr& character = MakeCharacter(true);
  ASSERT_TRUE(character.insectNet->insectNetData);
  character.insectNet->insectNetData->SetLevel(4);
  character.insectNet->insectNetData->SetAmount(12.0f);
  character.fishPocket->pocketData->SetAmount(12.0f);
  world_->RunQuitPass();
  EXPECT_EQ(save_->GetInt("FishAmount"), 12);
  EXPECT_EQ(save_->GetInt("InsectNetLevel"), 4);
  EXPECT_EQ(save_->GetInt("InsectAmount"), 12);
  EXPECT_EQ(save_->GetBool("IsHasInsectNet"), false);
}

// The lists the areas invoke: a call sees the subscribers of its start that are still there at
// their turn, whatever they do to the list from inside.
TEST(CallbackListTest, SubscribersMayLeaveOrJoinFromInsideACall) {
  Pebblecove::GameLogic::CallbackList<int> list;
  std::vector<std::string> calls;
  auto note = [&](const char* who, int n) { calls.push_back(who + std::to_string(n)); };
  // The ids are declared before the lambdas, which hold them by reference, since each id is known
  // only after its Add has returned.
  int b = 0;
  int c = 0;
  int late = 0;
  const int a = list.Add([&](int n) {
    note("a", n);
    // Runs again on every later call of a, when b is already gone; removing an id that is no
    // longer there changes nothing.
    list.Remove(b);  // another leaves before its turn
    // The check lets late join once only, although a is called three times in this test.
    if (late == 0) late = list.Add([&](int m) { note("late", m); });
  });
  b = list.Add([&](int n) { note("b", n); });
  c = list.Add([&](int n) {
    note("c", n);
    // The list has to keep this function alive until it returns, as the lines after the removal
    // still use what it has captured.
    list.Remove(c);  // leaves from inside its own call, which still runs to its end
    list.Invoke(n + 1);
    note("c-end", n);
  });
  const int d = list.Add([&](int n) { note("d", n); });
  list.Invoke(1);
  // Note that late2 comes before c-end1 and that there is no late1: late was there when the inner
  // call started, but not when the outer one did.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1", "a2", "d2", "late2", "c-end1", "d1"}));
  calls.clear();
  list.Invoke(3);
  // In a new call late takes its place at the end, in the order of joining; b and c are gone for
  // good.
  EXPECT_EQ(calls, (std::vector<std::string>{"a3", "d3", "late3"}));
  EXPECT_TRUE(list.HasSubscriber());
  for (int id : {a, d, late}) list.Remove(id);
  EXPECT_FALSE(list.HasSubscriber());
}

}  // namespace
