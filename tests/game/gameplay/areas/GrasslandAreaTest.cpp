#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/managers/AreaMgr.h"
#include "support/AreaWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::BackPack;
using Pebblecove::GameLogic::GrasslandArea;

constexpr const char* kInsect = "Insect(Clone)";
constexpr pc::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

class GrasslandAreaTest : public pctest::AreaWorldTest {
 protected:
  GrasslandArea& MakeGrassland(int insectCount, const std::string& name = "Meadow") {
    pc::SceneObject* root = MakeArea(
        name,
        {{"name", name},
         {"tag", "Area"},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
           {{"type", "GrasslandArea"}, {"insectCount", insectCount}, {"textMesh", "Label"}}}},
         {"children",
          {pctest::LabelJson(),
           {{"name", "Butterfly"}, {"children", {{{"name", "Wing1"}}, {{"name", "Wing2"}}}}}}}});
    return *root->GetComponent<GrasslandArea>();
  }
  // A character, with the net unless told otherwise, standing still in the grassland.
  GrasslandArea& Setup(int insectCount, bool hasNet = true, pctest::CharacterOptions options = {}) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::AddInsect);
    MakeCharacter(options);
    GrasslandArea& grassland = MakeGrassland(insectCount);
    Frames(1);
    character_->isHasInsectNet = hasNet;
    driver_ = &Drive(grassland);
    driver_->Enter();
    spy_->deliveries.clear();
    return grassland;
  }
  static bool ColliderOn(const GrasslandArea& g) {
    return g.Object().GetComponent<pc::BoxCollider>()->Enabled();
  }
  static int ButterfliesShown(const GrasslandArea& g) {
    const pc::Transform* holder = g.GetTransform().Find("Butterfly");
    int shown = 0;
    for (int i = 0; i < holder->ChildCount(); ++i) {
      shown += holder->GetChild(i)->Object().ActiveSelf() ? 1 : 0;
    }
    return holder->Object().ActiveSelf() ? shown : -1;
  }
  static void ExpectEmpty(const GrasslandArea& g) {
    EXPECT_EQ(g.insectCount, 0);
    EXPECT_EQ(g.resAmount, 0);
    EXPECT_EQ(g.textMesh->Text(), "0");
    EXPECT_EQ(g.textMesh->GetColor(), kRed);
    EXPECT_FALSE(ColliderOn(g));
    EXPECT_EQ(ButterfliesShown(g), 0);
  }

  pctest::AreaDriver* driver_ = nullptr;
};

TEST_F(GrasslandAreaTest, StartRestoresTheSavedCount) {
  OpenSave()->SetInt("Empty", 0);
  OpenSave()->SetInt("Part", 12);
  MakeWorld();
  GrasslandArea& empty = MakeGrassland(40, "Empty");
  GrasslandArea& part = MakeGrassland(40, "Part");
  GrasslandArea& fresh = MakeGrassland(40, "Fresh");
  Frames(1);
  ExpectEmpty(empty);
  EXPECT_EQ(part.textMesh->Text(), "12");
  EXPECT_EQ(part.resAmount, 12);
  EXPECT_EQ(fresh.textMesh->Text(), "40");
  EXPECT_EQ(fresh.resAmount, 40);
  EXPECT_TRUE(ColliderOn(fresh));
  EXPECT_EQ(ButterfliesShown(fresh), 2);
  EXPECT_EQ(Mgr::AreaMgr::Instance().areaBases.size(), 3u);
}

TEST_F(GrasslandAreaTest, WithoutTheNetNothingHappens) {
  GrasslandArea& grassland = Setup(10, /*hasNet=*/false);
  int glassLand = 0;
  character_->OnGlassLand.Add([&](pc::SceneObject*) { ++glassLand; });
  RunSeconds(0.2);
  EXPECT_GT(driver_->stays, 0);
  EXPECT_EQ(glassLand, 0);

  // A stray message is ignored in either mode.
  for (const CarryType mode : {CarryType::Creel, CarryType::NonCreel}) {
    character_->carryType = mode;
    Send(MsgRegisterName::OnInsecting);
  }
  EXPECT_EQ(grassland.insectCount, 10);
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddInsect), 0);
  EXPECT_TRUE(LaunchTimes(kInsect, 0.3).empty());

  // Once the net is bought the same stay notifies the character with the grassland.
  character_->isHasInsectNet = true;
  std::vector<pc::SceneObject*> seen;
  character_->OnGlassLand.Add([&](pc::SceneObject* o) { seen.push_back(o); });
  RunSeconds(0.1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), &grassland.Object());
}

TEST_F(GrasslandAreaTest, BackpackCatchOfTwoLeavesPointOneApartAndEmpties) {
  GrasslandArea& grassland = Setup(2);
  SetBackpackMode();
  int fished = 0;
  character_->OnResourcesFished.Add([&] { ++fished; });
  Send(MsgRegisterName::OnInsecting);
  EXPECT_EQ(character_->backPack->backPackData->InsectAmount(), 2.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect).back(), 2.0f);
  ExpectEmpty(grassland);
  EXPECT_EQ(fished, 1);

  const std::vector<double> launches = LaunchTimes(kInsect, 0.3);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_NEAR(launches[1] - launches[0], 0.1, kFrame + 1e-6);
  // Insects start at the net's "Position".
  RunSeconds(0.6);
  EXPECT_EQ(RootsNamed(kInsect), 0);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassInsect), 2);
}

// Seen from above: an insect starts at the net's "Position" and lands on the pocket itself,
// not on its "Pos" child.
TEST_F(GrasslandAreaTest, InsectsFlyFromTheNetToThePocket) {
  Setup(10);
  SetBackpackMode();
  character_->fishPocket->GetTransform().SetLocalScale(pc::Vec3(1.0f));  // "Pos" off centre
  Send(MsgRegisterName::OnInsecting);
  Frames(1);
  pc::SceneObject* insect = world_->Find(kInsect);
  ASSERT_NE(insect, nullptr);
  const pc::Ref<pc::SceneObject> flying(insect);
  auto flat = [](pc::Vec3 v) { return pc::Vec2(v.x, v.z); };
  const pc::Vec3 start = character_->insectNet->GetTransform().Find("Position")->Position();
  EXPECT_NEAR(glm::distance(flat(insect->GetTransform().Position()), flat(start)), 0.0f, 0.05f);
  pc::Vec3 last = insect->GetTransform().Position();
  while (flying) {
    last = flying->GetTransform().Position();
    Frames(1);
  }
  const pc::Transform& pocket = character_->fishPocket->GetTransform();
  EXPECT_NEAR(glm::distance(flat(last), flat(pocket.Position())), 0.0f, 0.05f);
  EXPECT_GT(glm::distance(flat(last), flat(pocket.Find("Pos")->Position())), 0.2f);
}

TEST_F(GrasslandAreaTest, PocketCatchFromANetThatReturnsTwoEmptiesTheLastInsect) {
  OpenSave()->SetInt("InsectNetLevel", 21);
  GrasslandArea& grassland = Setup(1);
  SetPocketMode();
  Send(MsgRegisterName::OnInsecting);
  EXPECT_EQ(character_->insectNet->insectNetData->Amount(), 2.0f);
  ExpectEmpty(grassland);
  EXPECT_EQ(LaunchTimes(kInsect, 0.3).size(), 2u);
  EXPECT_TRUE(Mgr::AreaMgr::Instance().GetAreaResAmount());
}

TEST_F(GrasslandAreaTest, CatchWhileTheJoystickIsPushedChangesNothing) {
  GrasslandArea& grassland = Setup(10);
  joystick_->SetScriptDirection({1.0f, 0.0f});
  for (const CarryType mode : {CarryType::Creel, CarryType::NonCreel}) {
    character_->carryType = mode;
    Send(MsgRegisterName::OnInsecting);
  }
  EXPECT_EQ(grassland.insectCount, 10);
  EXPECT_EQ(grassland.textMesh->Text(), "10");
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddInsect), 0);
  EXPECT_TRUE(LaunchTimes(kInsect, 0.3).empty());
}

// In pocket mode the landing insect pulses the fish pocket, never the net; in backpack mode
// it becomes a jar.
TEST_F(GrasslandAreaTest, LandingIsDeliveredByTheModeOfTheMoment) {
  Setup(10);
  SetPocketMode();
  const pc::Vec3 netScale = character_->insectNet->GetTransform().LocalScale();
  Send(MsgRegisterName::OnInsecting);
  EXPECT_NEAR(PocketPeak(0.8), 1.3f, 0.02f);
  EXPECT_EQ(character_->insectNet->GetTransform().LocalScale(), netScale);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassInsect), 0);

  RunSeconds(0.3);  // the first pulse settles
  Send(MsgRegisterName::OnInsecting);
  Frames(2);
  SetBackpackMode();
  EXPECT_EQ(PocketPeak(0.8), 1.0f);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassInsect), 1);
}

TEST_F(GrasslandAreaTest, PocketCatchIntoANetNeverShownMakesItsRecordFromTheSave) {
  struct Case {
    bool savedLevel;
    int expectedLevel;
    float expectedAmount;
  };
  for (const Case c : {Case{false, 1, 1.0f}, Case{true, 21, 2.0f}}) {
    SCOPED_TRACE(c.savedLevel ? "saved level" : "no level");
    if (c.savedLevel) OpenSave()->SetInt("InsectNetLevel", 21);
    GrasslandArea& grassland = Setup(10, true, {.netActive = false});
    ASSERT_FALSE(character_->insectNet->insectNetData);
    SetPocketMode();
    Send(MsgRegisterName::OnInsecting);
    ASSERT_TRUE(character_->insectNet->insectNetData);
    EXPECT_EQ(character_->insectNet->insectNetData->Level(), c.expectedLevel);
    EXPECT_EQ(character_->insectNet->insectNetData->Amount(), c.expectedAmount);
    EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect).back(), c.expectedAmount);
    EXPECT_EQ(grassland.insectCount, 10 - static_cast<int>(c.expectedAmount));
    world_.reset();
    Pebblecove::ShutdownGame();
  }
}

// The net handed over after catches were made into its hidden record keeps them: showing it
// must not read the save over what it holds.
TEST_F(GrasslandAreaTest, NetShownAfterAHiddenCatchKeepsTheCatch) {
  OpenSave()->SetInt("InsectAmount", 3);
  Setup(10, true, {.netActive = false});
  SetPocketMode();
  Send(MsgRegisterName::OnInsecting);
  Send(MsgRegisterName::OnInsecting);
  ASSERT_EQ(character_->insectNet->insectNetData->Amount(), 5.0f);

  Send(MsgRegisterName::GetInsectNet);
  Frames(1);
  ASSERT_TRUE(character_->insectNet->Object().ActiveSelf());
  EXPECT_EQ(character_->insectNet->insectNetData->Level(), 1);
  EXPECT_EQ(character_->insectNet->insectNetData->Amount(), 5.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect).back(), 5.0f);
}

TEST_F(GrasslandAreaTest, ExitStopsEveryGrasslandAndTellsTheCharacter) {
  GrasslandArea& grassland = Setup(10);
  GrasslandArea& other = MakeGrassland(10, "Other");
  Frames(1);
  Drive(other).Enter();
  int exits = 0;
  character_->OnExitArea.Add([&] { ++exits; });
  driver_->Exit();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::OnInsecting), 0u);
  Send(MsgRegisterName::OnInsecting);
  EXPECT_EQ(grassland.insectCount, 10);
  EXPECT_EQ(other.insectCount, 10);
}

TEST_F(GrasslandAreaTest, QuitSavesTheCountAndTheTripForgetsIt) {
  GrasslandArea& grassland = Setup(10);
  SetBackpackMode();
  Send(MsgRegisterName::OnInsecting);
  ASSERT_EQ(grassland.insectCount, 5);
  world_->RunQuitPass();
  EXPECT_EQ(save_->GetInt("Meadow"), 5);
  Send(MsgRegisterName::GoNextIsland);
  EXPECT_FALSE(save_->HasKey("Meadow"));
}

}  // namespace
