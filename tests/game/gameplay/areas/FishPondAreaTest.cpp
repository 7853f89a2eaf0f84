#include <gtest/gtest.h>

#include <ostream>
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
    return *MakeArea(name, pctest::PondJson(name, fishCount))->GetComponent<FishPondArea>();
  }
  // A character standing still in a full pond, everything started.
  FishPondArea& SetUpArea(int fishCount, pctest::CharacterOptions options = {}) {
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
  pctest::AreaDriver* driver_ = nullptr;
};

// The effect shows while a fish is launched and hides when the first one lands.
TEST_F(FishPondAreaTest, EffectShowsWithALaunchAndHidesAtTheFirstLanding) {
  FishPondArea& pond = SetUpArea(10);
  SetBackpackMode();
  Send(MsgRegisterName::OnFishing);
  EXPECT_FALSE(pond.effect->ActiveSelf());
  Frames(1);
  EXPECT_TRUE(pond.effect->ActiveSelf());
  RunSeconds(0.9);
  EXPECT_TRUE(pond.effect->ActiveSelf());
  RunSeconds(0.15);
  EXPECT_FALSE(pond.effect->ActiveSelf());  // four fish are still in the air
  EXPECT_GT(RootsNamed(kFish), 0);
}

// A fish leaves from the pond and lands on the pocket's "Pos", fixed at launch: the
// character walking off meanwhile does not move the landing point.
TEST_F(FishPondAreaTest, FishFlyFromThePondToWherePosWasAtLaunch) {
  FishPondArea& pond = SetUpArea(10);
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

// A fish in the air lands where its amount went, whatever the carry mode is by then: a
// backpack catch becomes a jar even on a hidden backpack, a pocket catch pulses the pocket
// only while the pocket is shown. Jars and the backpack's amount always agree.
struct LandingCase {
  const char* name;
  CarryType atCatch;
  CarryType atLanding;
  float pocketFish;
  int jars;
  float peakScale;  // the pocket's largest scale while the fish flies and lands
};

void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class FishLandingTest : public FishPondAreaTest, public testing::WithParamInterface<LandingCase> {};

TEST_P(FishLandingTest, LandsOnTheCarrierOfTheCatch) {
  const LandingCase& c = GetParam();
  SetUpArea(10, {.backPackCatch = 1});  // one fish in the air either way
  ASSERT_EQ(character_->carryType, CarryType::NonCreel);
  if (c.atCatch != character_->carryType) character_->ChangedCarryType();
  Send(MsgRegisterName::OnFishing);
  Frames(2);
  ASSERT_EQ(RootsNamed(kFish), 1);
  if (c.atLanding != character_->carryType) character_->ChangedCarryType();
  const float shownScale = character_->fishPocket->GetTransform().LocalScale().x;
  const float peak = PocketPeak(1.5);
  EXPECT_EQ(RootsNamed(kFish), 0);
  EXPECT_EQ(character_->fishPocket->pocketData->Amount(), c.pocketFish);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassFish), c.jars);
  EXPECT_EQ(character_->backPack->backPackData->FishAmount(), static_cast<float>(c.jars));
  EXPECT_NEAR(peak, c.peakScale, 0.02f);
  // The pocket ends as the carry mode shows it.
  EXPECT_NEAR(character_->fishPocket->GetTransform().LocalScale().x, shownScale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FishLandingTest,
    testing::Values(
        LandingCase{"Pocket", CarryType::Creel, CarryType::Creel, 1.0f, 0, 1.3f},
        LandingCase{"Backpack", CarryType::NonCreel, CarryType::NonCreel, 0.0f, 1, 0.0f},
        LandingCase{"PocketThenBackpack", CarryType::Creel, CarryType::NonCreel, 1.0f, 0, 0.0f},
        LandingCase{"BackpackThenPocket", CarryType::NonCreel, CarryType::Creel, 0.0f, 1, 1.0f}),
    [](const auto& instance) { return std::string(instance.param.name); });

// --- messages and save

TEST_F(FishPondAreaTest, StayingTellsTheCharacterEveryPhysicsStep) {
  FishPondArea& pond = SetUpArea(10);
  std::vector<pc::SceneObject*> calls;
  character_->OnFishPond.Add([&](pc::SceneObject* o) { calls.push_back(o); });
  const int before = driver_->stays;
  RunSeconds(0.2);
  ASSERT_EQ(static_cast<int>(calls.size()), driver_->stays - before);
  EXPECT_GE(calls.size(), 9u);
  for (pc::SceneObject* o : calls) EXPECT_EQ(o, &pond.Object());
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
