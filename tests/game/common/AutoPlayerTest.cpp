#include <gtest/gtest.h>

#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "support/GameFixture.h"

namespace {

using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::SellFishArea;

class AutoPlayerTest : public pctest::GameFixture {
 protected:
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) session_->Frame(kFrame);
  }
};

// The built-in player on the first island: it fishes the pond empty, pays the fish shop
// open with the first ten fish and sells the other fifty, through the same joystick,
// contacts and clips as a person.
TEST_F(AutoPlayerTest, FishesThePondEmptyOpensTheShopAndSellsTheRest) {
  autoplay_ = true;
  AsReturningPlayer();
  StartGame();
  auto* pond = World().FindByPath("Levels/Level0/Areas/FishPond1")->GetComponent<FishPondArea>();
  auto* shop = World()
                   .FindByPath("Levels/Level0/Areas/FishShop1/SellFishCollider")
                   ->GetComponent<SellFishArea>();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();

  RunFor(20.0);
  EXPECT_LT(pond->fishCount, 60);  // it went fishing at once

  RunFor(70.0);
  EXPECT_EQ(pond->fishCount, 0);
  EXPECT_EQ(shop->areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(character->characterData->Coin(), 50 * shop->fishPrice);
}

TEST_F(AutoPlayerTest, WithoutTheFlagNobodyMoves) {
  AsReturningPlayer();  // the opening camera flight holds the character still anyway
  StartGame();
  auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
  const pc::Vec3 start = character->GetTransform().Position();
  RunFor(3.0);
  EXPECT_LT(glm::distance(character->GetTransform().Position(), start), 0.01f);
}

}  // namespace
