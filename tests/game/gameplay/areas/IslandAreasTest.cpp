// The first island's areas restoring a previous run's save through the real level build.

#include <gtest/gtest.h>

#include "engine/motion/Walker.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::GrasslandArea;
using Pebblecove::GameLogic::LadderArea;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::SellInsectArea;

// Both helpers look objects up by scene path in the current world, so the tests call them only
// after StartGame has built the island.
class IslandAreasTest : public pctest::GameFixture {
 protected:
  // Null means either that the path is wrong or that the object lacks the component. Callers
  // assert the pointers before using them.
  template <class T>
  T* Area(const char* path) {
    pc::SceneObject* object = World().FindByPath(path);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
  }
  bool Shown(const char* path) {
    pc::SceneObject* object = World().FindByPath(path);
    // A wrong path has to fail here, because a plain false would let an EXPECT_FALSE on this
    // helper pass.
    if (object == nullptr) ADD_FAILURE() << "no " << path;
    // ActiveSelf is the object's own switch. It can be true under a hidden parent, so visibility
    // through the parents is checked with ActiveInHierarchy instead.
    return object != nullptr && object->ActiveSelf();
  }
};

TEST_F(IslandAreasTest, FreshIslandShowsTheScenePrices) {
  StartGame();
  auto* pond = Area<FishPondArea>("Levels/Level0/Areas/FishPond1");
  auto* grassland = Area<GrasslandArea>("Levels/Level0/Areas/Grassland1");
  auto* fishShop = Area<SellFishArea>("Levels/Level0/Areas/FishShop1/SellFishCollider");
  auto* insectShop = Area<SellInsectArea>("Levels/Level0/Areas/InsectShop1/SellInsectCollider");
  ASSERT_TRUE(pond && grassland && fishShop && insectShop);
  EXPECT_EQ(pond->textMesh->Text(), "80");
  EXPECT_EQ(grassland->textMesh->Text(), "60");
  EXPECT_EQ(fishShop->textUnLock->Text(), "10");
  EXPECT_EQ(insectShop->textUnLock->Text(), "10");
  EXPECT_EQ(fishShop->areaLockState, AreaLockState::Locked);
  EXPECT_TRUE(Shown("Levels/Level0/Areas/FishShop1/LockCir"));
}

TEST_F(IslandAreasTest, PreviousRunIsRestoredWhenTheIslandIsBuilt) {
  {
    // The block ends this handle's scope before StartGame, so the values are in place when the
    // areas are built.
    auto save = OpenSave();
    save->SetInt("FishPond1", 0);
    save->SetInt("Grassland2", 12);  // on the plateau, always on show
    save->SetBool("FishShop1", false);
    // The key is the shop's name followed by the field's name. Of the scene's price of 10, 4 fish
    // are still to be delivered.
    save->SetInt("FishShop1unLockFishAmount", 4);
    save->SetBool("InsectShop1", true);
  }
  StartGame();
  auto* pond = Area<FishPondArea>("Levels/Level0/Areas/FishPond1");
  auto* grassland = Area<GrasslandArea>("Levels/Level0/Areas/Grassland2");
  auto* fishShop = Area<SellFishArea>("Levels/Level0/Areas/FishShop1/SellFishCollider");
  auto* insectShop = Area<SellInsectArea>("Levels/Level0/Areas/InsectShop1/SellInsectCollider");
  ASSERT_TRUE(pond && grassland && fishShop && insectShop);

  EXPECT_EQ(pond->textMesh->Text(), "0");
  // An emptied pond also loses its collider, so it can no longer be entered.
  EXPECT_FALSE(pond->GetComponent<pc::BoxCollider>()->Enabled());
  EXPECT_EQ(grassland->textMesh->Text(), "12");
  EXPECT_EQ(grassland->resAmount, 12);

  // The locked fish shop waits hidden for the guide; once shown it asks what is left.
  EXPECT_EQ(fishShop->unLockFishAmount, 4);
  EXPECT_EQ(fishShop->areaLockState, AreaLockState::Locked);
  EXPECT_FALSE(fishShop->Object().ActiveInHierarchy());
  World().FindByPath("Levels/Level0/Areas/FishShop1")->SetActive(true);
  // The label is read only after a frame has run with the shop shown.
  session_->Frame(kFrame);
  EXPECT_EQ(fishShop->textUnLock->Text(), "4");

  EXPECT_EQ(insectShop->areaLockState, AreaLockState::UnLock);
  EXPECT_TRUE(Shown("Levels/Level0/Areas/InsectShop1/Boat"));
  EXPECT_FALSE(Shown("Levels/Level0/Areas/InsectShop1/LockCir"));
  // Its chest was never opened, so it is there to be opened still.
  EXPECT_TRUE(Shown("Levels/Level0/Areas/InsectShop1/ChestB1"));

  // Quitting writes it all back.
  QuitGame();
  auto save = OpenSave();
  EXPECT_EQ(save->GetInt("FishPond1"), 0);
  // Nothing was caught in this run, so the restored 12 must come back unchanged.
  EXPECT_EQ(save->GetInt("Grassland2"), 12);
  EXPECT_EQ(save->GetInt("FishShop1unLockFishAmount"), 4);
  EXPECT_EQ(save->GetBool("InsectShop1"), true);
}

// --- the ladder up the plateau, with the real walker and physics

class PlateauClimbTest : public IslandAreasTest {
 protected:
  // Writes the save first, then starts the game and gathers what the climb tests measure against.
  // It returns void because the ASSERT macros leave the function with a plain return.
  void Boot(bool ladderOpen) {
    {
      auto save = OpenSave();
      save->SetBool("IsFirstEnterGame", true);  // no camera flight at the start
      if (ladderOpen) {
        save->SetBool("Ladder1", true);
      } else {
        save->SetInt("Ladder1unlockCoin", 50);  // shown, still to pay, and no coins
      }
    }
    StartGame();
    player_ = World().FindWithTag("Player");
    ASSERT_NE(player_, nullptr);
    walker_ = player_->GetComponent<pc::Walker>();
    ladder_ = Area<LadderArea>("Levels/Level0/Areas/Ladder1");
    pc::SceneObject* cliff = World().FindByPath("Levels/Level0/Plateau/Cliff");
    ASSERT_TRUE(walker_ && ladder_ && cliff);
    // Either saved state, opened or partly paid, must be enough to bring the ladder into view.
    ASSERT_TRUE(ladder_->Object().ActiveInHierarchy());
    const pc::Vec3 middle = cliff->GetTransform().Position();
    const pc::Vec3 size = cliff->GetTransform().LossyScale();
    // The cliff is taken as an unrotated box one unit wide before scaling, so half its scale on
    // either side of the middle gives its corners. A middle at y = 2 with a scale of 4 would span
    // 0 to 4.
    low_ = middle - size * 0.5f;
    high_ = middle + size * 0.5f;
    foot_ = ladder_->GetTransform().Position();
  }
  void Teleport(pc::Vec3 at) { player_->GetTransform().SetPosition(at); }
  // The direction stays in force until it is set again, so each walk ends with a zero direction.
  void Steer(pc::Vec2 direction) { pc::Joystick::Find(World())->SetScriptDirection(direction); }
  // The small margin absorbs rounding in the summed frame times, which could otherwise add one
  // frame too many.
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) session_->Frame(kFrame);
  }
  pc::Vec3 At() const { return player_->GetTransform().Position(); }
  // Walking again on its own feet, as after any climb.
  void ExpectWalking() const {
    // A climb switches these parts over, so each is checked separately: a character can stand in
    // the right place and still be unable to walk.
    EXPECT_TRUE(walker_->Enabled());
    EXPECT_TRUE(player_->GetComponent<pc::WalkerMover>()->Enabled());
    EXPECT_FALSE(player_->GetComponent<pc::RigidBody>()->isKinematic);
    EXPECT_EQ(walker_->currentControllerState, pc::ControllerState::Grounded);
    EXPECT_FLOAT_EQ(walker_->gravity, 30.0f);
  }
  void ExpectOnThePlateau() const {
    const pc::Vec3 at = At();
    EXPECT_NEAR(at.y, high_.y, 0.15f) << "stands on the top";
    // The margin rules out a character that merely balances on the south edge.
    EXPECT_GT(at.z, low_.z + 0.4f) << "past the edge";
    EXPECT_LT(at.z, high_.z);
    EXPECT_GT(at.x, low_.x);
    EXPECT_LT(at.x, high_.x);
  }

  // The pointers belong to the running game and are fetched again by every Boot.
  pc::SceneObject* player_ = nullptr;
  pc::Walker* walker_ = nullptr;
  LadderArea* ladder_ = nullptr;
  pc::Vec3 low_{0.0f};
  pc::Vec3 high_{0.0f};
  pc::Vec3 foot_{0.0f};
};

TEST_F(PlateauClimbTest, OpenLadderTakesTheCharacterUpOntoThePlateau) {
  // Offsets are relative to the ladder's foot, with south towards smaller z. The first case does
  // not steer at all, so standing in the volume must be enough to start the climb.
  const struct {
    const char* how;
    pc::Vec3 from;  // from the ladder's foot
    pc::Vec2 steer;
    double steerFor;
  } cases[] = {
      {"put at the foot", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, 0.0},
      {"walking up to it from the south", {0.0f, 0.0f, -5.0f}, {0.0f, 1.0f}, 1.0},
      {"walking along the wall from the west", {-3.5f, 0.0f, 0.55f}, {1.0f, 0.0f}, 0.6},
      {"walking along the wall from the east", {3.5f, 0.0f, 0.55f}, {-1.0f, 0.0f}, 0.6},
  };
  for (const auto& c : cases) {
    // Names the case in failure messages, since all four share the same checks.
    SCOPED_TRACE(c.how);
    Boot(true);
    EXPECT_EQ(ladder_->areaLockState, AreaLockState::UnLock);
    EXPECT_LT(foot_.z, low_.z) << "the ladder stands in front of the south face";
    Teleport(foot_ + c.from);
    Steer(c.steer);
    RunFor(c.steerFor);
    Steer({0.0f, 0.0f});
    // The joystick is released by now, so the ladder alone has to finish the climb and set the
    // character down.
    RunFor(5.0);
    ExpectOnThePlateau();
    ExpectWalking();
    QuitGame();
  }
}

TEST_F(PlateauClimbTest, FromThePlateauTheWayDownIsOverTheEdge) {
  Boot(true);
  Teleport(foot_);
  RunFor(5.0);
  ExpectOnThePlateau();
  // Back over the ladder's top the climb-over pushes the character onto the plateau again.
  Steer({0.0f, -1.0f});
  RunFor(1.5);
  Steer({0.0f, 0.0f});
  RunFor(1.0);
  ExpectOnThePlateau();
  // Beside it the edge is open: the character drops to the ground below.
  Steer({-1.0f, 0.0f});
  // This step sideways clears the ladder's top before turning south, otherwise the character would
  // be pushed back as above.
  RunFor(0.6);
  Steer({0.0f, -1.0f});
  RunFor(1.5);
  Steer({0.0f, 0.0f});
  RunFor(1.5);
  EXPECT_NEAR(At().y, 0.0f, 0.15f);
  // Together with the height this shows a landing in front of the south face.
  EXPECT_LT(At().z, low_.z);
  ExpectWalking();
}

TEST_F(PlateauClimbTest, LockedLadderLetsTheCharacterStandAndWalkAtItsFoot) {
  Boot(false);
  EXPECT_EQ(ladder_->areaLockState, AreaLockState::Locked);
  Teleport(foot_);
  RunFor(2.0);
  EXPECT_NEAR(At().y, 0.0f, 0.15f);
  ExpectWalking();
  // Along the wall, under the rungs: no climbing gravity catches it.
  Steer({1.0f, 0.0f});
  RunFor(0.8);
  Steer({0.0f, 0.0f});
  RunFor(0.5);
  EXPECT_NEAR(At().y, 0.0f, 0.15f);
  // More than 2 units in 0.8 seconds shows that the character really walked and was not held at
  // the foot.
  EXPECT_GT(At().x, foot_.x + 2.0f);
  ExpectWalking();
  // Without coins, two seconds at the foot must leave the price as saved.
  EXPECT_EQ(ladder_->unlockCoin, 50);
}

}  // namespace
