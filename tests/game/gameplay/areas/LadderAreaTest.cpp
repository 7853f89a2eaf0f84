// The ladder and its top: coins paid at the foot, the trigger growing into the climbing
// volume, the lift while standing in it, the state kept across runs under the ladder's own
// name, and a whole climb through the physics with the real walker.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/motion/Walker.h"
#include "engine/motion/WalkerInput.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/CharacterAnimatorCtr.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/LadderExitArea.h"
#include "support/AreaWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::CharacterAnimatorCtr;
using Pebblecove::GameLogic::LadderArea;
using Pebblecove::GameLogic::LadderExitArea;

constexpr const char* kKey = "Ladder1";
constexpr const char* kPriceKey = "Ladder1unlockCoin";
const pc::Vec3 kFootSize{2.0f, 1.0f, 1.0f};
const pc::Vec3 kFootCenter{0.0f, 0.5f, 0.0f};
const pc::Vec3 kClimbSize{2.0f, 4.5f, 1.0f};
const pc::Vec3 kClimbCenter{0.0f, 2.25f, 0.0f};

struct LadderOptions {
  int price = 2;
  bool chest = true;
  bool active = true;
  pc::Vec3 footSize = kFootSize;
  pc::Vec3 footCenter = kFootCenter;
};

nlohmann::json Json(pc::Vec3 v) { return {v.x, v.y, v.z}; }

class LadderAreaTest : public pctest::AreaWorldTest {
 protected:
  // The ladder "Ladder1" at (0, 0, 2) under a parent "Stairs": its foot trigger, label, lock
  // marker and, if asked, a hidden chest.
  LadderArea& MakeLadder(const LadderOptions& options) {
    nlohmann::json area = {{"type", "LadderArea"},
                           {"areaType", 7},
                           {"unlockCoin", options.price},
                           {"climbSize", {kClimbSize.x, kClimbSize.y, kClimbSize.z}},
                           {"climbCenter", {kClimbCenter.x, kClimbCenter.y, kClimbCenter.z}},
                           {"textUnLock", "Ladder1/Label"},
                           {"lockCir", "Ladder1/LockCir"}};
    if (options.chest) area["chest"] = "Chest";
    nlohmann::json stairs = {{"name", "Stairs"},
                             {"children",
                              {{{"name", kKey},
                                {"tag", "Area"},
                                {"active", options.active},
                                {"transform", {{"position", {0, 0, 2}}}},
                                {"components",
                                 {{{"type", "BoxCollider"},
                                   {"isTrigger", true},
                                   {"size", Json(options.footSize)},
                                   {"center", Json(options.footCenter)}},
                                  area}},
                                {"children", {pctest::LabelJson(), {{"name", "LockCir"}}}}},
                               {{"name", "Chest"}, {"active", false}}}}};
    root_ = MakeArea("Stairs", stairs);
    ladderObject_ = &root_->GetTransform().Find(kKey)->Object();
    return *ladderObject_->GetComponent<LadderArea>();
  }

  // A run on the save so far, without physics: the character with `coins` stands at the
  // ladder's foot; the ladder is restored as the island does it.
  LadderArea& Run(int coins, const LadderOptions& options = {}) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowCoin);
    MakeCharacter();
    LadderArea& ladder = MakeLadder(options);
    ladder.ShowUnLockProcess();
    Frames(1);
    character_->characterData->SetCoin(coins);
    character_->OnLadder.Add([this] { ++climbHooks_; });
    spy_->deliveries.clear();
    driver_ = &Drive(ladder);
    return ladder;
  }
  void EndRun(bool quit = true) {
    if (quit) world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  pc::BoxCollider& Trigger() const { return *ladderObject_->GetComponent<pc::BoxCollider>(); }
  bool Shown(const char* path) const {
    return root_->GetTransform().Find(path)->Object().ActiveSelf();
  }
  std::string Label() const {
    return ladderObject_->GetTransform()
        .Find("Label")
        ->Object()
        .GetComponent<pc::TextLabel3D>()
        ->Text();
  }
  float Height() const { return character_->GetTransform().Position().y; }
  // Physics steps (frames of exactly one step each).
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world_->Frame(pc::World::kPhysicsStep);
  }

  pc::SceneObject* root_ = nullptr;
  pc::SceneObject* ladderObject_ = nullptr;
  pctest::AreaDriver* driver_ = nullptr;
  int climbHooks_ = 0;
};

TEST_F(LadderAreaTest, TwoCoinsOpenTheLadderAndThePayerClimbsAtOnce) {
  LadderArea& ladder = Run(5);
  EXPECT_EQ(Label(), "2");  // shown when it starts
  driver_->Enter();
  EXPECT_EQ(climbHooks_, 0);  // locked: no climb
  while (spy_->Count(MsgRegisterName::ShowCoin) < 2) Steps(1);
  EXPECT_EQ(driver_->stays, 2);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), (std::vector<int>{4, 3}));
  EXPECT_EQ(character_->characterData->Coin(), 3);
  EXPECT_EQ(ladder.areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(Label(), "0");
  EXPECT_EQ(Trigger().Size(), kClimbSize);
  EXPECT_EQ(Trigger().Center(), kClimbCenter);
  EXPECT_FALSE(Shown("Ladder1/LockCir"));
  EXPECT_TRUE(Shown("Chest"));

  // The grown trigger still holds the payer at the next step: its climb starts, 3 units a
  // second along the character's up, and no more coins go.
  EXPECT_EQ(climbHooks_, 0);
  const float start = Height();
  Steps(25);
  EXPECT_NEAR(Height() - start, 1.5f, 1e-4f);
  EXPECT_EQ(climbHooks_, 1);
  EXPECT_EQ(character_->characterData->Coin(), 3);

  // Entering the open ladder starts a climb as well.
  driver_->Exit();
  driver_->Enter();
  EXPECT_EQ(climbHooks_, 2);
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool(kKey), true);
  EXPECT_EQ(OpenSave()->GetBool("Stairs"), std::nullopt);  // its own name, not its parent's
}

TEST_F(LadderAreaTest, NoCoinsNoPaymentAndThePartPaidPriceSurvivesARestart) {
  LadderArea& ladder = Run(1, {.price = 4});
  driver_->Enter();
  Steps(20);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), (std::vector<int>{0}));
  EXPECT_EQ(ladder.unlockCoin, 3);
  EXPECT_EQ(ladder.Remaining(), 3);
  EXPECT_EQ(Trigger().Size(), kFootSize);
  const float start = Height();
  Steps(10);
  EXPECT_EQ(Height(), start);  // a locked ladder lifts nobody
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool(kKey), false);
  EXPECT_EQ(OpenSave()->GetInt(kPriceKey), 3);

  // The island hides the ladder at first; the part-paid one shows itself with what is left.
  LadderArea& again = Run(0, {.price = 4, .active = false});
  EXPECT_TRUE(ladderObject_->ActiveSelf());
  EXPECT_EQ(again.unlockCoin, 3);
  EXPECT_EQ(Label(), "3");
  EXPECT_EQ(again.areaLockState, AreaLockState::Locked);
  EXPECT_EQ(Trigger().Size(), kFootSize);
  EXPECT_TRUE(Shown("Ladder1/LockCir"));
}

// An open ladder comes back resized, with the island's price on its label, and with its
// chest until that chest has been opened.
TEST_F(LadderAreaTest, OpenLadderRestoresResizedWithItsChestUntilOpened) {
  for (const bool chestOpened : {false, true}) {
    SCOPED_TRACE(chestOpened ? "chest opened before" : "chest never touched");
    {
      auto save = OpenSave();
      save->SetBool(kKey, true);
      save->SetInt(kPriceKey, 0);
      save->SetBool("ChestIsOpened", chestOpened);
    }
    LadderArea& ladder = Run(0, {.price = 7, .active = false});
    EXPECT_EQ(ladder.areaLockState, AreaLockState::UnLock);
    EXPECT_TRUE(ladderObject_->ActiveSelf());
    EXPECT_EQ(Trigger().Size(), kClimbSize);
    EXPECT_EQ(Trigger().Center(), kClimbCenter);
    EXPECT_FALSE(Shown("Ladder1/LockCir"));
    EXPECT_EQ(Shown("Chest"), !chestOpened);
    EXPECT_EQ(ladder.unlockCoin, 7);
    EXPECT_EQ(Label(), "7");
    driver_->Enter();
    EXPECT_EQ(climbHooks_, 1);
    EndRun(false);
    climbHooks_ = 0;
  }
}

TEST_F(LadderAreaTest, TopCarriesForwardAndUpAndItsHooksFrameTheClimbOver) {
  MakeWorld();
  MakeCharacter();
  auto& top = world_->CreateObject("LadderTop").AddComponent<LadderExitArea>();
  Frames(1);
  std::vector<std::string> hooks;
  character_->OnLadderExitEnter.Add([&] { hooks.push_back("enter"); });
  character_->OnLadderExitExit.Add([&] { hooks.push_back("exit"); });
  // Turned a quarter to the right, its forward is world +x.
  character_->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  const pc::Vec3 start = character_->GetTransform().Position();
  pctest::AreaDriver& driver = Drive(top);
  driver.Enter();
  EXPECT_EQ(hooks, (std::vector<std::string>{"enter"}));
  Steps(25);
  driver.Exit();
  EXPECT_EQ(hooks, (std::vector<std::string>{"enter", "exit"}));
  const pc::Vec3 moved = character_->GetTransform().Position() - start;
  EXPECT_NEAR(moved.x, 1.5f, 1e-4f);
  EXPECT_NEAR(moved.y, 1.5f, 1e-4f);
  EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
}

// The whole climb through the physics: the player walks into the open ladder, is lifted, meets
// the top, climbs over onto the ledge and walks on under its own control.
class LadderClimbTest : public LadderAreaTest {
 protected:
  // A player like the game's: body, capsule, walker parts, character and animation control.
  void MakeClimber() {
    pc::SceneObject* player = Build(
        "ClimberFixture",
        {{"name", "Player"},
         {"tag", "Player"},
         {"transform", {{"position", {0, 0.05, -2}}}},
         {"components",
          {{{"type", "RigidBody"}, {"mass", 1}, {"freezeRotation", true}},
           {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
           {{"type", "WalkerInput"}, {"deadZone", 0.2}},
           {{"type", "WalkerMover"}},
           {{"type", "Walker"}, {"walkSpeed", 5}, {"cameraRelative", false}},
           {{"type", "CharacterCtr"}},
           {{"type", "CharacterAnimatorCtr"}, {"characterCtr", "."}}}}});
    player->SetName("Player");
    character_ = player->GetComponent<CharacterCtr>();
    joystick_ = &world_->CreateObject("Joystick").AddComponent<pc::Joystick>();
    character_->moveJoystick = pc::Ref<pc::Joystick>(joystick_);
    player->GetComponent<pc::WalkerInput>()->joystick = pc::Ref<pc::Component>(joystick_);
  }
  // Ground at y = 0; the ledge from z = 3 on, its top at y = 4; the ladder's top where the
  // climbing volume ends, at the ledge's edge.
  void BuildLedge() {
    Build("GroundFixture", {{"name", "Ground"},
                            {"transform", {{"position", {0, -0.5, 0}}}},
                            {"components", {{{"type", "BoxCollider"}, {"size", {20, 1, 20}}}}}});
    Build("LedgeFixture", {{"name", "Ledge"},
                           {"transform", {{"position", {0, 2, 9}}}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {20, 4, 12}}}}}});
    Build("TopFixture", {{"name", "LadderTop"},
                         {"tag", "Area"},
                         {"transform", {{"position", {0, 5.3, 2.2}}}},
                         {"components",
                          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 1, 1.6}}},
                           {{"type", "LadderExitArea"}}}}});
  }
  pc::RigidBody& Body() const { return *character_->GetComponent<pc::RigidBody>(); }
  pc::Walker& Walker() const { return *character_->GetComponent<pc::Walker>(); }
  pc::WalkerMover& Mover() const { return *character_->GetComponent<pc::WalkerMover>(); }
};

TEST_F(LadderClimbTest, WalksInClimbsUpAndOverAndGetsControlBack) {
  OpenSave()->SetBool(kKey, true);
  MakeWorld();
  BuildLedge();
  MakeClimber();
  LadderArea& ladder = MakeLadder({.price = 5, .chest = false});
  ladder.ShowUnLockProcess();
  ASSERT_EQ(ladder.areaLockState, AreaLockState::UnLock);
  std::vector<std::string> hooks;
  character_->OnLadder.Add([&] { hooks.push_back("climb"); });
  character_->OnLadderExitEnter.Add([&] { hooks.push_back("over"); });
  character_->OnLadderExitExit.Add([&] { hooks.push_back("back"); });
  Steps(10);  // settles on the ground

  joystick_->SetScriptDirection({0.0f, 1.0f});
  for (int i = 0; i < 100 && hooks.empty(); ++i) Steps(1);
  ASSERT_EQ(hooks, (std::vector<std::string>{"climb"}));
  EXPECT_FALSE(Walker().Enabled());
  EXPECT_FALSE(Mover().Enabled());
  EXPECT_TRUE(Body().isKinematic);
  const float foot = character_->GetTransform().Position().z;
  EXPECT_LT(foot, 1.6f);  // stopped at the foot, short of the ledge

  // Lifted 3 units a second, straight up, the joystick still held.
  const float low = Height();
  Steps(25);
  EXPECT_NEAR(Height() - low, 1.5f, 0.07f);
  EXPECT_NEAR(character_->GetTransform().Position().z, foot, 1e-3f);

  for (int i = 0; i < 150 && hooks.size() < 3; ++i) Steps(1);
  ASSERT_EQ(hooks, (std::vector<std::string>{"climb", "over", "back"}));
  EXPECT_TRUE(Walker().Enabled());
  EXPECT_TRUE(Mover().Enabled());
  EXPECT_FALSE(Body().isKinematic);
  EXPECT_GT(Height(), 4.0f);
  EXPECT_GT(character_->GetTransform().Position().z, 3.0f);  // over the ledge

  // Lands on the ledge and walks on by the joystick.
  Steps(40);
  EXPECT_EQ(Walker().currentControllerState, pc::ControllerState::Grounded);
  EXPECT_NEAR(Height(), 4.0f, 0.05f);
  const float z = character_->GetTransform().Position().z;
  Steps(10);
  EXPECT_NEAR(character_->GetTransform().Position().z - z, 1.0f, 0.05f);
}

// Where the player who pays the last coin stands at the foot, and what happens.
struct FootCase {
  const char* name;
  float standZ;       // the ladder is at z = 2, its climbing volume from z = 1.5 to 2.5
  bool climbsAtOnce;  // still held by the grown trigger: it climbs without stepping out
};

void PrintTo(const FootCase& c, std::ostream* os) { *os << c.name; }

class LadderPaidAtTheFootTest : public LadderClimbTest,
                                public testing::WithParamInterface<FootCase> {};

// Paid standing still, through the physics: inside the climbing volume the player climbs over
// at once; behind it, where only the foot's trigger reached, it keeps its control and climbs
// once it walks in.
TEST_P(LadderPaidAtTheFootTest, ClimbsWhereTheVolumeReachesAndKeepsControlElsewhere) {
  const FootCase& c = GetParam();
  MakeWorld();
  BuildLedge();
  MakeClimber();
  // The foot's trigger reaches 2 units behind the ladder, the climbing volume does not.
  LadderArea& ladder = MakeLadder({.price = 5,
                                   .chest = false,
                                   .footSize = {2.0f, 1.0f, 3.0f},
                                   .footCenter = {0.0f, 0.5f, -1.0f}});
  ladder.ShowUnLockProcess();
  character_->GetTransform().SetPosition({0.0f, 0.05f, c.standZ});
  Steps(1);
  character_->characterData->SetCoin(8);
  std::vector<std::string> hooks;
  character_->OnLadder.Add([&] { hooks.push_back("climb"); });
  character_->OnLadderExitEnter.Add([&] { hooks.push_back("over"); });
  character_->OnLadderExitExit.Add([&] { hooks.push_back("back"); });

  for (int i = 0; i < 100 && ladder.areaLockState == AreaLockState::Locked; ++i) Steps(1);
  ASSERT_EQ(ladder.areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(character_->characterData->Coin(), 3);
  Steps(30);
  if (c.climbsAtOnce) {
    EXPECT_EQ(hooks, (std::vector<std::string>{"climb"}));
    EXPECT_GT(Height(), 1.0f);
  } else {
    EXPECT_TRUE(hooks.empty());
    EXPECT_TRUE(Walker().Enabled()) << "not held still outside the ladder";
    EXPECT_NEAR(Height(), 0.0f, 0.1f);
    joystick_->SetScriptDirection({0.0f, 1.0f});
    for (int i = 0; i < 100 && hooks.empty(); ++i) Steps(1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"climb"}));
  }
  for (int i = 0; i < 200 && hooks.size() < 3; ++i) Steps(1);
  EXPECT_EQ(hooks, (std::vector<std::string>{"climb", "over", "back"}));
  EXPECT_GT(Height(), 4.0f);
  EXPECT_TRUE(Walker().Enabled());
}

INSTANTIATE_TEST_SUITE_P(Feet, LadderPaidAtTheFootTest,
                         testing::Values(FootCase{"InTheClimbingVolume", 2.0f, true},
                                         FootCase{"BehindIt", 0.0f, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
