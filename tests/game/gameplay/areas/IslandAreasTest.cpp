// The first island's areas restoring a previous run's save through the real level build.

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::GrasslandArea;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::SellInsectArea;

class IslandAreasTest : public pctest::GameFixture {
 protected:
  template <class T>
  T* Area(const char* path) {
    pc::SceneObject* object = World().FindByPath(path);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
  }
  bool Shown(const char* path) {
    pc::SceneObject* object = World().FindByPath(path);
    if (object == nullptr) ADD_FAILURE() << "no " << path;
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
  EXPECT_EQ(pond->textMesh->Text(), "60");
  EXPECT_EQ(grassland->textMesh->Text(), "40");
  EXPECT_EQ(fishShop->textUnLock->Text(), "10");
  EXPECT_EQ(insectShop->textUnLock->Text(), "10");
  EXPECT_EQ(fishShop->areaLockState, AreaLockState::Locked);
  EXPECT_TRUE(Shown("Levels/Level0/Areas/FishShop1/LockCir"));
}

TEST_F(IslandAreasTest, PreviousRunIsRestoredWhenTheIslandIsBuilt) {
  {
    auto save = OpenSave();
    save->SetInt("FishPond1", 0);
    save->SetInt("Grassland1", 12);
    save->SetBool("FishShop1", false);
    save->SetInt("FishShop1unLockFishAmount", 4);
    save->SetBool("InsectShop1", true);
  }
  StartGame();
  auto* pond = Area<FishPondArea>("Levels/Level0/Areas/FishPond1");
  auto* grassland = Area<GrasslandArea>("Levels/Level0/Areas/Grassland1");
  auto* fishShop = Area<SellFishArea>("Levels/Level0/Areas/FishShop1/SellFishCollider");
  auto* insectShop = Area<SellInsectArea>("Levels/Level0/Areas/InsectShop1/SellInsectCollider");
  ASSERT_TRUE(pond && grassland && fishShop && insectShop);

  EXPECT_EQ(pond->textMesh->Text(), "0");
  EXPECT_FALSE(pond->GetComponent<pc::BoxCollider>()->Enabled());
  EXPECT_EQ(grassland->textMesh->Text(), "12");
  EXPECT_EQ(grassland->resAmount, 12);

  EXPECT_EQ(fishShop->unLockFishAmount, 4);
  EXPECT_EQ(fishShop->textUnLock->Text(), "4");
  EXPECT_EQ(fishShop->areaLockState, AreaLockState::Locked);

  EXPECT_EQ(insectShop->areaLockState, AreaLockState::UnLock);
  EXPECT_TRUE(Shown("Levels/Level0/Areas/InsectShop1/Boat"));
  EXPECT_FALSE(Shown("Levels/Level0/Areas/InsectShop1/LockCir"));
  // Its chest was never opened, so it is there to be opened still.
  EXPECT_TRUE(Shown("Levels/Level0/Areas/InsectShop1/ChestSlot"));

  // Quitting writes it all back.
  QuitGame();
  auto save = OpenSave();
  EXPECT_EQ(save->GetInt("FishPond1"), 0);
  EXPECT_EQ(save->GetInt("Grassland1"), 12);
  EXPECT_EQ(save->GetInt("FishShop1unLockFishAmount"), 4);
  EXPECT_EQ(save->GetBool("InsectShop1"), true);
}

}  // namespace
