/*
 * Drives the pocket, the net and the backpack in a small world and checks what they hold, what
 * they report and what they take from the save. Each test writes its save keys first, because the
 * carriers read them when they start; then a helper makes the world, sets the spy listening and
 * adds the component. One frame later the component has started and its reports lie in the spy's
 * record. From there the tests call the carrier directly or send it messages, and compare its data
 * record with the last reported value.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/gameplay/BackPack.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::BackPack;
using Pebblecove::GameLogic::FishPocket;
using Pebblecove::GameLogic::InsectNet;

class CarrierTest : public pctest::GameWorldTest {
 protected:
  // Any save keys a test needs must be written before this call. The spy listens before the pocket
  // exists, so the reports made while it starts are recorded too; the one frame is what lets it
  // start and fill pocketData.
  FishPocket& MakePocket() {
    pc::World& world = MakeWorld();
    spy_->Listen(MsgRegisterName::ShowFishAmount);
    spy_->Listen(MsgRegisterName::AddInsect);
    auto& pocket = world.CreateObject("FishPocket").AddComponent<FishPocket>();
    Frames(1);
    return pocket;
  }
};

TEST_F(CarrierTest, FreshPocketStartsAtLevelOneWithNothingAndReportsIt) {
  FishPocket& pocket = MakePocket();
  EXPECT_EQ(pocket.pocketData->Level(), 1);
  EXPECT_EQ(pocket.pocketData->Amount(), 0.0f);
  // Two reports come from one start: the fresh record's zero, then the amount taken from the save,
  // which is also zero here. The net test further down shows the same pair as 0 and 9.
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(CarrierTest, SavedPocketIsRestoredAndReportedAtStart) {
  OpenSave()->SetInt("FishPocketLevel", 3);
  OpenSave()->SetInt("FishAmount", 7);
  FishPocket& pocket = MakePocket();
  EXPECT_EQ(pocket.pocketData->Level(), 3);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount).back(), 7.0f);

  // At level 3 every tenth catch is double. From the saved 7, nine single catches give 16, and the
  // tenth adds 2 to make 18. The count towards the extra fish starts afresh with the run, whatever
  // amount was saved.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pocket.AddFishPackeAmount(), 1);
  EXPECT_EQ(pocket.pocketData->Amount(), 16.0f);
  EXPECT_EQ(pocket.AddFishPackeAmount(), 2);
  EXPECT_EQ(pocket.pocketData->Amount(), 18.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount).back(), 18.0f);
}

// Which catches of a run bring two fish instead of one, by level.
struct YieldCase {
  int level;
  int catches;
  std::vector<int> doubles;  // 1-based catch numbers that add 2
};

// GoogleTest finds this by argument lookup and prints the level in failure messages in place of
// the raw bytes of the struct.
void PrintTo(const YieldCase& c, std::ostream* os) { *os << "level " << c.level; }

// CarrierTest already brings the test base class, so only the parameter interface is added here;
// TestWithParam would bring in a second one.
class YieldTest : public CarrierTest, public testing::WithParamInterface<YieldCase> {};

// Records which catches were double and sums the yields separately, so both the position of the
// extras and the stored total are checked. At level 2, 45 catches with extras at 21 and 41 must
// leave 47 in the pocket; at level 11, seven catches with three extras leave 10.
TEST_P(YieldTest, ExtraFishFallWhereTheFloatSumsPutThem) {
  const YieldCase& c = GetParam();
  OpenSave()->SetInt("FishPocketLevel", c.level);
  FishPocket& pocket = MakePocket();
  std::vector<int> doubles;
  float expected = 0.0f;
  for (int i = 1; i <= c.catches; ++i) {
    const int caught = pocket.AddFishPackeAmount();
    // Stops at the first odd yield, since the list of doubles would mean nothing after it.
    ASSERT_TRUE(caught == 1 || caught == 2) << "catch " << i;
    if (caught == 2) doubles.push_back(i);
    expected += static_cast<float>(caught);
  }
  EXPECT_EQ(doubles, c.doubles);
  EXPECT_EQ(pocket.pocketData->Amount(), expected);
}

// The positions are exact results of float addition and not of a plain division: level 2 doubles
// at 21 and 41, not at 20 and 40, and level 11 first at 3 and then at every second catch. Changing
// the order or type of the sums in the pocket can move them.
INSTANTIATE_TEST_SUITE_P(Levels, YieldTest,
                         testing::Values(YieldCase{1, 30, {}}, YieldCase{2, 45, {21, 41}},
                                         YieldCase{3, 30, {10, 20, 30}},
                                         YieldCase{5, 15, {5, 10, 15}},
                                         YieldCase{11, 7, {3, 5, 7}}),
                         [](const auto& instance) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so each level can appear once in the list.
                           return "Level" + std::to_string(instance.param.level);
                         });

TEST_F(CarrierTest, EveryCatchIsDoubleAtLevelTwentyOne) {
  OpenSave()->SetInt("FishPocketLevel", 21);
  FishPocket& pocket = MakePocket();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pocket.AddFishPackeAmount(), 2);
}

TEST_F(CarrierTest, MinusGoesBelowZeroAndLevelUpShowsNothing) {
  FishPocket& pocket = MakePocket();
  pocket.pocketData->SetAmount(2.0f);
  // The handler runs inside the send, so the result can be read without a frame: 2 - 3 = -1,
  // stored and reported as it is.
  Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::MinusFishAmount,
                                   Msg::MsgArgs::Of(3));
  EXPECT_EQ(pocket.pocketData->Amount(), -1.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount).back(), -1.0f);

  // Counted just before the level message, so the comparison covers that message alone.
  const int reports = spy_->Count(MsgRegisterName::ShowFishAmount);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::AddFishPocketLevel);
  EXPECT_EQ(pocket.pocketData->Level(), 2);
  EXPECT_EQ(spy_->Count(MsgRegisterName::ShowFishAmount), reports);
}

TEST_F(CarrierTest, DisabledPocketNoLongerHearsItsMessages) {
  FishPocket& pocket = MakePocket();
  pocket.SetEnabled(false);
  // Zero also shows that nothing else in this small world listens for these messages, so the count
  // speaks for the pocket alone.
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::MinusFishAmount), 0u);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::AddFishPocketLevel), 0u);
}

TEST_F(CarrierTest, NetThatWasNeverActiveMakesItsRecordFromTheSaveOnFirstCatch) {
  OpenSave()->SetInt("InsectNetLevel", 21);
  OpenSave()->SetInt("InsectAmount", 4);
  pc::World& world = MakeWorld();
  spy_->Listen(MsgRegisterName::AddInsect);
  pc::SceneObject& holder = world.CreateObject("InsectNet");
  // The object is switched off before the net is added, so the net does not start and
  // insectNetData is still empty after the frame.
  holder.SetActive(false);
  auto& net = holder.AddComponent<InsectNet>();
  Frames(1);
  ASSERT_FALSE(net.insectNetData);

  // The first catch has to build the record before it can count. Level 21 yields 2, so the saved 4
  // becomes 6, and that sum is the only report: the usual pair from the start never came.
  EXPECT_EQ(net.AddInsectNetCount(), 2);
  ASSERT_TRUE(net.insectNetData);
  EXPECT_EQ(net.insectNetData->Level(), 21);
  EXPECT_EQ(net.insectNetData->Amount(), 6.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect), (std::vector<float>{6.0f}));
}

TEST_F(CarrierTest, NetRestoresAndReportsItsSavedAmountWhenItStarts) {
  OpenSave()->SetInt("InsectAmount", 9);
  pc::World& world = MakeWorld();
  spy_->Listen(MsgRegisterName::AddInsect);
  auto& net = world.CreateObject("InsectNet").AddComponent<InsectNet>();
  Frames(1);
  // No level key was saved, so the level falls back to 1.
  EXPECT_EQ(net.insectNetData->Level(), 1);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect), (std::vector<float>{0.0f, 9.0f}));
}

// The backpack on a character: two stack parents, capacity from the case.
class BackPackTest : public pctest::GameWorldTest {
 protected:
  // Only the height of backCapacity varies: it is the number of jars in a column. The two stacks
  // are named in the data and found among the children. As with the pocket, the spy listens before
  // the object is built.
  BackPack& MakeBackPack(float capacityY) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowFishAmount);
    spy_->Listen(MsgRegisterName::AddInsect);
    pc::SceneObject* root = Build("BackPackFixture", {
        {"name", "BackPack"},
        {"components", {{{"type", "BackPack"},
                         {"backCapacity", {1, capacityY, 1}},
                         {"transFish", "FishStack"},
                         {"transInsect", "InsectStack"}}}},
        {"children", {{{"name", "FishStack"}}, {{"name", "InsectStack"}}}},
    });
    Frames(1);
    return *root->GetComponent<BackPack>();
  }
  // Local to the stack, so the result does not change when the whole stack is shifted sideways.
  static pc::Vec3 JarAt(const pc::Transform& stack, int index) {
    return stack.GetChild(index)->LocalPosition();
  }
};

TEST_F(BackPackTest, JarsFillColumnsUpwardThenStepBack) {
  BackPack& pack = MakeBackPack(3.0f);
  for (int i = 0; i < 4; ++i) pack.CreateGlass(BackPack::kGlassFish);
  const pc::Transform& stack = *pack.transFish;
  // With a height of 3, jar i sits at y = (i % 3) * 0.22 and z = -(i / 3) * 0.28. Jar index 2 is
  // at 0.44, and index 3 starts the next column at z = -0.28.
  const std::vector<pc::Vec3> slots = {{0, 0, 0}, {0, 0.22f, 0}, {0, 0.44f, 0}, {0, 0, -0.28f}};
  ASSERT_EQ(stack.ChildCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(glm::distance(JarAt(stack, i), slots[i]), 0.0f, 1e-5f) << "jar " << i;
  }
  EXPECT_EQ(stack.GetChild(0)->Object().Name(), "GlassFish(Clone)");
  // With one kind carried, its stack stays in the middle.
  EXPECT_EQ(pack.transFish->LocalPosition(), pc::Vec3(0.0f));

  // Taking jar 4 then jar 3 and adding one puts the new jar in jar 3's slot.
  for (int i = 0; i < 2; ++i) pack.GetFish(BackPack::kGlassFish)->GetTransform().SetParent(nullptr, true);
  // Two jars are left, so the next index is 2 and the height is 2 * 0.22 = 0.44.
  pack.CreateGlass(BackPack::kGlassFish);
  EXPECT_NEAR(glm::distance(JarAt(stack, 2), slots[2]), 0.0f, 1e-5f);
}

// The stacks are moved, not the jars: the insect stack goes to x = -0.15 and the fish stack to
// 0.15, while the jar inside stays at its local zero.
TEST_F(BackPackTest, SecondKindMovesBothStacksApart) {
  BackPack& pack = MakeBackPack(3.0f);
  pack.CreateGlass(BackPack::kGlassFish);
  pack.CreateGlass(BackPack::kGlassInsect);
  EXPECT_EQ(pack.transInsect->LocalPosition(), pc::Vec3(-0.15f, 0.0f, 0.0f));
  EXPECT_EQ(pack.transFish->LocalPosition(), pc::Vec3(0.15f, 0.0f, 0.0f));
  EXPECT_EQ(JarAt(*pack.transInsect, 0), pc::Vec3(0.0f));
}

TEST_F(BackPackTest, CapacityOneStartsAColumnPerJar) {
  BackPack& pack = MakeBackPack(1.0f);
  for (int i = 0; i < 3; ++i) pack.CreateGlass(BackPack::kGlassInsect);
  // Index 2 with one jar per column is two steps back: 2 * 0.28 = 0.56.
  EXPECT_NEAR(JarAt(*pack.transInsect, 2).z, -0.56f, 1e-5f);
  EXPECT_EQ(JarAt(*pack.transInsect, 2).y, 0.0f);
}

TEST_F(BackPackTest, EmptyOrUnknownStackGivesNothingAndKeepsItsSlot) {
  BackPack& pack = MakeBackPack(3.0f);
  EXPECT_EQ(pack.GetFish(BackPack::kGlassFish), nullptr);
  EXPECT_EQ(pack.GetFish("Shell"), nullptr);
  EXPECT_EQ(pack.GetFish(""), nullptr);
  pack.CreateGlass("Shell");  // no jar for an unknown kind
  EXPECT_EQ(pack.JarCount("Shell"), 0);
  // The failed takes above must not have lowered the slot index, so this first jar lands at the
  // stack's origin.
  pack.CreateGlass(BackPack::kGlassFish);
  EXPECT_EQ(JarAt(*pack.transFish, 0), pc::Vec3(0.0f));
}

TEST_F(BackPackTest, AmountsAreReportedAndUnclamped) {
  BackPack& pack = MakeBackPack(3.0f);
  pack.backPackData->SetFishAmount(2.0f);
  // 2 + 5 = 7 is reported here; the later message takes 9 and leaves -2, as nothing holds the
  // amount at zero.
  pack.AddFishCount(5);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount).back(), 7.0f);
  EXPECT_EQ(pack.JarCount(BackPack::kGlassFish), 0);  // jars come as the fish land
  pack.AddInsectNetCount(2);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect).back(), 2.0f);
  Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::MinusFishAmount,
                                   Msg::MsgArgs::Of(9));
  EXPECT_EQ(pack.backPackData->FishAmount(), -2.0f);
}

TEST_F(BackPackTest, CarriedAmountsSurviveARestartWithTheirJars) {
  {
    BackPack& pack = MakeBackPack(3.0f);
    pack.AddFishCount(4);
    pack.AddInsectNetCount(2);
    // The quit pass writes the amounts, so it has to run before the world is destroyed. The inner
    // block also ends the old pack reference, which would dangle after the reset.
    world_->RunQuitPass();
    world_.reset();
  }
  BackPack& pack = MakeBackPack(3.0f);
  EXPECT_EQ(pack.backPackData->FishAmount(), 4.0f);
  EXPECT_EQ(pack.backPackData->InsectAmount(), 2.0f);
  // The first run made no jars, because no fish landed in it. These four are built from the
  // restored amount at start.
  EXPECT_EQ(pack.JarCount(BackPack::kGlassFish), 4);
  EXPECT_EQ(pack.JarCount(BackPack::kGlassInsect), 2);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount).back(), 4.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect).back(), 2.0f);
}

}  // namespace
