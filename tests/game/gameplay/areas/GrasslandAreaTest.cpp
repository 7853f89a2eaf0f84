/*
 * Checks how insects are caught in a grassland and carried away. SetUpArea builds the world, the
 * character and the grassland, then enters the area through a driver; after that a test sends
 * OnInsecting and steps frames. The message books the catch at once on the insect net or the
 * backpack, depending on the carry mode, while the insect's flight and landing follow over later
 * frames. Several tests use that gap by switching the mode in mid-air. The last two cover a net
 * that is still hidden when the catch is booked.
 */
#include <gtest/gtest.h>

#include <ostream>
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

class GrasslandAreaTest : public pctest::AreaWorldTest {
 protected:
  GrasslandArea& MakeGrassland(int insectCount, const std::string& name = "Meadow") {
    return *MakeArea(name, pctest::GrasslandJson(name, insectCount))->GetComponent<GrasslandArea>();
  }
  // A character, with the net unless told otherwise, standing still in the grassland.
  GrasslandArea& SetUpArea(int insectCount, bool hasNet = true,
                           pctest::CharacterOptions options = {}) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::AddInsect);
    MakeCharacter(options);
    GrasslandArea& grassland = MakeGrassland(insectCount);
    Frames(1);
    // Set after the first frame, when the character has read its save, so that the read cannot
    // replace the value.
    character_->isHasInsectNet = hasNet;
    driver_ = &Drive(grassland);
    driver_->Enter();
    // Drops what start-up and entering sent, so that a test counts its own messages.
    spy_->deliveries.clear();
    return grassland;
  }
  // Set by SetUpArea and null before it; its stays counter shows whether physics steps reached the
  // area.
  pctest::AreaDriver* driver_ = nullptr;
};

TEST_F(GrasslandAreaTest, WithoutTheNetNothingHappens) {
  GrasslandArea& grassland = SetUpArea(10, /*hasNet=*/false);
  int glassLand = 0;
  character_->OnGlassLand.Add([&](pc::SceneObject*) { ++glassLand; });
  RunSeconds(0.2);
  // Proves that the stays did arrive, so the zero below comes from the missing net and not from an
  // idle driver.
  EXPECT_GT(driver_->stays, 0);
  EXPECT_EQ(glassLand, 0);

  // A stray message is ignored in either mode.
  for (const CarryType mode : {CarryType::Creel, CarryType::NonCreel}) {
    character_->carryType = mode;
    Send(MsgRegisterName::OnInsecting);
  }
  EXPECT_EQ(grassland.insectCount, 10);
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddInsect), 0);
  // Watches a further 0.3 seconds, since a launch could come some frames after the message.
  EXPECT_TRUE(LaunchTimes(kInsect, 0.3).empty());

  // Once the net is bought the same stay notifies the character with the grassland.
  character_->isHasInsectNet = true;
  // From here on the flag is the only thing changed: the character has not moved or entered again.
  std::vector<pc::SceneObject*> seen;
  character_->OnGlassLand.Add([&](pc::SceneObject* o) { seen.push_back(o); });
  RunSeconds(0.1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), &grassland.Object());
}

// Seen from above: an insect starts at the net's "Position" and lands on the pocket itself,
// not on its "Pos" child.
TEST_F(GrasslandAreaTest, InsectsFlyFromTheNetToThePocket) {
  SetUpArea(10);
  SetBackpackMode();
  // In backpack mode the hidden pocket has scale 0, which would draw "Pos" onto the pocket's own
  // position and leave the two landing points impossible to tell apart.
  character_->fishPocket->GetTransform().SetLocalScale(pc::Vec3(1.0f));  // "Pos" off centre
  Send(MsgRegisterName::OnInsecting);
  Frames(1);
  pc::SceneObject* insect = world_->Find(kInsect);
  ASSERT_NE(insect, nullptr);
  // Turns false once the insect is destroyed on landing, which ends the loop below; the raw
  // pointer could not tell.
  const pc::Ref<pc::SceneObject> flying(insect);
  auto flat = [](pc::Vec3 v) { return pc::Vec2(v.x, v.z); };
  const pc::Vec3 start = character_->insectNet->GetTransform().Find("Position")->Position();
  EXPECT_NEAR(glm::distance(flat(insect->GetTransform().Position()), flat(start)), 0.0f, 0.05f);
  pc::Vec3 last = insect->GetTransform().Position();
  while (flying) {
    // Read before stepping, because the insect may be gone after the frame. The value left at the
    // end is its last position in flight.
    last = flying->GetTransform().Position();
    Frames(1);
  }
  const pc::Transform& pocket = character_->fishPocket->GetTransform();
  EXPECT_NEAR(glm::distance(flat(last), flat(pocket.Position())), 0.0f, 0.05f);
  EXPECT_GT(glm::distance(flat(last), flat(pocket.Find("Pos")->Position())), 0.2f);
}

// In pocket mode the landing insect pulses the fish pocket, never the net.
TEST_F(GrasslandAreaTest, PocketLandingPulsesThePocketNotTheNet) {
  SetUpArea(10);
  SetPocketMode();
  const pc::Vec3 netScale = character_->insectNet->GetTransform().LocalScale();
  Send(MsgRegisterName::OnInsecting);
  // The shown pocket has scale 1, and the landing pulse lifts it to 1.3.
  EXPECT_NEAR(PocketPeak(0.8), 1.3f, 0.02f);
  EXPECT_EQ(character_->insectNet->GetTransform().LocalScale(), netScale);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassInsect), 0);
}

// An insect in the air lands where its amount went, whatever the carry mode is by then; the
// backpack's jars always match its amount, and a hidden pocket is never pulsed into view.
struct InsectLandingCase {
  const char* name;
  CarryType atCatch;
  CarryType atLanding;
  float netInsects;
  int jars;
  // The pocket's largest scale until after the landing: 0 means it stayed hidden, 1 that it was
  // shown without a pulse. A pulse would reach 1.3.
  float peakScale;
};

void PrintTo(const InsectLandingCase& c, std::ostream* os) { *os << c.name; }

class InsectLandingTest : public GrasslandAreaTest,
                          public testing::WithParamInterface<InsectLandingCase> {};

TEST_P(InsectLandingTest, LandsOnTheCarrierOfTheCatch) {
  const InsectLandingCase& c = GetParam();
  // With a backpack catch of one, a single insect flies in either mode, so the expected amounts
  // are 1 and 0.
  SetUpArea(10, true, {.backPackCatch = 1});
  ASSERT_EQ(character_->carryType, CarryType::NonCreel);
  // ChangedCarryType toggles, so it is called only when the mode differs. "PocketThenBackpack"
  // toggles here and again before the landing; "BackpackThenPocket" toggles only the second time.
  if (c.atCatch != character_->carryType) character_->ChangedCarryType();
  Send(MsgRegisterName::OnInsecting);
  Frames(2);
  ASSERT_EQ(RootsNamed(kInsect), 1);
  if (c.atLanding != character_->carryType) character_->ChangedCarryType();
  // Taken after the switch and before the landing, so it is the resting scale the pocket must
  // return to.
  const float shownScale = character_->fishPocket->GetTransform().LocalScale().x;
  const float peak = PocketPeak(1.0);
  EXPECT_EQ(RootsNamed(kInsect), 0);
  // The net may have no record yet, which counts as an amount of 0.
  const auto& net = character_->insectNet->insectNetData;
  EXPECT_EQ(net ? net->Amount() : 0.0f, c.netInsects);
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassInsect), c.jars);
  EXPECT_EQ(character_->backPack->backPackData->InsectAmount(), static_cast<float>(c.jars));
  EXPECT_NEAR(peak, c.peakScale, 0.02f);
  EXPECT_NEAR(character_->fishPocket->GetTransform().LocalScale().x, shownScale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, InsectLandingTest,
                         testing::Values(InsectLandingCase{"PocketThenBackpack", CarryType::Creel,
                                                           CarryType::NonCreel, 1.0f, 0, 0.0f},
                                         InsectLandingCase{"BackpackThenPocket",
                                                           CarryType::NonCreel, CarryType::Creel,
                                                           0.0f, 1, 1.0f}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(GrasslandAreaTest, PocketCatchIntoANetNeverShownMakesItsRecordFromTheSave) {
  struct Case {
    bool savedLevel;
    int expectedLevel;
    float expectedAmount;
  };
  // The case without a level has to run first, because the level saved by the second stays in the
  // save. Level 1 catches one insect at a time and level 21 two, so the grassland is left with 9
  // and then 8.
  for (const Case c : {Case{false, 1, 1.0f}, Case{true, 21, 2.0f}}) {
    SCOPED_TRACE(c.savedLevel ? "saved level" : "no level");
    if (c.savedLevel) OpenSave()->SetInt("InsectNetLevel", 21);
    GrasslandArea& grassland = SetUpArea(10, true, {.netActive = false});
    // The net starts inactive and so has no record; the catch below has to create it.
    ASSERT_FALSE(character_->insectNet->insectNetData);
    SetPocketMode();
    Send(MsgRegisterName::OnInsecting);
    ASSERT_TRUE(character_->insectNet->insectNetData);
    EXPECT_EQ(character_->insectNet->insectNetData->Level(), c.expectedLevel);
    EXPECT_EQ(character_->insectNet->insectNetData->Amount(), c.expectedAmount);
    EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect).back(), c.expectedAmount);
    EXPECT_EQ(grassland.insectCount, 10 - static_cast<int>(c.expectedAmount));
    // Each round builds a new world, so the old one and the game's state are torn down first.
    world_.reset();
    Pebblecove::ShutdownGame();
  }
}

// The net handed over after catches were made into its hidden record keeps them: showing it
// must not read the save over what it holds.
TEST_F(GrasslandAreaTest, NetShownAfterAHiddenCatchKeepsTheCatch) {
  OpenSave()->SetInt("InsectAmount", 3);
  SetUpArea(10, true, {.netActive = false});
  SetPocketMode();
  Send(MsgRegisterName::OnInsecting);
  Send(MsgRegisterName::OnInsecting);
  // The record starts from the saved 3 and each catch at level 1 adds one: 3 + 1 + 1 = 5. Reading
  // the saved 3 again when the net is shown would lose both catches.
  ASSERT_EQ(character_->insectNet->insectNetData->Amount(), 5.0f);

  Send(MsgRegisterName::GetInsectNet);
  Frames(1);
  ASSERT_TRUE(character_->insectNet->Object().ActiveSelf());
  EXPECT_EQ(character_->insectNet->insectNetData->Level(), 1);
  EXPECT_EQ(character_->insectNet->insectNetData->Amount(), 5.0f);
  // AddInsect carries the new total, not the number just caught.
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect).back(), 5.0f);
}

}  // namespace
