// The insect net stand: coins paid one per physics step, a part-paid price kept across runs,
// and the purchase: the stand vanishes, the character owns the net, a parked guide arrow
// goes back above its head, the purchase is saved at once and the arrow is told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "support/AreaWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::InsectNetCollider;

constexpr const char* kKey = "NetStand";
constexpr const char* kPriceKey = "NetStandunlockCoin";

struct StandOptions {
  int price = 3;
  bool parkedArrow = false;  // the guide arrow sits on the stand's "ArrowPos"
  bool rootActive = true;
};

class InsectNetColliderTest : public pctest::AreaWorldTest {
 protected:
  // The stand's root "NetStand" (the save key) with its trigger child, label and, if asked,
  // the guide arrow parked on "ArrowPos".
  InsectNetCollider& MakeStand(const StandOptions& options) {
    nlohmann::json children = {
        {{"name", "NetCollider"},
         {"tag", "Area"},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {3, 2, 3}}},
           {{"type", "InsectNetCollider"},
            {"unlockCoin", options.price},
            {"textUnLock", "Label"},
            {"timeSpan", 0.02}}}}},
        pctest::LabelJson(),
    };
    if (options.parkedArrow) {
      children.push_back({{"name", "ArrowPos"},
                          {"transform", {{"position", {0, 2, 0}}}},
                          {"children", {{{"name", "ArrowParent"}}}}});
    }
    root_ = MakeArea(kKey, {{"name", kKey},
                            {"active", options.rootActive},
                            {"transform", {{"position", {6, 0, 0}}}},
                            {"children", children}});
    return *root_->GetComponentInChildren<InsectNetCollider>(true);
  }

  // A run on the save so far: the character with `coins`, then the stand restored as the
  // island does it, before anything starts.
  InsectNetCollider& Run(int coins, const StandOptions& options = {}) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowCoin);
    spy_->Listen(MsgRegisterName::UnlockArea);
    MakeCharacter();
    InsectNetCollider& stand = MakeStand(options);
    stand.ShowUnLockProcess();
    Frames(1);
    character_->characterData->SetCoin(coins);
    spy_->deliveries.clear();
    driver_ = &Drive(stand);
    return stand;
  }
  void EndRun(bool quit = true) {
    if (quit) world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }
  // Steps until `count` coins have gone, or a second has passed.
  void PayUntil(int count) {
    for (int i = 0; i < 60 && spy_->Count(MsgRegisterName::ShowCoin) < count; ++i) Frames(1);
  }

  int Coins() const { return character_->characterData->Coin(); }
  std::string Label() const {
    return root_->GetTransform().Find("Label")->Object().GetComponent<pc::TextLabel3D>()->Text();
  }

  pc::SceneObject* root_ = nullptr;
  pctest::AreaDriver* driver_ = nullptr;
};

TEST_F(InsectNetColliderTest, TooFewCoinsPayWhatTheyCanAndThePriceLeftSurvivesARestart) {
  InsectNetCollider& stand = Run(2);
  driver_->Enter();
  RunSeconds(0.5);
  EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), (std::vector<int>{1, 0}));
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(stand.unlockCoin, 1);
  EXPECT_EQ(Label(), "1");
  EXPECT_EQ(stand.areaLockState, AreaLockState::Locked);
  EXPECT_TRUE(root_->ActiveSelf());
  EXPECT_FALSE(character_->isHasInsectNet);
  EXPECT_EQ(spy_->Count(MsgRegisterName::UnlockArea), 0);
  // Without coins the timer stands still.
  EXPECT_EQ(stand.timeSpan, InsectNetCollider::kTickInterval);
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool(kKey), false);
  EXPECT_EQ(OpenSave()->GetInt(kPriceKey), 1);

  // The stand shows itself again with what is left, even if the island hides it at first.
  InsectNetCollider& again = Run(0, {.rootActive = false});
  EXPECT_TRUE(root_->ActiveSelf());
  EXPECT_EQ(again.unlockCoin, 1);
  EXPECT_EQ(Label(), "1");
  EXPECT_EQ(again.areaLockState, AreaLockState::Locked);
}

// Price 3 and ten coins: one coin per physics step, then the purchase, with or without the
// guide arrow parked on the stand.
class NetPurchaseTest : public InsectNetColliderTest, public testing::WithParamInterface<bool> {};

TEST_P(NetPurchaseTest, ThirdCoinBuysTheNetAndSavesItAtOnce) {
  const bool parkedArrow = GetParam();
  InsectNetCollider& stand = Run(10, {.parkedArrow = parkedArrow});
  pc::Transform* arrow = parkedArrow ? root_->GetTransform().Find("ArrowPos/ArrowParent") : nullptr;
  driver_->Enter();
  PayUntil(3);
  EXPECT_EQ(driver_->stays, 3);  // one coin per step, none skipped, none doubled
  EXPECT_EQ(spy_->Ints(MsgRegisterName::ShowCoin), (std::vector<int>{9, 8, 7}));
  EXPECT_EQ(Coins(), 7);
  EXPECT_EQ(stand.unlockCoin, 0);
  EXPECT_EQ(stand.areaLockState, AreaLockState::UnLock);
  EXPECT_FALSE(root_->ActiveSelf());
  EXPECT_TRUE(character_->isHasInsectNet);
  // The arrow hears of it after the last payment.
  ASSERT_EQ(spy_->deliveries.size(), 4u);
  EXPECT_EQ(spy_->deliveries.back().name, MsgRegisterName::UnlockArea);
  EXPECT_EQ(spy_->deliveries.back().args.Int(0), 3);
  // Saved before any quit.
  EXPECT_EQ(save_->GetBool(kKey), true);
  EXPECT_EQ(save_->GetBool("IsHasInsectNet"), true);
  if (parkedArrow) {
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Parent(), &character_->GetTransform());
    EXPECT_EQ(arrow->LocalPosition(), pc::Vec3(0.0f, 4.35f, 0.0f));
  }

  // Standing on pays nothing more.
  RunSeconds(0.2);
  EXPECT_EQ(Coins(), 7);
  EXPECT_EQ(spy_->Count(MsgRegisterName::UnlockArea), 1);
}

INSTANTIATE_TEST_SUITE_P(Arrow, NetPurchaseTest, testing::Bool(), [](const auto& instance) {
  return instance.param ? "Parked" : "NotParked";
});

// Bought in an earlier run: the stand stays hidden and the character owns the net, also
// when that run ended without its quit pass (the purchase was saved when it happened).
class BoughtStandTest : public InsectNetColliderTest, public testing::WithParamInterface<bool> {};

TEST_P(BoughtStandTest, StaysHiddenWithTheNetOwnedAfterARestart) {
  Run(10);
  driver_->Enter();
  PayUntil(3);
  ASSERT_FALSE(root_->ActiveSelf());
  EndRun(/*quit=*/GetParam());

  InsectNetCollider& stand = Run(5);
  EXPECT_FALSE(root_->ActiveSelf());
  EXPECT_EQ(stand.areaLockState, AreaLockState::UnLock);
  EXPECT_TRUE(character_->isHasInsectNet);  // after the character has read its save
  // Restoring tells the arrow nothing: it reveals no goal twice.
  RunSeconds(0.1);
  EXPECT_TRUE(spy_->deliveries.empty());
}

INSTANTIATE_TEST_SUITE_P(LastRun, BoughtStandTest, testing::Bool(), [](const auto& instance) {
  return instance.param ? "Quit" : "NoQuitPass";
});

}  // namespace
