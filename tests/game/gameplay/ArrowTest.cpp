// The guide arrow on a small first island built in code: the catch watch, reveals on
// request, pointing and parking, the first run's camera flight, the saved way after a
// restart, and what it does with goal lists the island gets wrong.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/motion/TurnTowardsPoint.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/GameMgr.h"
#include "support/AreaWorld.h"
#include "support/GameFixture.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::AreaBase;
using Pebblecove::GameLogic::Arrow;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::SellInsectArea;
using Pebblecove::GameLogic::Level::LevelBase;

// Stands in for an area that hides its goal when the island restores it (the net stand,
// once bought, hides its parent).
class HidesParentWhenRestored : public AreaBase {
 public:
  bool bought = false;
  // With bought left false the parent stays as the arrow showed it, so the default island has no
  // goal hidden on restore.
  void ShowUnLockProcess() override {
    if (bought && Object().Parent() != nullptr) Object().Parent()->SetActive(false);
  }
};

// Warning lines that contain `part`.
int Warnings(const pc::LogCapture& log, std::string_view part) {
  // Counts lines, not occurrences, and only at warning level, so the same text logged at another
  // level does not add to the result.
  int n = 0;
  for (const pc::LogLine& line : log.Lines()) {
    n += line.level == pc::LogLevel::Warning && line.text.find(part) != std::string::npos ? 1 : 0;
  }
  return n;
}

// Goals by index, as the island lists them.
const char* const kGoalNames[] = {"Goal0",      "FishShop", "NetStand", "Field",
                                  "InsectShop", "Goal5",    "Goal6"};

// The defaults describe a well-formed island on a later run. A test names only the fields it
// changes.
struct IslandOptions {
  // How many names from the front of kGoalNames go into the island's list. All seven goal objects
  // are built regardless, so with 6 the object Goal6 exists but is not listed.
  int goals = 7;
  bool firstRun = false;  // no "IsFirstEnterGame" in the save yet
  // When false, the shop keeps its component but its object is named "Counter", so a lookup of
  // "SellFishCollider" under the goal finds nothing.
  bool fishShopChild = true;
  bool standBought = false;
};

class ArrowTest : public pctest::AreaWorldTest {
 protected:
  // The island data names this type as a string, so it has to be registered before Run builds the
  // island.
  ArrowTest() {
    registry_.Register<HidesParentWhenRestored>("HidesParentWhenRestored")
        .Field("bought", &HidesParentWhenRestored::bought);
  }

  // One run: the character with its cameras and arrow, then the island, started as the
  // level manager starts it.
  void Run(const IslandOptions& options = {}) {
    // The flag is only ever added here, never cleared. A run with firstRun set is therefore a
    // first run only if no earlier run left the flag in the save.
    if (!options.firstRun) OpenSave()->SetBool("IsFirstEnterGame", true);
    MakeWorld();
    spy_->Listen(MsgRegisterName::UnlockArea);
    // The arrow has to exist before OnStartLevel, which hands it the island's goals and switches
    // it on.
    MakeGuidedCharacter();
    level_ = Build("IslandFixture", IslandJson(options));
    level_->SetName("Level0");
    level_->GetComponent<LevelBase>()->OnStartLevel();
    Frames(1);
  }
  // The quit pass is what writes "ArrowGoalIndex". Passing false skips it, so a loop over cases
  // does not carry one case's progress into the next.
  void EndRun(bool quit = true) {
    if (quit) world_->RunQuitPass();
    world_.reset();
    Pebblecove::ShutdownGame();
  }

  void MakeGuidedCharacter() {
    CharacterCtr& character = MakeCharacter({.arrows = true});
    pc::SceneObject& main = world_->CreateObject("CharacterCamera");
    pc::SceneObject& showcase = world_->CreateObject("ShowcaseCamera");
    showcase.SetActive(false);
    pc::SceneObject& back = world_->CreateObject("CameraPos", &character.Object());
    back.GetTransform().SetLocalPosition({0, 24, -19});
    character.characterCamera = &main.GetTransform();
    character.characterCamera2 = &showcase.GetTransform();
    character.camreaPos = &back.GetTransform();

    pc::SceneObject& parent = character.GetTransform().Find("ArrowParent")->Object();
    parent.SetActive(false);
    parent.GetTransform().Find("Arrows")->Object().AddComponent<pc::MeshRenderer>();
    turn_ = &parent.AddComponent<pc::TurnTowardsPoint>();
    arrow_ = &parent.AddComponent<Arrow>();
    arrow_->toPosition = turn_;
    arrow_->characterCtr = &character;
  }

  // Both children are placed relative to the goal. Goal0 at (0, 0, 20) gets its parking spot at
  // (0, 3, 20) and its camera spot at (0, 14, 11), which is where ExpectCameraOver looks for the
  // showcase camera.
  static nlohmann::json GoalJson(const std::string& name, pc::Vec3 at, bool active,
                                 nlohmann::json extra = nlohmann::json::array()) {
    nlohmann::json children = {
        {{"name", "ArrowPos"}, {"transform", {{"position", {0, 3, 0}}}}},
        {{"name", "MoveCameraPos"}, {"transform", {{"position", {0, 14, -9}}}}},
    };
    for (auto& child : extra) children.push_back(child);
    return {{"name", name},
            {"active", active},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"children", children}};
  }

  // Goal 0 shown, the others hidden until revealed; the two shops priced at 10.
  static nlohmann::json IslandJson(const IslandOptions& o) {
    // The component stays the same under either name, so only the lookup by child name fails, not
    // the shop itself.
    nlohmann::json fishShop = {
        {{"name", o.fishShopChild ? "SellFishCollider" : "Counter"},
         {"components", {{{"type", "SellFishArea"}, {"unLockFishAmount", 10}}}}}};
    nlohmann::json insectShop = {
        {{"name", "SellInsectCollider"},
         {"components", {{{"type", "SellInsectArea"}, {"unLockInsectAmount", 10}}}}}};
    nlohmann::json stand = {
        {{"name", "Stand"},
         {"components", {{{"type", "HidesParentWhenRestored"}, {"bought", o.standBought}}}}}};
    // Goals stand 30 units apart along x, well over the 10 units at which the arrow parks, so a
    // character near one goal is never in parking range of another.
    nlohmann::json children = {
        GoalJson("Goal0", {0, 0, 20}, true),
        GoalJson("FishShop", {30, 0, 20}, false, fishShop),
        GoalJson("NetStand", {60, 0, 20}, false, stand),
        GoalJson("Field", {90, 0, 20}, false),
        GoalJson("InsectShop", {120, 0, 20}, false, insectShop),
        GoalJson("Goal5", {150, 0, 20}, false),
        GoalJson("Goal6", {180, 0, 20}, false),
    };
    nlohmann::json goals = nlohmann::json::array();
    for (int i = 0; i < o.goals; ++i) goals.push_back(kGoalNames[i]);
    // Areas are listed by their path from the island's root. The fish shop's entry is dropped
    // along with its name, since that path would lead nowhere.
    nlohmann::json areas = {"NetStand/Stand"};
    if (o.fishShopChild) areas.push_back("FishShop/SellFishCollider");
    areas.push_back("InsectShop/SellInsectCollider");
    return {{"name", "Level0"},
            {"components", {{{"type", "LevelBase"}, {"arrowArea", goals}, {"areaBases", areas}}}},
            {"children", children}};
  }

  pc::Transform& Goal(const char* name) const { return *level_->GetTransform().Find(name); }
  bool Shown(const char* name) const { return Goal(name).Object().ActiveSelf(); }
  SellFishArea& FishShop() const {
    return *Goal("FishShop").Find("SellFishCollider")->Object().GetComponent<SellFishArea>();
  }
  SellInsectArea& InsectShop() const {
    return *Goal("InsectShop").Find("SellInsectCollider")->Object().GetComponent<SellInsectArea>();
  }
  bool Showing() const { return character_->IsShowingCamera(); }
  bool ArrowsShown() const { return arrow_->GetTransform().Find("Arrows")->Object().ActiveSelf(); }
  bool ArrowDrawn() const {
    return arrow_->GetTransform()
        .Find("Arrows")
        ->Object()
        .GetComponent<pc::MeshRenderer>()
        ->Enabled();
  }
  // One second into a flight, the showcase camera is over the goal's "MoveCameraPos".
  void ExpectCameraOver(const char* name) const {
    const pc::Vec3 there = Goal(name).Find("MoveCameraPos")->Position();
    EXPECT_NEAR(glm::distance(character_->characterCamera2->Position(), there), 0.0f, 1e-3f)
        << "camera over " << name;
  }
  void BackPackFish(float n) { character_->backPack->backPackData->SetFishAmount(n); }
  void BackPackInsects(float n) { character_->backPack->backPackData->SetInsectAmount(n); }
  void StandAt(pc::Vec3 at) { character_->GetTransform().SetPosition(at); }
  static void Reveal(int index) {
    Msg::MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::UnlockArea, Msg::MsgArgs::Of(index));
  }

  // These three point into the current world. They dangle after EndRun until the next Run sets
  // them again.
  pc::SceneObject* level_ = nullptr;
  Arrow* arrow_ = nullptr;
  pc::TurnTowardsPoint* turn_ = nullptr;
};

// --- start

TEST_F(ArrowTest, IslandHandsItsGoalsOverAndSwitchesTheArrowOnAtGoalZero) {
  Run();
  EXPECT_TRUE(arrow_->Object().ActiveSelf());
  EXPECT_EQ(arrow_->target.size(), 7u);
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Goal0"));
  EXPECT_EQ(Mgr::GameMgr::Instance()->arrow.Get(), arrow_);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::UnlockArea), 2u);  // arrow, spy
}

TEST_F(ArrowTest, OnlyTheFirstRunFliesTheCameraToTheFirstGoal) {
  // The first run has to come first, while the save still lacks "IsFirstEnterGame". In the other
  // order the later run would leave the flag behind and no flight would start.
  for (const bool firstRun : {true, false}) {
    SCOPED_TRACE(firstRun ? "first run" : "later run");
    Run({.firstRun = firstRun});
    EXPECT_EQ(Showing(), firstRun);
    if (firstRun) {
      RunSeconds(1.05);
      ExpectCameraOver("Goal0");
    }
    EndRun(false);
  }
}

TEST_F(ArrowTest, DisablingDropsTheUnlockAreaHandler) {
  Run();
  arrow_->Object().SetActive(false);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::UnlockArea), 0u);
  Reveal(2);
  EXPECT_FALSE(Shown("NetStand"));
}

// --- the catch watch

TEST_F(ArrowTest, FishShopIsRevealedTheFrameTheBackpackReachesItsPrice) {
  Run();
  // One short of the price of 10, held for three frames, shows that the watch compares with the
  // shop's price and not merely with zero.
  BackPackFish(9);
  Frames(3);
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Goal0"));
  EXPECT_FALSE(Shown("FishShop"));
  EXPECT_FALSE(Showing());

  BackPackFish(10);
  Frames(1);
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("FishShop"));
  EXPECT_TRUE(Shown("FishShop"));
  EXPECT_TRUE(arrow_->FishShopRevealed());
  EXPECT_TRUE(Showing());
  RunSeconds(1.05);
  ExpectCameraOver("FishShop");
  // Together with the 1.05 seconds above this makes 3.15, just past the 3 seconds a showcase
  // lasts.
  RunSeconds(2.1);
  EXPECT_FALSE(Showing());

  // More fish must not reveal the shop a second time: no show runs, none is queued, and the
  // furthest goal stays at 1.
  BackPackFish(12);
  Frames(3);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(character_->CameraShowsWaiting(), 0);
  EXPECT_EQ(arrow_->FurthestRevealed(), 1);
}

// The watch counts the carrier of the carry mode, and only that one.
TEST_F(ArrowTest, FishWatchCountsTheCarrierOfTheCarryMode) {
  // The second and fourth rows give the carrier that is not in use plenty and the one in use 9,
  // one below the price. A watch that added the two up, or read the wrong one, would reveal the
  // shop there.
  const struct {
    bool pocketMode;
    float pocket;
    float backpack;
    bool revealed;
  } cases[] = {
      {true, 10, 0, true},
      {true, 9, 30, false},
      {false, 0, 10, true},
      {false, 30, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pocketMode ? "pocket" : "backpack") << " mode, pocket "
                                    << c.pocket << ", backpack " << c.backpack);
    // A reveal is remembered for the rest of a run, so each row needs a world of its own.
    Run();
    if (c.pocketMode) SetPocketMode();
    character_->fishPocket->pocketData->SetAmount(c.pocket);
    BackPackFish(c.backpack);
    Frames(1);
    EXPECT_EQ(arrow_->FishShopRevealed(), c.revealed);
    EXPECT_EQ(Shown("FishShop"), c.revealed);
    EndRun(false);
  }
}

TEST_F(ArrowTest, AnOpenFishShopIsNeverRevealedByTheWatch) {
  Run();
  // Opened before the fish arrive, so the first frame that sees 10 fish already finds the shop
  // open.
  FishShop().areaLockState = AreaLockState::UnLock;
  BackPackFish(10);
  Frames(3);
  EXPECT_FALSE(arrow_->FishShopRevealed());
  EXPECT_FALSE(Shown("FishShop"));
  EXPECT_FALSE(Showing());
}

TEST_F(ArrowTest, InsectShopWaitsForTheNetAndItsRecord) {
  const struct {
    bool hasNet;
    bool netRecord;  // the net's component has been active once
    bool revealed;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "net " << c.hasNet << ", record " << c.netRecord);
    Run();
    character_->isHasInsectNet = c.hasNet;
    if (!c.netRecord) character_->insectNet->insectNetData.reset();
    BackPackInsects(50);
    Frames(3);
    EXPECT_EQ(arrow_->InsectShopRevealed(), c.revealed);
    EXPECT_EQ(Shown("InsectShop"), c.revealed);
    if (c.revealed) {
      EXPECT_EQ(arrow_->CurrentGoal(), &Goal("InsectShop"));
    }
    EndRun(false);
  }
}

TEST_F(ArrowTest, InsectShopInPocketModeCountsTheNetAndSkipsAnOpenShop) {
  Run();
  SetPocketMode();
  character_->isHasInsectNet = true;
  character_->insectNet->insectNetData->SetAmount(9);
  Frames(2);
  EXPECT_FALSE(arrow_->InsectShopRevealed());
  character_->insectNet->insectNetData->SetAmount(10);
  Frames(1);
  EXPECT_TRUE(arrow_->InsectShopRevealed());

  // The second half starts over in a new world, in backpack mode. With 40 insects against a price
  // of 10, the open shop is the only thing that stops the reveal.
  EndRun(false);
  Run();
  character_->isHasInsectNet = true;
  InsectShop().areaLockState = AreaLockState::UnLock;
  BackPackInsects(40);
  Frames(3);
  EXPECT_FALSE(arrow_->InsectShopRevealed());
  EXPECT_FALSE(Shown("InsectShop"));
}

// --- reveals on request

TEST_F(ArrowTest, UnlockAreaRevealsThatGoalWithItsCameraFlight) {
  Run();
  Reveal(2);
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("NetStand"));
  EXPECT_TRUE(Shown("NetStand"));
  EXPECT_FALSE(Shown("Field"));
  EXPECT_TRUE(Showing());
  RunSeconds(1.05);
  ExpectCameraOver("NetStand");
}

// The showcase camera flies down over the character towards the place it shows: the arrow
// above the head is not drawn while any flight runs (two in a row included) and is drawn
// again once control is back; "Arrows" keeps the shown state the goals give it.
TEST_F(ArrowTest, ArrowIsNotDrawnWhileTheCameraFlies) {
  struct Flight {
    const char* name;
    bool firstRun;
    int reveal;  // -1: the intro flight alone
    bool arrowsAfter;
  };
  for (const Flight& f :
       {Flight{"intro flight", true, -1, true}, Flight{"goal revealed", false, 2, true},
        Flight{"goals five and six", false, 5, false}}) {
    SCOPED_TRACE(f.name);
    Run({.firstRun = f.firstRun});
    EXPECT_EQ(ArrowDrawn(), !f.firstRun);
    if (f.reveal >= 0) Reveal(f.reveal);
    ASSERT_TRUE(Showing());
    const double until = world_->Time() + 12.0;
    int framesFlown = 0;
    while (Showing() && world_->Time() < until) {
      EXPECT_FALSE(ArrowDrawn()) << "at " << world_->Time();
      EXPECT_TRUE(arrow_->HiddenForShowcase());
      Frames(1);
      ++framesFlown;
    }
    EXPECT_GE(framesFlown, 3 * 60 - 2);
    Frames(1);
    EXPECT_TRUE(ArrowDrawn());
    EXPECT_FALSE(arrow_->HiddenForShowcase());
    EXPECT_EQ(ArrowsShown(), f.arrowsAfter);
    EndRun(false);
  }
}

// Goal 5 hides the arrow and brings goal 6 a second later; the second flight waits for the
// first to hand control back.
TEST_F(ArrowTest, GoalFiveHidesTheArrowAndGoalSixFollowsOneSecondLater) {
  Run();
  // Taken before the reveal so that the later waits can aim at fixed moments after it. Each wait
  // subtracts the time already run, which keeps frame rounding from adding up.
  const double start = world_->Time();
  Reveal(5);
  EXPECT_FALSE(ArrowsShown());
  EXPECT_TRUE(arrow_->Object().ActiveSelf());
  EXPECT_TRUE(Shown("Goal5"));
  EXPECT_FALSE(Shown("Goal6"));

  // The two waits end at 0.95 and 1.05 seconds, on either side of the one-second delay before goal
  // 6.
  RunSeconds(0.95);
  EXPECT_FALSE(Shown("Goal6"));
  RunSeconds(0.1);
  ExpectCameraOver("Goal5");
  EXPECT_TRUE(Shown("Goal6"));
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Goal6"));
  EXPECT_EQ(character_->CameraShowsWaiting(), 1);

  // The first showcase ends at 3 s; only then does the camera set off for goal 6.
  RunSeconds(2.9 - (world_->Time() - start));
  EXPECT_EQ(character_->CameraShowsWaiting(), 1);
  RunSeconds(3.15 - (world_->Time() - start));
  EXPECT_EQ(character_->CameraShowsWaiting(), 0);
  EXPECT_TRUE(Showing());
  // Goal 6's flight sets off at 3 seconds and takes one, so the camera has arrived by 4.1. The
  // wait after that ends at about 6.2, past the second showcase's end at 6.
  RunSeconds(4.1 - (world_->Time() - start));
  ExpectCameraOver("Goal6");
  RunSeconds(2.1);
  EXPECT_FALSE(Showing());
  EXPECT_TRUE(character_->characterCamera->Object().ActiveSelf());
  EXPECT_FALSE(character_->characterCamera2->Object().ActiveSelf());
}

TEST_F(ArrowTest, UnlockAreaOutsideTheGoalListIsIgnoredWithOneWarning) {
  // The valid indices run from 0 to 6, so these are the nearest wrong values at either end.
  for (const int index : {7, -1}) {
    SCOPED_TRACE(index);
    Run();
    pc::LogCapture log;
    Reveal(index);
    // Sent twice on purpose: the count of one below shows that a repeated request does not repeat
    // the warning.
    Reveal(index);
    Frames(2);
    EXPECT_EQ(Warnings(log, "\"UnlockArea\" asks for goal " + std::to_string(index)), 1);
    EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Goal0"));
    EXPECT_FALSE(Showing());
    EndRun(false);
  }
  // Goal 5 on a list that ends before goal 6: goal 5 shows, goal 6 is warned about.
  Run({.goals = 6});
  pc::LogCapture log;
  Reveal(5);
  // Goal 6 is asked for a second after goal 5, so a shorter wait would end before the warning.
  RunSeconds(1.1);
  EXPECT_TRUE(Shown("Goal5"));
  EXPECT_FALSE(Shown("Goal6"));
  EXPECT_EQ(Warnings(log, "\"UnlockArea\" asks for goal 6"), 1);
}

// --- pointing

TEST_F(ArrowTest, ArrowParksOnTheGoalBelowTenUnitsAndComesBackAboveTheHead) {
  Run();
  pc::Transform& arrow = arrow_->GetTransform();
  pc::Transform& goal = Goal("Goal0");  // at (0, 0, 20)
  StandAt({0, 0, 8});                   // 12 units
  Frames(1);
  EXPECT_EQ(arrow.Parent(), &character_->GetTransform());
  EXPECT_EQ(arrow.LocalPosition(), pc::Vec3(0, 4.35f, 0));
  EXPECT_TRUE(turn_->Enabled());
  EXPECT_EQ(turn_->Point(), goal.Position());
  EXPECT_FALSE(arrow_->IsParked());

  StandAt({0, 0, 11});  // 9 units
  // A turn left over from following is put on by hand, so the check below proves that parking
  // resets the rotation as well as the position.
  arrow.SetLocalEulerAngles({0, 70, 0});
  Frames(1);
  EXPECT_EQ(arrow.Parent(), goal.Find("ArrowPos"));
  EXPECT_EQ(arrow.LocalPosition(), pc::Vec3(0.0f));
  EXPECT_NEAR(glm::length(arrow.LocalEulerAngles()), 0.0f, 1e-3f);
  EXPECT_FALSE(turn_->Enabled());
  EXPECT_TRUE(arrow_->IsParked());

  // The limit itself counts as far: parking needs a distance strictly below 10, so here the arrow
  // returns to the character.
  StandAt({0, 0, 10});  // exactly 10 units
  Frames(1);
  EXPECT_EQ(arrow.Parent(), &character_->GetTransform());
  EXPECT_EQ(arrow.LocalPosition(), pc::Vec3(0, 4.35f, 0));
  EXPECT_TRUE(turn_->Enabled());
}

TEST_F(ArrowTest, FollowingArrowFacesTheGoalAsTheCharacterWalks) {
  Run();
  StandAt({0, 0, -20});
  Frames(1);
  // Measured from the arrow, which hangs above the character, so the direction also slopes down to
  // the goal. With an unscaled character, 4.35 up and 40 away is a slope of about 6 degrees,
  // giving a dot product near 0.994 for an arrow that only turned level, which fails the
  // tolerance.
  const pc::Vec3 toGoal = Goal("Goal0").Position() - arrow_->GetTransform().Position();
  EXPECT_NEAR(glm::dot(arrow_->GetTransform().Forward(), glm::normalize(toGoal)), 1.0f, 1e-4f);
  StandAt({40, 0, 20});
  Frames(1);
  const pc::Vec3 sideways = Goal("Goal0").Position() - arrow_->GetTransform().Position();
  EXPECT_NEAR(glm::dot(arrow_->GetTransform().Forward(), glm::normalize(sideways)), 1.0f, 1e-4f);
}

// --- islands that get the goals wrong

TEST_F(ArrowTest, IslandWithoutGoalsLeavesTheArrowParkedWithAWarning) {
  // Capturing starts before Run because the island is started, and its goals handed over, inside
  // it.
  pc::LogCapture log;
  Run({.goals = 0});
  Frames(5);
  Reveal(2);
  Frames(5);
  EXPECT_EQ(Warnings(log, "the island gives it no goals"), 1);
  EXPECT_EQ(arrow_->CurrentGoal(), nullptr);
  EXPECT_TRUE(arrow_->IsParked());
  EXPECT_EQ(arrow_->GetTransform().Parent(), &character_->GetTransform());
  EXPECT_FALSE(Showing());
  EndRun();
  // With no goals there is no way to save, so even a full quit pass must leave the key out and not
  // write a zero.
  EXPECT_FALSE(OpenSave()->HasKey("ArrowGoalIndex"));
}

TEST_F(ArrowTest, WatchOnAShortOrWrongGoalListWarnsOnceAndReadsNothingPastIt) {
  // A list of 3 still holds goal 1, so the fish shop works and only goal 4 is missing. A list of 1
  // stops both watches, and the row checks the fish shop's warning. Without the child only the
  // fish shop's watch is off, because the goals themselves are all listed.
  const struct {
    IslandOptions island;
    const char* warning;
    bool fishRevealed;
    bool insectRevealed;
  } cases[] = {
      {{.goals = 3},
       "goal 4 is not in the island's list of 3; the insect shop watch is off",
       true,
       false},
      {{.goals = 1},
       "goal 1 is not in the island's list of 1; the fish shop watch is off",
       false,
       false},
      {{.fishShopChild = false},
       "has no \"SellFishCollider\" child with its shop; the fish shop watch is off",
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    pc::LogCapture log;
    Run(c.island);
    character_->isHasInsectNet = true;
    // Both amounts are twice the price and the net is owned, so only a faulty list can keep a shop
    // hidden. The ten frames show that the warning is not repeated each frame.
    BackPackFish(20);
    BackPackInsects(20);
    Frames(10);
    EXPECT_EQ(Warnings(log, c.warning), 1);
    EXPECT_EQ(arrow_->FishShopRevealed(), c.fishRevealed);
    EXPECT_EQ(arrow_->InsectShopRevealed(), c.insectRevealed);
    EndRun(false);
  }
}

// --- the way across restarts

TEST_F(ArrowTest, QuitSavesTheFurthestGoalRevealed) {
  const struct {
    std::vector<int> reveals;
    double wait;  // seconds before the quit
    int saved;
  } cases[] = {
      {{}, 0.0, 0},
      {{2, 3}, 0.1, 3},
      {{3, 2}, 0.1, 3},  // the furthest, not the latest
      {{5}, 0.5, 6},     // goal 6 is already on its way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reveals.size() << " reveals, saved " << c.saved);
    Run();
    for (const int index : c.reveals) Reveal(index);
    // In the last row the quit comes at 0.5 seconds, before goal 6 shows at one second, yet 6 is
    // saved. Saving 5 would lose goal 6, since its request is pending only in this run.
    RunSeconds(c.wait);
    EndRun();
    EXPECT_EQ(OpenSave()->GetInt("ArrowGoalIndex"), c.saved);
    // Without this the next case would resume at the goal this one saved.
    OpenSave()->DeleteKey("ArrowGoalIndex");
  }
}

// The boat switches the arrow off for the trip, so the quit pass passes it by; the character
// carrying it writes its way instead, as long as the island it leads over still stands.
TEST_F(ArrowTest, ArrowPutAwayByTheBoatStillSavesItsWayUntilItsIslandIsGone) {
  for (const bool islandGone : {false, true}) {
    SCOPED_TRACE(islandGone ? "island gone" : "island stands");
    Run();
    Reveal(5);
    // Long enough for goal 6 to follow goal 5, so 6 is the furthest goal when the arrow is
    // switched off.
    RunSeconds(1.1);
    arrow_->Object().SetActive(false);
    if (islandGone) world_->Destroy(*level_);
    Frames(1);
    EndRun();
    // An empty optional means the key was not written at all, which differs from a saved goal 0.
    EXPECT_EQ(OpenSave()->GetInt("ArrowGoalIndex"),
              islandGone ? std::nullopt : std::optional<int32_t>(6));
    OpenSave()->DeleteKey("ArrowGoalIndex");
  }
}

TEST_F(ArrowTest, RestartShowsTheGoalsRevealedBeforeAndResumesAtTheFurthest) {
  // Index 3 is Field, so goals 0 to 3 must be shown again and goal 4, the insect shop, must not.
  OpenSave()->SetInt("ArrowGoalIndex", 3);
  Run();
  for (const char* name : {"Goal0", "FishShop", "NetStand", "Field"}) EXPECT_TRUE(Shown(name));
  EXPECT_FALSE(Shown("InsectShop"));
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Field"));
  EXPECT_FALSE(Showing());  // no flights for what was seen before
  EXPECT_TRUE(ArrowsShown());

  // The fish shop goal was revealed already; the insect shop's has yet to come.
  EXPECT_TRUE(arrow_->FishShopRevealed());
  // Twice the price, yet nothing may happen: the restored index already covers goal 1, so the
  // current goal must not fall back from Field to the fish shop.
  BackPackFish(20);
  Frames(2);
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Field"));
  EXPECT_FALSE(Showing());
  character_->isHasInsectNet = true;
  BackPackInsects(20);
  Frames(1);
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("InsectShop"));
  EXPECT_TRUE(Showing());
}

// The island restores its areas after the arrow: a goal an area hides again stays hidden.
TEST_F(ArrowTest, GoalHiddenByItsRestoredAreaStaysHidden) {
  // The saved index covers NetStand, goal 2, so the arrow shows it first and the bought stand then
  // hides it. If the order were reversed, the goal would be visible again.
  OpenSave()->SetInt("ArrowGoalIndex", 3);
  Run({.standBought = true});
  EXPECT_FALSE(Shown("NetStand"));
  EXPECT_TRUE(Shown("Field"));
}

TEST_F(ArrowTest, RestartPastGoalFiveKeepsTheArrowHidden) {
  // Goal 6 lies past both goal 5, which hides the arrow, and goal 4, the insect shop, so both
  // effects have to be restored from this one number.
  OpenSave()->SetInt("ArrowGoalIndex", 6);
  Run();
  EXPECT_FALSE(ArrowsShown());
  EXPECT_TRUE(arrow_->InsectShopRevealed());
  EXPECT_TRUE(Shown("Goal6"));
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Goal6"));
}

TEST_F(ArrowTest, SavedGoalIndexBeyondTheListResumesAtTheLastGoalWithAWarning) {
  // The index is pulled to the nearer end of the list: 12 becomes 6 on an island of seven goals,
  // and -3 becomes 0.
  const struct {
    int saved;
    const char* warning;
    const char* current;
  } cases[] = {
      {12, "holds goal 12 but the island has 7 goals; the guide arrow resumes at goal 6", "Goal6"},
      {-3, "Save key \"ArrowGoalIndex\" holds no goal index", "Goal0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    OpenSave()->SetInt("ArrowGoalIndex", c.saved);
    pc::LogCapture log;
    Run();
    EXPECT_EQ(Warnings(log, c.warning), 1);
    EXPECT_EQ(arrow_->CurrentGoal(), &Goal(c.current));
    EndRun(false);
  }
}

TEST_F(ArrowTest, RevealsSurviveARestartAndTheIntroFlightDoesNotRepeat) {
  Run({.firstRun = true});
  EXPECT_TRUE(Showing());
  Reveal(2);
  // The quit falls in the middle of the opening flight, with the flight to goal 2 requested after
  // it, so neither has finished when the run ends.
  RunSeconds(0.5);
  // The game start writes "IsFirstEnterGame" at quit.
  save_->SetBool("IsFirstEnterGame", true);
  EndRun();

  // Passing firstRun here only keeps Run from writing the flag itself. The flag in the save comes
  // from the previous run, which is what has to prevent the flight.
  Run({.firstRun = true});
  EXPECT_TRUE(Shown("NetStand"));
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("NetStand"));
  EXPECT_FALSE(Showing());
}

// The island rebuilt (the lose panel's restart) while the arrow sits on a goal of the old one,
// the player still next to that goal: the arrow is taken back before the old island goes.
TEST_F(ArrowTest, RebuiltIslandTakesTheArrowBackFromTheOldIslandsGoal) {
  Run();
  StandAt({0, 0, 12});
  Frames(1);
  ASSERT_TRUE(arrow_->IsParked());
  ASSERT_EQ(arrow_->GetTransform().Parent(), Goal("Goal0").Find("ArrowPos"));
  world_->Destroy(*level_);
  level_ = Build("IslandFixture", IslandJson({}));
  level_->SetName("Level0");
  level_->GetComponent<LevelBase>()->OnStartLevel();
  Frames(2);
  pc::Ref<Arrow> arrow(arrow_);
  ASSERT_TRUE(arrow) << "gone with the old island";
  EXPECT_EQ(arrow->CurrentGoal(), &Goal("Goal0"));
  // Parked above the head, as at every start, until the player first walks off.
  EXPECT_TRUE(arrow->IsParked());
  EXPECT_EQ(arrow->GetTransform().Parent(), &character_->GetTransform());
}

// --- after the way

// The last goal shown and its flight over, the arrow stays out of sight for the pause, then
// comes back and guides freely: here to the fish shop that the fish carried open.
TEST_F(ArrowTest, AfterTheLastGoalTheArrowComesBackAndGuidesFreely) {
  Run();
  Goal("FishShop").Object().SetActive(true);
  Reveal(5);
  // Goal 5's flight ends at 3 s, goal 6's (queued at 1 s) at 6 s.
  RunSeconds(6.0 + Arrow::kHandOverPause - 0.1);
  EXPECT_FALSE(arrow_->GuidesFreely());
  EXPECT_FALSE(ArrowsShown());
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("Goal6"));
  RunSeconds(0.2);
  EXPECT_TRUE(arrow_->GuidesFreely());
  // Nothing worth doing yet: still out of sight, parked above the head.
  EXPECT_EQ(arrow_->CurrentGoal(), nullptr);
  EXPECT_FALSE(ArrowsShown());
  EXPECT_EQ(arrow_->GetTransform().Parent(), &character_->GetTransform());

  BackPackFish(10);
  Frames(1);
  EXPECT_EQ(arrow_->CurrentGoal(), &Goal("FishShop"));
  EXPECT_TRUE(ArrowsShown());
  EXPECT_FALSE(arrow_->IsParked());
  EXPECT_EQ(turn_->Point(), Goal("FishShop").Position());
  EXPECT_FALSE(Showing()) << "free goals come without camera flights";
  EXPECT_FALSE(arrow_->FishShopRevealed()) << "the catch watch is over";
  EndRun();
  EXPECT_EQ(OpenSave()->GetInt("ArrowGoalIndex"), 6);
}

// A restart past the way guides freely after the pause; one in the middle of it never does.
TEST_F(ArrowTest, RestartGuidesFreelyOnlyOnceTheWayIsOver) {
  for (const int saved : {3, 6}) {
    SCOPED_TRACE(saved);
    OpenSave()->SetInt("ArrowGoalIndex", saved);
    Run();
    Goal("FishShop").Object().SetActive(true);
    EXPECT_FALSE(arrow_->GuidesFreely());
    RunSeconds(Arrow::kHandOverPause + 0.1);
    EXPECT_EQ(arrow_->GuidesFreely(), saved == 6);
    EndRun(false);
  }
}

// The player of the game scene carries the arrow, wired to itself, with a visible arrow whose
// tip leads along the axis the arrow turns towards its goal.
class ArrowInGameTest : public pctest::GameFixture {};

TEST_F(ArrowInGameTest, PlayerCarriesAWiredArrowWhoseTipLeadsAlongItsForwardAxis) {
  StartGame();
  pc::SceneObject* parent = World().FindByPath("Player/ArrowParent");
  ASSERT_NE(parent, nullptr);
  auto* arrow = parent->GetComponent<Arrow>();
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(parent->ActiveSelf());
  EXPECT_EQ(arrow->toPosition.Get(), parent->GetComponent<pc::TurnTowardsPoint>());
  EXPECT_EQ(arrow->characterCtr.Get(),
            World().FindWithTag("Player")->GetComponent<Pebblecove::GameLogic::CharacterCtr>());
  // The same limit the parking test relies on, checked here on the game's own scene.
  EXPECT_EQ(arrow->closedDis, 10.0f);
  EXPECT_EQ(Mgr::GameMgr::Instance()->arrow.Get(), arrow);

  pc::Transform* head = parent->GetTransform().Find("Arrows/Head");
  ASSERT_NE(head, nullptr);
  // Undoing the parent's rotation expresses the head's up axis, along which its tip points, in the
  // parent's own space. The result does not depend on where the arrow happens to be facing after
  // the start.
  const pc::Vec3 tip = glm::inverse(parent->GetTransform().Rotation()) * head->Up();
  EXPECT_NEAR(glm::dot(tip, pc::kForward), 1.0f, 1e-4f);
  const pc::Vec3 headAt = parent->GetTransform().InverseTransformPoint(head->Position());
  // The head must also sit ahead of the parent's origin; the direction check alone would pass with
  // the head at the tail end.
  EXPECT_GT(headAt.z, 0.0f);
}

}  // namespace
