// Can the player still sail on? Answered over what an island holds, without playing it.

#include <gtest/gtest.h>

#include <functional>

#include "game/managers/ProgressCheck.h"

namespace {

using Mgr::Holdings;

// A small island: a pond on the ground, a grassland up a ladder, both shops, a boat.
Holdings SmallIsland() {
  Holdings h;
  h.hasNet = true;
  // `ladders` holds indexes into h.ladders: an empty list means the stock is on the ground, {0}
  // that ladder 0 leads to it.
  h.stocks = {{.insects = false, .amount = 30, .ladders = {}, .countedByBoat = true},
              {.insects = true, .amount = 40, .ladders = {0}, .countedByBoat = true}};
  h.shops = {{.insects = false, .open = false, .price = 10, .sellsFor = 1, .chest = 100},
             {.insects = true, .open = true, .price = 0, .sellsFor = 1, .chest = 0}};
  h.ladders = {{.open = false, .shown = true, .price = 150, .chest = 0}};
  h.boatPrice = 150;
  return h;
}

// `reachable` says the player can still get to the boat in some way, `freeDue` that the passage is
// free right now. A free passage counts as reaching it, so the cases with freeDue true expect
// reachable true too.
struct Case {
  const char* name;
  std::function<void(Holdings&)> change;
  bool reachable;
  bool freeDue;
};

class ProgressCheckTest : public testing::TestWithParam<Case> {};

TEST_P(ProgressCheckTest, AnswersWhetherTheBoatCanStillBeReached) {
  Holdings h = SmallIsland();
  GetParam().change(h);
  EXPECT_EQ(Mgr::CanReachBoat(h), GetParam().reachable) << Mgr::Describe(h);
  EXPECT_EQ(Mgr::FreePassageDue(h), GetParam().freeDue) << Mgr::Describe(h);
}

INSTANTIATE_TEST_SUITE_P(
    Islands, ProgressCheckTest,
    testing::Values(
        // 20 fish sold and the chest's 100 pay the ladder; its 40 insects do not reach the boat,
        // but with everything caught and sold the passage is free.
        Case{"FreshIsland", [](Holdings&) {}, true, false},
        Case{"BoatPayableNow", [](Holdings& h) { h.purse = 150; }, true, false},
        Case{"BoatOpen", [](Holdings& h) { h.boatOpen = true; }, true, false},
        Case{"GroundSpentBeforeTheLadder",
             [](Holdings& h) {
               // Nothing is left to catch on the ground and 20 coins do not pay the ladder's 150,
               // so the 40 insects above are out of reach and the passage falls free.
               h.stocks[0].amount = 0;
               h.shops[0] = {.insects = false, .open = true, .price = 0, .sellsFor = 1, .chest = 0};
               h.purse = 20;
             },
             true, true},
        Case{"CarriedFishBlockTheFreePassageUntilSold",
             [](Holdings& h) {
               h.stocks[0].amount = 0;
               h.shops[0].open = true;
               h.shops[0].chest = 0;
               // Five fish in hand can still be sold at the open shop, so the passage is not free
               // yet.
               h.fish = 5;
             },
             true, false},
        Case{"InsectsWithoutTheNetAndNoCoinsForItFreeThePassage",
             [](Holdings& h) {
               // With only insects to catch and no net, nothing can be earned towards the net's
               // 50, so the passage is free at once.
               h.stocks = {{.insects = true, .amount = 40, .ladders = {}, .countedByBoat = true}};
               h.hasNet = false;
               h.netForSale = true;
               h.netPrice = 50;
               h.ladders.clear();
             },
             true, true},
        Case{"TheNetBoughtWithTheChestsCoins",
             [](Holdings& h) {
               h.stocks[1].ladders.clear();
               h.hasNet = false;
               h.netForSale = true;
               // The net's 50 is within the 100 in the fish shop's chest, and 30 fish are still
               // there to catch, so nothing is free yet.
               h.netPrice = 50;
               h.boatPrice = 160;
             },
             true, false},
        Case{"FishWithNoShopToTakeThem",
             [](Holdings& h) {
               // The 30 fish can be caught but no shop buys them: no coins come in, yet the island
               // is not used up either, so both answers are no.
               h.shops.erase(h.shops.begin());
               h.stocks[1].amount = 0;
             },
             false, false},
        Case{"HiddenLadderCannotBePaidSoItsPlateauIsOutOfReach",
             [](Holdings& h) {
               h.stocks[0].amount = 0;
               h.shops[0].open = true;
               h.shops[0].chest = 0;
               // One coin short of the 150 that the ladder and the boat both cost.
               h.purse = 149;
               h.ladders[0].shown = false;
             },
             true, true}),
    [](const testing::TestParamInfo<Case>& instance) { return std::string(instance.param.name); });

}  // namespace
