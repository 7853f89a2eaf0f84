#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/managers/AreaMgr.h"
#include "support/AreaWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::BackPack;
using Pebblecove::GameLogic::FishPondArea;

constexpr const char* kFish = "Fish(Clone)";

class FishPondAreaTest : public pctest::AreaWorldTest {
 protected:
  // A pond named "Pond" with `fishCount` fish, a label, an effect and three water visuals.
  FishPondArea& MakePond(int fishCount, const std::string& name = "Pond") {
    pc::SceneObject* root = MakeArea(
        name,
        {{"name", name},
         {"tag", "Area"},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
           {{"type", "FishPondArea"},
            {"fishCount", fishCount},
            {"textMesh", "Label"},
            {"effect", "Effect"}}}},
         {"children",
          {pctest::LabelJson(),
           {{"name", "Effect"}, {"active", false}},
           {{"name", "Water"},
            {"children", {{{"name", "Surface"}}, {{"name", "Lily1"}}, {{"name", "Lily2"}}}}}}}});
    return *root->GetComponent<FishPondArea>();
  }
  // A character standing still in a full pond, everything started.
  FishPondArea& Setup(int fishCount, pctest::CharacterOptions options = {}) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowFishAmount);
    MakeCharacter(options);
    FishPondArea& pond = MakePond(fishCount);
    Frames(1);
    driver_ = &Drive(pond);
    driver_->Enter();
    spy_->deliveries.clear();
    return pond;
  }
  static const pc::TextLabel3D& Label(const FishPondArea& pond) { return *pond.textMesh; }
  static bool ColliderOn(const FishPondArea& pond) {
    return pond.Object().GetComponent<pc::BoxCollider>()->Enabled();
  }
  static int WaterShown(const FishPondArea& pond) {
    const pc::Transform* water = pond.GetTransform().Find("Water");
    int shown = 0;
    for (int i = 0; i < water->ChildCount(); ++i) {
      shown += water->GetChild(i)->Object().ActiveSelf() ? 1 : 0;
    }
    return water->Object().ActiveSelf() ? shown : -1;
  }
  static constexpr pc::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr pc::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

  pctest::AreaDriver* driver_ = nullptr;
};

// --- start

TEST_F(FishPondAreaTest, SavedCountZeroStartsEmpty) {
  OpenSave()->SetInt("Pond", 0);
  MakeWorld();
  FishPondArea& pond = MakePond(60);
  Frames(1);
  EXPECT_EQ(pond.fishCount, 0);
  EXPECT_EQ(pond.resAmount, 0);
  EXPECT_EQ(Label(pond).Text(), "0");
  EXPECT_EQ(Label(pond).GetColor(), kRed);
  EXPECT_FALSE(ColliderOn(pond));
  EXPECT_EQ(WaterShown(pond), 0);  // "Water" itself stays active
}

TEST_F(FishPondAreaTest, StartShowsTheSavedOrSceneCountAndRegisters) {
  OpenSave()->SetInt("Saved", 7);
  MakeWorld();
  struct Case {
    FishPondArea* pond;
    int expected;
  };
  const Case cases[] = {{&MakePond(10, "Fresh"), 10}, {&MakePond(10, "Saved"), 7}};
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pond->Object().Name());
    EXPECT_EQ(c.pond->fishCount, c.expected);
    EXPECT_EQ(Label(*c.pond).Text(), std::to_string(c.expected));
    EXPECT_EQ(Label(*c.pond).GetColor(), kWhite);
    EXPECT_EQ(c.pond->resAmount, c.expected);
    EXPECT_TRUE(ColliderOn(*c.pond));
    EXPECT_EQ(WaterShown(*c.pond), 3);
  }
  EXPECT_EQ(Mgr::AreaMgr::Instance().GetArea<FishPondArea>(), cases[0].pond);
  EXPECT_FALSE(Mgr::AreaMgr::Instance().GetAreaResAmount());
}

// --- catches

TEST_F(FishPondAreaTest, BackpackCatchTakesWhatIsLeftAndEmptiesThePond) {
  FishPondArea& pond = Setup(3);
  SetBackpackMode();
  int fished = 0;
  character_->OnResourcesFished.Add([&] { ++fished; });

  Send(MsgRegisterName::OnFishing);
  EXPECT_EQ(character_->backPack->backPackData->FishAmount(), 3.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount).back(), 3.0f);
  EXPECT_EQ(pond.fishCount, 0);
  EXPECT_EQ(pond.resAmount, 0);
  EXPECT_EQ(Label(pond).Text(), "0");
  EXPECT_EQ(Label(pond).GetColor(), kRed);
  EXPECT_FALSE(ColliderOn(pond));
  EXPECT_EQ(WaterShown(pond), 0);
  EXPECT_EQ(fished, 1);

  // Three fish leave 0.15 s apart, the first on the next frame.
  const double caughtAt = world_->Time();
  const std::vector<double> launches = LaunchTimes(kFish, 0.5);
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_NEAR(launches[0] - caughtAt, 0.0, kFrame + 1e-6);
  EXPECT_NEAR(launches[1] - launches[0], 0.15, kFrame + 1e-6);
  EXPECT_NEAR(launches[2] - launches[1], 0.15, kFrame + 1e-6);
  EXPECT_TRUE(pond.effect->ActiveSelf());

  // Each lands as a jar on the back, and the effect hides with the first landing.
  RunSeconds(0.6);
  EXPECT_FALSE(pond.effect->ActiveSelf());
  RunSeconds(0.5);
  EXPECT_EQ(RootsNamed(kFish), 0);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassFish), 3);

  // The empty pond ignores any further "OnFishing".
  Send(MsgRegisterName::OnFishing);
  EXPECT_EQ(character_->backPack->backPackData->FishAmount(), 3.0f);
  EXPECT_EQ(fished, 1);
}

TEST_F(FishPondAreaTest, PocketCatchLargerThanWhatIsLeftEmptiesThePond) {
  OpenSave()->SetInt("FishPocketLevel", 21);  // every catch brings two fish
  FishPondArea& pond = Setup(1);
  SetPocketMode();
  Send(MsgRegisterName::OnFishing);
  EXPECT_EQ(character_->fishPocket->pocketData->Amount(), 2.0f);
  EXPECT_EQ(pond.fishCount, 0);
  EXPECT_EQ(pond.resAmount, 0);
  EXPECT_EQ(Label(pond).Text(), "0");
  EXPECT_FALSE(ColliderOn(pond));
  EXPECT_EQ(LaunchTimes(kFish, 0.3).size(), 2u);
  EXPECT_TRUE(Mgr::AreaMgr::Instance().GetAreaResAmount());
}

TEST_F(FishPondAreaTest, CatchWhileTheJoystickIsPushedChangesNothing) {
  FishPondArea& pond = Setup(10);
  joystick_->SetScriptDirection({0.0f, 1.0f});
  spy_->deliveries.clear();
  for (const CarryType mode : {CarryType::Creel, CarryType::NonCreel}) {
    character_->carryType = mode;
    Send(MsgRegisterName::OnFishing);
  }
  EXPECT_EQ(pond.fishCount, 10);
  EXPECT_EQ(Label(pond).Text(), "10");
  EXPECT_EQ(spy_->Count(MsgRegisterName::ShowFishAmount), 0);
  EXPECT_EQ(character_->fishPocket->pocketData->Amount(), 0.0f);
  EXPECT_EQ(character_->backPack->backPackData->FishAmount(), 0.0f);
  EXPECT_TRUE(LaunchTimes(kFish, 0.3).empty());

  // Released, the same message catches.
  joystick_->SetScriptDirection({0.0f, 0.0f});
  Send(MsgRegisterName::OnFishing);
  EXPECT_EQ(pond.fishCount, 5);
}

// A fish leaves from the pond and lands on the pocket's "Pos", fixed at launch: the
// character walking off meanwhile does not move the landing point.
TEST_F(FishPondAreaTest, FishFlyFromThePondToWherePosWasAtLaunch) {
  FishPondArea& pond = Setup(10);
  pond.GetTransform().SetPosition({2.0f, 0.0f, -20.0f});
  SetBackpackMode();
  character_->fishPocket->GetTransform().SetLocalScale(pc::Vec3(1.0f));  // "Pos" off centre
  Send(MsgRegisterName::OnFishing);
  Frames(1);
  pc::SceneObject* fish = world_->Find(kFish);
  ASSERT_NE(fish, nullptr);
  const pc::Ref<pc::SceneObject> flying(fish);
  auto flat = [](pc::Vec3 v) { return pc::Vec2(v.x, v.z); };
  EXPECT_NEAR(glm::distance(flat(fish->GetTransform().Position()), pc::Vec2(2.0f, -20.0f)), 0.0f,
              0.15f);
  const pc::Vec3 pos = character_->fishPocket->GetTransform().Find("Pos")->Position();
  character_->GetTransform().Translate({5.0f, 0.0f, 0.0f});
  pc::Vec3 last = fish->GetTransform().Position();
  while (flying) {
    last = flying->GetTransform().Position();
    Frames(1);
  }
  EXPECT_NEAR(glm::distance(flat(last), flat(pos)), 0.0f, 0.15f);
}

// A fish in the air is delivered by the carry mode of the moment it lands.
struct LandingCase {
  const char* name;
  CarryType atCatch;
  CarryType atLanding;
  int jars;
  bool pulse;
};

class FishLandingTest : public FishPondAreaTest, public testing::WithParamInterface<LandingCase> {};

TEST_P(FishLandingTest, DeliveredByTheModeAtLanding) {
  const LandingCase& c = GetParam();
  Setup(10, {.backPackCatch = 1});  // one fish in the air either way
  character_->carryType = c.atCatch;
  Send(MsgRegisterName::OnFishing);
  Frames(2);
  ASSERT_EQ(RootsNamed(kFish), 1);
  SetPocketMode();  // the pocket at its normal size, so a pulse shows
  character_->carryType = c.atLanding;
  const float peak = PocketPeak(1.5);
  EXPECT_EQ(RootsNamed(kFish), 0);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassFish), c.jars);
  if (c.pulse) {
    EXPECT_NEAR(peak, 1.3f, 0.02f);
  } else {
    EXPECT_EQ(peak, 1.0f);
  }
  EXPECT_NEAR(character_->fishPocket->GetTransform().LocalScale().x, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, FishLandingTest,
                         testing::Values(LandingCase{"PocketThenBackpack", CarryType::Creel,
                                                     CarryType::NonCreel, 1, false},
                                         LandingCase{"BackpackThenPocket", CarryType::NonCreel,
                                                     CarryType::Creel, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- messages and save

TEST_F(FishPondAreaTest, ExitStopsTheCatchForEveryPondAndTellsTheCharacter) {
  FishPondArea& pond = Setup(10);
  FishPondArea& other = MakePond(10, "Pond2");
  Frames(1);
  Drive(other).Enter();
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::OnFishing), 2u);
  int exits = 0;
  character_->OnExitArea.Add([&] { ++exits; });

  driver_->Exit();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::OnFishing), 0u);
  Send(MsgRegisterName::OnFishing);
  EXPECT_EQ(pond.fishCount, 10);
  EXPECT_EQ(other.fishCount, 10);
}

TEST_F(FishPondAreaTest, StayingTellsTheCharacterEveryPhysicsStep) {
  FishPondArea& pond = Setup(10);
  std::vector<pc::SceneObject*> calls;
  character_->OnFishPond.Add([&](pc::SceneObject* o) { calls.push_back(o); });
  const int before = driver_->stays;
  RunSeconds(0.2);
  ASSERT_EQ(static_cast<int>(calls.size()), driver_->stays - before);
  EXPECT_GE(calls.size(), 9u);
  for (pc::SceneObject* o : calls) EXPECT_EQ(o, &pond.Object());
}

TEST_F(FishPondAreaTest, QuitSavesTheCountAndTheTripForgetsIt) {
  FishPondArea& pond = Setup(10);
  SetBackpackMode();
  Send(MsgRegisterName::OnFishing);
  ASSERT_EQ(pond.fishCount, 5);
  world_->RunQuitPass();
  EXPECT_EQ(save_->GetInt("Pond"), 5);

  Send(MsgRegisterName::GoNextIsland);
  EXPECT_FALSE(save_->HasKey("Pond"));
}

TEST_F(FishPondAreaTest, DestroyedPondNoLongerHearsTheTrip) {
  FishPondArea& pond = Setup(10);
  const size_t handlers = Msg::MsgDispatcher::HandlerCount(MsgRegisterName::GoNextIsland);
  world_->Destroy(pond.Object());
  Frames(1);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::GoNextIsland), handlers - 1);
}

// Through the physics: the character's capsule walks into the pond's trigger and fishes it
// empty; the switched-off trigger goes quiet, and the character hears that the pond is done.
TEST_F(FishPondAreaTest, RealContactsEnterFishAndSilenceTheEmptiedPond) {
  MakeWorld();
  MakeCharacter({.physics = true});
  FishPondArea& pond = MakePond(5);
  Frames(1);
  SetBackpackMode();
  int fished = 0;
  character_->OnResourcesFished.Add([&] { ++fished; });
  int stays = 0;
  character_->OnFishPond.Add([&](pc::SceneObject*) { ++stays; });

  RunSeconds(0.1);
  EXPECT_EQ(stays, 0);
  EXPECT_FALSE(pond.characterCtr);
  character_->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
  RunSeconds(0.1);
  ASSERT_EQ(pond.characterCtr.Get(), character_);
  EXPECT_GE(stays, 4);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::OnFishing), 1u);

  Send(MsgRegisterName::OnFishing);
  EXPECT_EQ(pond.fishCount, 0);
  EXPECT_EQ(fished, 1);
  const int staysWhenEmpty = stays;
  RunSeconds(0.2);
  EXPECT_EQ(stays, staysWhenEmpty);
}

}  // namespace
