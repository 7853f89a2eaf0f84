#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/ShopArea.h"
#include "support/AreaWorld.h"
#include "support/GameFixture.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::BackPack;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::SellInsectArea;
using Pebblecove::GameLogic::ShopArea;

constexpr float kBoatScale = 1.5f;

struct ShopOptions {
  int price = 5;
  bool chest = true;
};

class ShopAreaTest : public pctest::AreaWorldTest {
 protected:
  // A shop root named "Shop" (the save key) with its trigger child, label, boat, both
  // markers and, if asked, a hidden chest.
  template <class Shop>
  Shop& MakeShop(const ShopOptions& options = {}) {
    const bool fish = std::is_same_v<Shop, SellFishArea>;
    nlohmann::json area = {{"type", fish ? "SellFishArea" : "SellInsectArea"},
                           {fish ? "unLockFishAmount" : "unLockInsectAmount", options.price},
                           {"textUnLock", "Label"},
                           {"boat", "Boat"},
                           {"unlockCir", "UnlockCir"},
                           {"lockCir", "LockCir"},
                           {"boatScale", kBoatScale},
                           {"boatCurve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}};
    if (options.chest) area["chest"] = "Chest";
    nlohmann::json children = {
        {{"name", fish ? "SellFishCollider" : "SellInsectCollider"},
         {"tag", "Area"},
         {"transform", {{"position", {0, 0, -16}}}},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}}, area}}},
        pctest::LabelJson(),
        {{"name", "Boat"}, {"active", false}, {"transform", {{"scale", {0, 0, 0}}}}},
        {{"name", "UnlockCir"}, {"active", false}},
        {{"name", "LockCir"}},
    };
    if (options.chest) children.push_back({{"name", "Chest"}, {"active", false}});
    pc::SceneObject* root = MakeArea("Shop", {{"name", "Shop"}, {"children", children}});
    root_ = root;
    return *root->GetComponentInChildren<Shop>();
  }

  // A new world on the same save: the character, then a shop restored as the island does it
  // (ShowUnLockProcess before anything starts).
  template <class Shop>
  Shop& Run(const ShopOptions& options = {}, pctest::CharacterOptions character = {}) {
    MakeWorld();
    spy_->Listen(MsgRegisterName::ShowFishAmount);
    spy_->Listen(MsgRegisterName::AddInsect);
    spy_->Listen(MsgRegisterName::AddCoin);
    MakeCharacter(character);
    Shop& shop = MakeShop<Shop>(options);
    shop.ShowUnLockProcess();
    Frames(1);
    spy_->deliveries.clear();
    driver_ = &Drive(shop);
    return shop;
  }
  // Ends the run, with or without the quit pass that writes every saved key.
  void EndRun(bool quit = true) {
    if (quit) world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  // Frames for `seconds`; the time of every delivery of `name` in that span.
  std::vector<double> TimesOf(std::string_view name, double seconds) {
    std::vector<double> times;
    int seen = spy_->Count(name);
    const double until = world_->Time() + seconds;
    while (world_->Time() + 1e-9 < until) {
      world_->Frame(kFrame);
      for (int now = spy_->Count(name); seen < now; ++seen) times.push_back(world_->Time());
    }
    return times;
  }
  static void ExpectSpacedBy(const std::vector<double>& times, double gap) {
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_NEAR(times[i] - times[i - 1], gap, 0.021) << "tick " << i;
    }
  }

  float Pocket() const { return character_->fishPocket->pocketData->Amount(); }
  void GiveFish(float n) { character_->fishPocket->pocketData->SetAmount(n); }
  void GiveInsects(float n) { character_->insectNet->EnsureData().SetAmount(n); }
  // Amount and landed jars in the backpack.
  void GiveJars(std::string_view kind, int n) {
    BackPack& pack = *character_->backPack;
    for (int i = 0; i < n; ++i) pack.CreateGlass(kind);
    if (kind == BackPack::kGlassFish) {
      pack.backPackData->SetFishAmount(pack.backPackData->FishAmount() + static_cast<float>(n));
    } else {
      pack.backPackData->SetInsectAmount(pack.backPackData->InsectAmount() + static_cast<float>(n));
    }
  }
  bool Shown(const char* child) const {
    return root_->GetTransform().Find(child)->Object().ActiveSelf();
  }
  std::string Label() const {
    return root_->GetTransform().Find("Label")->Object().GetComponent<pc::TextLabel3D>()->Text();
  }

  pc::SceneObject* root_ = nullptr;
  pctest::AreaDriver* driver_ = nullptr;
};

// --- fish shop: paying

TEST_F(ShopAreaTest, LockedShopTakesOneFishPerTickUntilTheCharacterRunsOut) {
  SellFishArea& shop = Run<SellFishArea>({.price = 5});
  SetPocketMode();
  GiveFish(3);
  driver_->Enter();
  const std::vector<double> ticks = TimesOf(MsgRegisterName::ShowFishAmount, 1.0);
  EXPECT_EQ(ticks.size(), 3u);
  ExpectSpacedBy(ticks, 0.1);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount), (std::vector<float>{2, 1, 0}));
  EXPECT_EQ(shop.unLockFishAmount, 2);
  EXPECT_EQ(Label(), "2");
  EXPECT_EQ(Pocket(), 0.0f);
  EXPECT_EQ(shop.areaLockState, AreaLockState::Locked);
  EXPECT_TRUE(Shown("LockCir"));
  EXPECT_FALSE(Shown("Boat"));
  // Paying makes no coin and flies no fish.
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddCoin), 0);
  EXPECT_EQ(RootsNamed("Fish(Clone)"), 0);
}

// Coming back with three fish: two ticks pay and open the shop, the opening tick sells
// nothing, the third tick is the first sale.
class ShopOpeningTest : public ShopAreaTest, public testing::WithParamInterface<bool> {};

TEST_P(ShopOpeningTest, SecondVisitOpensAndTheNextTickSells) {
  const bool withChest = GetParam();
  SellFishArea& shop = Run<SellFishArea>({.price = 5, .chest = withChest});
  SetPocketMode();
  GiveFish(3);
  driver_->Enter();
  RunSeconds(0.5);
  driver_->Exit();
  ASSERT_EQ(shop.unLockFishAmount, 2);

  GiveFish(3);
  spy_->deliveries.clear();
  driver_->Enter();
  while (spy_->Count(MsgRegisterName::ShowFishAmount) < 2) Frames(1);
  EXPECT_EQ(shop.unLockFishAmount, 0);
  EXPECT_EQ(Label(), "0");
  EXPECT_EQ(shop.areaLockState, AreaLockState::UnLock);
  EXPECT_FALSE(Shown("LockCir"));
  EXPECT_TRUE(Shown("UnlockCir"));
  EXPECT_TRUE(Shown("Boat"));
  if (withChest) {
    EXPECT_TRUE(Shown("Chest"));
  }
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddCoin), 0);
  EXPECT_EQ(Pocket(), 1.0f);

  // The boat grows to its scale in 0.5 s; the next tick sells the last fish.
  const std::vector<double> sale = TimesOf(MsgRegisterName::AddCoin, 0.6);
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_NEAR(root_->GetTransform().Find("Boat")->LocalScale().x, kBoatScale, 1e-4f);
  EXPECT_EQ(Pocket(), 0.0f);
  EXPECT_EQ(spy_->Count(MsgRegisterName::ShowFishAmount), 3);
}

INSTANTIATE_TEST_SUITE_P(Chest, ShopOpeningTest, testing::Bool(), [](const auto& instance) {
  return instance.param ? "WithChest" : "NoChest";
});

// A price already at 0 when the first tick comes still takes one fish, then opens.
TEST_F(ShopAreaTest, PriceAlreadyPaidStillTakesOneFishThenOpens) {
  SellFishArea& shop = Run<SellFishArea>({.price = 0});
  SetPocketMode();
  GiveFish(2);
  driver_->Enter();
  while (spy_->Count(MsgRegisterName::ShowFishAmount) < 1) Frames(1);
  EXPECT_EQ(Pocket(), 1.0f);
  EXPECT_EQ(shop.unLockFishAmount, -1);
  EXPECT_EQ(shop.areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddCoin), 0);
}

// --- fish shop: selling

TEST_F(ShopAreaTest, OpenShopSellsEachPocketFishForACoin) {
  OpenSave()->SetBool("Shop", true);
  SellFishArea& shop = Run<SellFishArea>();
  ASSERT_EQ(shop.areaLockState, AreaLockState::UnLock);
  SetPocketMode();
  GiveFish(4);
  driver_->Enter();
  const std::vector<double> sales = TimesOf(MsgRegisterName::AddCoin, 0.8);
  ASSERT_EQ(sales.size(), 4u);
  ExpectSpacedBy(sales, 0.1);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount), (std::vector<float>{3, 2, 1, 0}));
  for (const auto& d : spy_->deliveries) {
    if (d.name != MsgRegisterName::AddCoin) continue;
    EXPECT_EQ(d.args.Object(0), root_);
    EXPECT_EQ(d.args.Template(1).Path(), "Prefabs/Prop/Money");
    EXPECT_TRUE(d.args.Template(1));
    EXPECT_EQ(d.args.ComponentAt(2), character_);
    EXPECT_EQ(d.args.Int(3), 15);
  }
  // Each sold fish flies from the pocket into the shop and is gone when it lands.
  EXPECT_GE(RootsNamed("Fish(Clone)"), 3);
  RunSeconds(1.1);
  EXPECT_EQ(RootsNamed("Fish(Clone)"), 0);
  EXPECT_EQ(shop.unLockFishAmount, 0);  // open: nothing left to pay, and selling adds nothing
}

TEST_F(ShopAreaTest, BackpackJarsLeaveFromTheTopOnePerTick) {
  OpenSave()->SetBool("Shop", true);
  Run<SellFishArea>();
  SetBackpackMode();
  GiveJars(BackPack::kGlassFish, 3);
  const pc::Transform& stack = *character_->backPack->transFish;
  pc::SceneObject* top = &stack.GetChild(2)->Object();
  const pc::Ref<pc::SceneObject> topRef(top);
  driver_->Enter();
  while (spy_->Count(MsgRegisterName::AddCoin) < 1) Frames(1);
  EXPECT_EQ(top->Parent(), nullptr);  // detached from the back, flying
  EXPECT_EQ(stack.ChildCount(), 2);
  EXPECT_EQ(character_->backPack->backPackData->FishAmount(), 2.0f);

  const std::vector<double> sales = TimesOf(MsgRegisterName::AddCoin, 0.5);
  EXPECT_EQ(sales.size(), 2u);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount), (std::vector<float>{2, 1, 0}));
  EXPECT_EQ(stack.ChildCount(), 0);
  RunSeconds(1.0);
  EXPECT_FALSE(topRef);  // destroyed on landing
}

// Through the physics: the character's capsule in the open shop's trigger sells every step
// of the contact, and leaving stops the sales.
TEST_F(ShopAreaTest, RealContactsSellWhileTheCharacterStandsInTheShop) {
  OpenSave()->SetBool("Shop", true);
  SellFishArea& shop = Run<SellFishArea>({}, {.physics = true});
  SetPocketMode();
  GiveFish(5);
  RunSeconds(0.3);
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddCoin), 0);

  character_->GetTransform().SetPosition(shop.GetTransform().Position());
  const std::vector<double> sales = TimesOf(MsgRegisterName::AddCoin, 0.35);
  EXPECT_EQ(shop.characterCtr.Get(), character_);
  ASSERT_GE(sales.size(), 2u);
  ExpectSpacedBy(sales, 0.1);

  character_->GetTransform().SetPosition({0.0f, 0.0f, -30.0f});
  Frames(3);
  const float left = Pocket();
  RunSeconds(0.5);
  EXPECT_EQ(Pocket(), left);
  EXPECT_GT(left, 0.0f);
}

// --- the tick timer

TEST_F(ShopAreaTest, TimerRunsOnlyWithFishAndKeepsItsPartBetweenVisits) {
  SellFishArea& shop = Run<SellFishArea>();
  SetPocketMode();
  driver_->Enter();
  RunSeconds(0.3);
  EXPECT_GT(driver_->stays, 10);
  EXPECT_EQ(shop.timeSpan, ShopArea::kTickInterval);
  EXPECT_TRUE(spy_->deliveries.empty());

  // Three steps with a fish in hand, then away.
  GiveFish(1);
  const int before = driver_->stays;
  while (driver_->stays < before + 3) Frames(1);
  driver_->Exit();
  EXPECT_NEAR(shop.timeSpan, 0.04f, 1e-5f);
  RunSeconds(1.0);
  EXPECT_NEAR(shop.timeSpan, 0.04f, 1e-5f);

  // Back: two more steps make the tick.
  driver_->Enter();
  const int back = driver_->stays;
  while (spy_->Count(MsgRegisterName::ShowFishAmount) == 0) Frames(1);
  EXPECT_EQ(driver_->stays - back, 2);
  EXPECT_EQ(shop.timeSpan, ShopArea::kTickInterval);
}

// The backpack counts a catch before its jars land: the tick waits for a jar, taking nothing.
TEST_F(ShopAreaTest, BackpackTickWaitsForAJarToLand) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "locked");
    OpenSave()->SetBool("Shop", open);
    SellFishArea& shop = Run<SellFishArea>();
    SetBackpackMode();
    character_->backPack->AddFishCount(2);  // caught, still in the air
    spy_->deliveries.clear();
    driver_->Enter();
    RunSeconds(0.5);
    EXPECT_EQ(shop.timeSpan, ShopArea::kTickInterval);
    EXPECT_EQ(character_->backPack->backPackData->FishAmount(), 2.0f);
    EXPECT_EQ(shop.unLockFishAmount, open ? 0 : 5);
    EXPECT_TRUE(spy_->deliveries.empty());

    character_->backPack->CreateGlass(BackPack::kGlassFish);  // the first one lands
    RunSeconds(0.5);
    EXPECT_EQ(character_->backPack->backPackData->FishAmount(), 1.0f);
    EXPECT_EQ(spy_->Count(MsgRegisterName::ShowFishAmount), 1);
    EXPECT_EQ(spy_->Count(MsgRegisterName::AddCoin), open ? 1 : 0);
    EXPECT_EQ(shop.unLockFishAmount, open ? 0 : 4);
    EXPECT_EQ(shop.timeSpan, ShopArea::kTickInterval);
    EndRun(false);
  }
}

// --- saving and restoring

TEST_F(ShopAreaTest, PartPaidPriceSurvivesARestart) {
  SellFishArea& first = Run<SellFishArea>({.price = 5});
  SetPocketMode();
  GiveFish(2);
  driver_->Enter();
  RunSeconds(0.5);
  ASSERT_EQ(first.unLockFishAmount, 3);
  EndRun();
  EXPECT_EQ(OpenSave()->GetBool("Shop"), false);
  EXPECT_EQ(OpenSave()->GetInt("ShopunLockFishAmount"), 3);

  SellFishArea& shop = Run<SellFishArea>({.price = 5});
  EXPECT_EQ(shop.unLockFishAmount, 3);
  EXPECT_EQ(Label(), "3");
  EXPECT_EQ(shop.areaLockState, AreaLockState::Locked);
  EXPECT_TRUE(Shown("LockCir"));
  EXPECT_FALSE(Shown("Boat"));
}

// A saved price no paying could have left (below 0 would open the shop for nothing, above the
// island's price or not a number at all) asks the island's price again, with a warning naming
// the key; one within the island's price is kept as it is, quietly. Both shops alike.
TEST_F(ShopAreaTest, SavedPriceIsTakenOnlyWhenTheShopCouldHaveLeftIt) {
  struct Case {
    const char* name;
    std::function<void(pc::SaveStore&, const std::string&)> write;
    int expected;
    const char* held;  // what the warning says the key holds; nullptr: no warning
  };
  const auto integer = [](int value) {
    return [value](pc::SaveStore& save, const std::string& key) { save.SetInt(key, value); };
  };
  const Case cases[] = {
      {"part paid", integer(3), 3, nullptr},
      {"all paid but the opening catch", integer(0), 0, nullptr},
      {"nothing paid", integer(5), 5, nullptr},
      {"negative", integer(-4), 5, "-4"},
      {"lowest int", integer(INT_MIN + 1), 5, "-2147483647"},
      {"above the island's price", integer(6), 5, "6"},
      {"text", [](pc::SaveStore& save, const std::string& key) { save.SetString(key, "x"); }, 5,
       "no whole number"},
  };
  for (const bool fish : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fish ? "fish shop, " : "insect shop, ") + c.name);
      const std::string key = fish ? "ShopunLockFishAmount" : "ShopunLockInsectAmount";
      {
        auto save = OpenSave();
        save->SetBool("Shop", false);
        c.write(*save, key);
      }
      pc::LogCapture log;
      ShopArea& shop = fish ? static_cast<ShopArea&>(Run<SellFishArea>({.price = 5}))
                            : static_cast<ShopArea&>(Run<SellInsectArea>({.price = 5}));
      EXPECT_EQ(shop.Remaining(), c.expected);
      EXPECT_EQ(shop.areaLockState, AreaLockState::Locked);
      if (fish) {
        EXPECT_EQ(Label(), std::to_string(c.expected));
      }
      if (c.held == nullptr) {
        for (const pc::LogLine& line : log.Lines()) {
          EXPECT_EQ(line.text.find("\"" + key + "\""), std::string::npos) << line.text;
        }
      } else {
        EXPECT_EQ(log.Count("Save key \"" + key + "\" of \"Shop/" +
                            (fish ? "SellFishCollider" : "SellInsectCollider") + "\" holds " +
                            c.held + ", not a price left to pay; asking the island's price 5"),
                  1);
      }
      EndRun(false);
      OpenSave()->DeleteKey(key);
    }
  }
}

TEST_F(ShopAreaTest, OpenShopRestoresOpenWithTheBoatPopUp) {
  OpenSave()->SetBool("Shop", true);
  SellFishArea& shop = Run<SellFishArea>();
  EXPECT_EQ(shop.areaLockState, AreaLockState::UnLock);
  EXPECT_FALSE(Shown("LockCir"));
  EXPECT_TRUE(Shown("UnlockCir"));
  ASSERT_TRUE(Shown("Boat"));
  const float early = root_->GetTransform().Find("Boat")->LocalScale().x;
  EXPECT_LT(early, kBoatScale);
  RunSeconds(0.6);
  EXPECT_NEAR(root_->GetTransform().Find("Boat")->LocalScale().x, kBoatScale, 1e-4f);
}

// A chest left untouched at quit comes back with its shop; one opened before does not.
TEST_F(ShopAreaTest, OpenShopRestoresItsChestUnlessItWasOpened) {
  const struct {
    std::optional<bool> opened;  // "ChestIsOpened" in the save
    bool shown;
  } cases[] = {{std::nullopt, true}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened ? (*c.opened ? "opened" : "not opened") : "no key");
    {
      auto save = OpenSave();
      save->SetBool("Shop", true);
      if (c.opened) save->SetBool("ChestIsOpened", *c.opened);
    }
    Run<SellFishArea>();
    EXPECT_EQ(Shown("Chest"), c.shown);
    EndRun(false);
    OpenSave()->DeleteKey("ChestIsOpened");
  }
  // A locked shop keeps its chest hidden whatever the save says of it.
  OpenSave()->SetBool("Shop", false);
  Run<SellFishArea>();
  EXPECT_FALSE(Shown("Chest"));
}

// --- insect shop

TEST_F(ShopAreaTest, InsectShopServesNobodyWithoutTheNet) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "locked");
    OpenSave()->SetBool("Shop", open);
    SellInsectArea& shop = Run<SellInsectArea>({.price = 3});
    character_->isHasInsectNet = false;
    SetBackpackMode();
    GiveJars(BackPack::kGlassInsect, 2);
    driver_->Enter();
    RunSeconds(0.3);
    SetPocketMode();
    GiveInsects(2);
    RunSeconds(0.3);
    EXPECT_TRUE(spy_->deliveries.empty());
    EXPECT_EQ(shop.unLockInsectAmount, open ? 0 : 3);
    EXPECT_EQ(shop.timeSpan, ShopArea::kTickInterval);
    EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassInsect), 2);
    EndRun(false);
  }
}

// Price 3, five insects in the net: the net reads 4, 3, 2, the shop opens on the third tick
// (switching the guide arrows off when the player carries them) and the fourth tick sells.
class InsectShopOpeningTest : public ShopAreaTest, public testing::WithParamInterface<bool> {};

TEST_P(InsectShopOpeningTest, PaysOpensAndSells) {
  const bool arrows = GetParam();
  SellInsectArea& shop = Run<SellInsectArea>({.price = 3}, {.arrows = arrows});
  character_->isHasInsectNet = true;
  SetPocketMode();
  GiveInsects(5);
  driver_->Enter();
  while (spy_->Count(MsgRegisterName::AddInsect) < 3) Frames(1);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect), (std::vector<float>{4, 3, 2}));
  EXPECT_EQ(shop.areaLockState, AreaLockState::UnLock);
  EXPECT_EQ(Label(), "0");
  EXPECT_TRUE(Shown("Chest"));
  EXPECT_TRUE(Shown("Boat"));
  EXPECT_FALSE(Shown("LockCir"));
  if (arrows) {
    EXPECT_FALSE(character_->GetTransform().Find("ArrowParent/Arrows")->Object().ActiveSelf());
  }
  EXPECT_EQ(spy_->Count(MsgRegisterName::AddCoin), 0);

  const std::vector<double> sales = TimesOf(MsgRegisterName::AddCoin, 0.25);
  ASSERT_EQ(sales.size(), 2u);
  ExpectSpacedBy(sales, 0.1);
  EXPECT_EQ(spy_->deliveries.back().args.Int(3), 10);
  EXPECT_EQ(spy_->deliveries.back().args.Object(0), root_);
  EXPECT_EQ(character_->insectNet->insectNetData->Amount(), 0.0f);
  // Sold insects fly into the shop and are gone 0.4 s later.
  EXPECT_GE(RootsNamed("Insect(Clone)"), 1);
  RunSeconds(0.45);
  EXPECT_EQ(RootsNamed("Insect(Clone)"), 0);
}

INSTANTIATE_TEST_SUITE_P(Arrows, InsectShopOpeningTest, testing::Bool(), [](const auto& instance) {
  return instance.param ? "WithArrows" : "NoArrows";
});

TEST_F(ShopAreaTest, OpenInsectShopSellsBackpackJars) {
  OpenSave()->SetBool("Shop", true);
  Run<SellInsectArea>();
  character_->isHasInsectNet = true;
  SetBackpackMode();
  GiveJars(BackPack::kGlassInsect, 2);
  driver_->Enter();
  const std::vector<double> sales = TimesOf(MsgRegisterName::AddCoin, 0.5);
  ASSERT_EQ(sales.size(), 2u);
  ExpectSpacedBy(sales, 0.1);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::AddInsect), (std::vector<float>{1, 0}));
  for (const auto& d : spy_->deliveries) {
    if (d.name == MsgRegisterName::AddCoin) {
      EXPECT_EQ(d.args.Int(3), 10);
    }
  }
  EXPECT_EQ(character_->backPack->JarCount(BackPack::kGlassInsect), 0);
}

TEST_F(ShopAreaTest, InsectShopLabelShowsThePriceFromContactOrLevelStart) {
  // Before either the label keeps its scene text; the first contact shows the price.
  MakeWorld();
  MakeCharacter();
  SellInsectArea& shop = MakeShop<SellInsectArea>({.price = 7});
  Frames(1);
  EXPECT_EQ(Label(), "?");
  Drive(shop).Enter();
  EXPECT_EQ(Label(), "7");
  EndRun(false);

  // At level start, locked with a part-paid price or open, the label shows what is left.
  OpenSave()->SetInt("ShopunLockInsectAmount", 4);
  SellInsectArea& partPaid = Run<SellInsectArea>({.price = 7});
  EXPECT_EQ(partPaid.unLockInsectAmount, 4);
  EXPECT_EQ(Label(), "4");
  EndRun();
  EXPECT_EQ(OpenSave()->GetInt("ShopunLockInsectAmount"), 4);
}

TEST_F(ShopAreaTest, OpenInsectShopRestoresOpenAndSwitchesTheArrowsOffAgain) {
  OpenSave()->SetBool("Shop", true);
  SellInsectArea& shop = Run<SellInsectArea>({.price = 7}, {.arrows = true});
  EXPECT_EQ(shop.areaLockState, AreaLockState::UnLock);
  EXPECT_FALSE(character_->GetTransform().Find("ArrowParent/Arrows")->Object().ActiveSelf());
  EXPECT_TRUE(Shown("Boat"));
  EXPECT_TRUE(Shown("UnlockCir"));
  EXPECT_FALSE(Shown("LockCir"));
  EXPECT_TRUE(Shown("Chest"));  // never opened: it waits for the character again
  // Nothing is left to pay, and the quit saves it so: the price does not come back next run.
  EXPECT_EQ(shop.unLockInsectAmount, 0);
  EXPECT_EQ(Label(), "0");
  EndRun();
  EXPECT_EQ(OpenSave()->GetInt("ShopunLockInsectAmount"), 0);
}

// --- the stall on the real first island, reached from the plateau north of it

// How the character comes down to the fish shop from behind its stall: round the stall's
// side, or pushed straight at its back. The way is points beside the shop's middle.
struct StallApproach {
  const char* name;
  std::vector<pc::Vec2> way;
};

class ShopStallTest : public pctest::GameFixture,
                      public testing::WithParamInterface<StallApproach> {
 protected:
  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }
  pc::Transform& Area(const std::string& path) {
    return World().FindByPath("Levels/Level0/Areas/" + path)->GetTransform();
  }
  void Step() {
    session_->Frame(kFrame);
    CountJarsInStall();
  }
  // A jar on the back whose glass or cap lies inside a piece of the stall.
  void CountJarsInStall() {
    const pc::Transform& stall = Area("FishShop1/Stall");
    const BackPack& pack = *Character().backPack;
    for (const pc::Transform* stack : {pack.transFish.Get(), pack.transInsect.Get()}) {
      for (int j = 0; j < stack->ChildCount(); ++j) {
        const pc::Transform& jar = *stack->GetChild(j);
        for (float up : {0.1f, 0.22f}) {
          for (int i = 0; i < stall.ChildCount(); ++i) {
            const pc::Transform& piece = *stall.GetChild(i);
            const pc::Vec3 inside =
                piece.InverseTransformPoint(jar.Position() + pc::Vec3(0, up, 0));
            if (glm::all(glm::lessThan(glm::abs(inside), pc::Vec3(0.5f)))) {
              ++jarsInStall_;
              if (firstPiece_.empty()) firstPiece_ = piece.Object().Name();
            }
          }
        }
      }
    }
  }

  int jarsInStall_ = 0;
  std::string firstPiece_;
};

TEST_P(ShopStallTest, JarsOnTheBackStayOutOfTheStallComingDownFromThePlateau) {
  AsReturningPlayer();
  StartGame();
  pc::Transform& player = World().FindWithTag("Player")->GetTransform();
  pc::Joystick& stick = *pc::Joystick::Find(World());
  BackPack& pack = *Character().backPack;
  // Fish on the plateau until a pile of jars is on the back (the fish shop is revealed on
  // the way, with its camera flight).
  player.SetPosition(Area("FishPond2").Position());
  const double limit = World().Time() + 90.0;
  while (pack.JarCount(BackPack::kGlassFish) < 20 && World().Time() < limit) Step();
  ASSERT_EQ(pack.JarCount(BackPack::kGlassFish), 20);

  // Off the plateau's south edge, then to the shop: the stall stands between them.
  stick.SetScriptDirection({0.0f, -1.0f});
  while (player.Position().z > 13.0f && World().Time() < limit + 10.0) Step();
  ASSERT_LT(player.Position().y, 0.5f) << "still on the plateau";
  const pc::Vec3 shop = Area("FishShop1/SellFishCollider").Position();
  // Walks straight at `goal` until within `near` of it (or pushed against what is in the way).
  const auto walkTo = [&](pc::Vec2 goal, float near) {
    for (int frame = 0; frame < 5 * 60; ++frame) {
      const pc::Vec3 at = player.Position();
      const pc::Vec2 way = goal - pc::Vec2{at.x, at.z};
      if (glm::length(way) < near) return;
      stick.SetScriptDirection(glm::normalize(way));
      Step();
    }
  };
  const pc::Vec2 middle{shop.x, shop.z};
  // Behind the stall first: from there the straight way into the shop runs through it.
  walkTo(middle + pc::Vec2{0.0f, 7.0f}, 0.5f);
  for (const pc::Vec2& point : GetParam().way) walkTo(middle + point, 0.3f);
  stick.SetScriptDirection({0.0f, 0.0f});
  for (int frame = 0; frame < 60; ++frame) Step();

  EXPECT_EQ(jarsInStall_, 0) << "first through the stall's " << firstPiece_;
  if (GetParam().way.size() > 1) {
    // Round the stall the shop is reached and takes the jars.
    EXPECT_LT(pack.JarCount(BackPack::kGlassFish), 20);
  } else {
    // The back of the stall stops the character short of the counter.
    EXPECT_GT(player.Position().z, Area("FishShop1/Stall/Counter").Position().z);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Approaches, ShopStallTest,
    testing::Values(StallApproach{"RoundTheStall", {{-3.2f, 5.5f}, {-3.2f, 1.0f}, {0.0f, 0.0f}}},
                    StallApproach{"StraightAtItsBack", {{0.0f, 0.0f}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
