// What ponds and grasslands share: the count restored from the save, a catch in either carry
// mode, the emptied area, the joystick rule, leaving, quitting and the trip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/managers/AreaMgr.h"
#include "support/AreaWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::BackPack;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::GrasslandArea;

// Gives the typed tests one set of names for what differs between the two areas: messages, scene
// names, timing and where the catch is counted. GrasslandKind has to offer the same members,
// because each test body is compiled once for each kind.
struct PondKind {
  using Area = FishPondArea;
  // The tests send this message to trigger a catch.
  static constexpr std::string_view kCatch = MsgRegisterName::OnFishing;
  // The spy listens for this one, whose float is the amount just caught.
  static constexpr std::string_view kReport = MsgRegisterName::ShowFishAmount;
  // The child that holds the visuals. Its shown children are counted, kVisualCount while something
  // is left and none once the area is empty.
  static constexpr const char* kVisuals = "Water";
  static constexpr const char* kProp = "Fish(Clone)";
  static constexpr std::string_view kJar = BackPack::kGlassFish;
  static constexpr const char* kLevelKey = "FishPocketLevel";
  // Seconds between two props leaving the area, one after another.
  static constexpr double kLaunchGap = 0.15;
  static constexpr int kVisualCount = 3;
  static nlohmann::json Json(const std::string& name, int count) {
    return pctest::PondJson(name, count);
  }
  static int Count(const Area& area) { return area.fishCount; }
  // The carry mode decides which store receives the catch, so the mode has to be set before this
  // is read.
  static float Carried(const CharacterCtr& c) {
    return c.carryType == CarryType::NonCreel ? c.backPack->backPackData->FishAmount()
                                              : c.fishPocket->pocketData->Amount();
  }
};

struct GrasslandKind {
  using Area = GrasslandArea;
  static constexpr std::string_view kCatch = MsgRegisterName::OnInsecting;
  static constexpr std::string_view kReport = MsgRegisterName::AddInsect;
  static constexpr const char* kVisuals = "Butterfly";
  static constexpr const char* kProp = "Insect(Clone)";
  static constexpr std::string_view kJar = BackPack::kGlassInsect;
  static constexpr const char* kLevelKey = "InsectNetLevel";
  static constexpr double kLaunchGap = 0.1;
  static constexpr int kVisualCount = 2;
  static nlohmann::json Json(const std::string& name, int count) {
    return pctest::GrasslandJson(name, count);
  }
  static int Count(const Area& area) { return area.insectCount; }
  // Same rule as for ponds, with the insect net in place of the fish pocket.
  static float Carried(const CharacterCtr& c) {
    return c.carryType == CarryType::NonCreel ? c.backPack->backPackData->InsectAmount()
                                              : c.insectNet->insectNetData->Amount();
  }
};

constexpr pc::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr pc::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The base members are reached through this-> in the tests, because the fixture depends on the
// template parameter.
template <class Kind>
class ResourceAreaTest : public pctest::AreaWorldTest {
 protected:
  using Area = typename Kind::Area;

  Area& Make(int count, const std::string& name = "Field") {
    // The name doubles as the save key: an area made as "Part" restores the count stored under
    // "Part".
    return *MakeArea(name, Kind::Json(name, count))->template GetComponent<Area>();
  }
  // A character with the net, standing still in a started area.
  Area& SetUpArea(int count) {
    // The order matters: the area must have started, which takes a frame, before the character
    // enters it. The deliveries are cleared last, so that a test counts only the reports it causes
    // itself.
    MakeWorld();
    spy_->Listen(Kind::kReport);
    MakeCharacter();
    Area& area = Make(count);
    Frames(1);
    character_->isHasInsectNet = true;
    driver_ = &Drive(area);
    driver_->Enter();
    spy_->deliveries.clear();
    return area;
  }
  static bool ColliderOn(const Area& area) {
    return area.Object().template GetComponent<pc::BoxCollider>()->Enabled();
  }
  // Everything that changes together when the last catch is taken, or when a saved 0 is restored.
  static void ExpectEmpty(const Area& area) {
    EXPECT_EQ(Kind::Count(area), 0);
    EXPECT_EQ(area.resAmount, 0);
    EXPECT_EQ(area.textMesh->Text(), "0");
    EXPECT_EQ(area.textMesh->GetColor(), kRed);
    EXPECT_FALSE(ColliderOn(area));
    EXPECT_EQ(pctest::ChildrenShown(area.Object(), Kind::kVisuals), 0);  // holder stays
  }

  // Set by SetUpArea alone. Tests that build their areas through Make leave it null.
  pctest::AreaDriver* driver_ = nullptr;
};

using Kinds = testing::Types<PondKind, GrasslandKind>;
class KindNames {
 public:
  template <class T>
  static std::string GetName(int) {
    // Every other kind falls into the second name, so a third kind would need a branch of its own
    // to keep the suite names distinct.
    return std::is_same_v<T, PondKind> ? "Pond" : "Grassland";
  }
};
TYPED_TEST_SUITE(ResourceAreaTest, Kinds, KindNames);

TYPED_TEST(ResourceAreaTest, StartRestoresTheSavedCountOrKeepsTheScenes) {
  this->OpenSave()->SetInt("Empty", 0);
  this->OpenSave()->SetInt("Part", 7);
  this->MakeWorld();
  struct Case {
    const char* name;
    int expected;
  };
  // The scene gives each area 10. "Fresh" has no key and keeps it, while the stored 0 of "Empty"
  // must count as a real value and not as a missing one.
  const Case cases[] = {{"Fresh", 10}, {"Part", 7}, {"Empty", 0}};
  std::vector<typename TypeParam::Area*> areas;
  for (const Case& c : cases) areas.push_back(&this->Make(10, c.name));
  this->Frames(1);
  for (size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto& area = *areas[i];
    EXPECT_EQ(TypeParam::Count(area), cases[i].expected);
    EXPECT_EQ(area.resAmount, cases[i].expected);
    EXPECT_EQ(area.textMesh->Text(), std::to_string(cases[i].expected));
    if (cases[i].expected == 0) {
      this->ExpectEmpty(area);
    } else {
      EXPECT_EQ(area.textMesh->GetColor(), kWhite);
      EXPECT_TRUE(this->ColliderOn(area));
      EXPECT_EQ(pctest::ChildrenShown(area.Object(), TypeParam::kVisuals), TypeParam::kVisualCount);
    }
  }
  EXPECT_EQ(Mgr::AreaMgr::Instance().areaBases.size(), 3u);
  // The lookup by type yields the area made first, which is also the one with the most left.
  EXPECT_EQ(Mgr::AreaMgr::Instance().template GetArea<typename TypeParam::Area>(), areas[0]);
  // True means that nothing is left in the registered areas. Here 10 and 7 remain, so it is false.
  EXPECT_FALSE(Mgr::AreaMgr::Instance().GetAreaResAmount());
}

// Backpack mode with 3 left and 5 a catch: 3 are caught, leave one after another and land
// as jars; the area empties and tells the character.
// The island restores its areas before any of them starts; from then on the registry tells a
// stuck player from one whose ponds and grasslands have not started yet.
TYPED_TEST(ResourceAreaTest, IslandBuildRegistersWhatIsLeftBeforeTheStart) {
  this->OpenSave()->SetInt("Emptied", 0);
  this->OpenSave()->SetInt("Part", 3);
  this->MakeWorld();
  auto& fresh = this->Make(10, "Fresh");
  auto& part = this->Make(10, "Part");
  auto& emptied = this->Make(10, "Emptied");
  auto& registry = Mgr::AreaMgr::Instance();
  ASSERT_TRUE(registry.areaBases.empty()) << "nothing has started yet";
  // Called by hand before any frame, as the island build does, so registration cannot depend on
  // the areas having started.
  for (auto* area : {&fresh, &part, &emptied}) area->ShowUnLockProcess();
  EXPECT_EQ(registry.areaBases.size(), 3u);
  EXPECT_EQ(fresh.resAmount, 10);
  EXPECT_EQ(part.resAmount, 3);
  EXPECT_EQ(emptied.resAmount, 0);
  EXPECT_FALSE(registry.GetAreaResAmount());
  // Starting afterwards registers nothing twice and keeps the counts.
  this->Frames(1);
  EXPECT_EQ(registry.areaBases.size(), 3u);
  EXPECT_EQ(TypeParam::Count(part), 3);
  EXPECT_EQ(part.resAmount, 3);
}

// A catch of 5 from an area holding 3 is cut to 3, so carried amount, report and jars must all
// agree on 3.
TYPED_TEST(ResourceAreaTest, BackpackCatchTakesWhatIsLeftAndEmpties) {
  auto& area = this->SetUpArea(3);
  this->SetBackpackMode();
  int fished = 0;
  this->character_->OnResourcesFished.Add([&] { ++fished; });

  this->Send(TypeParam::kCatch);
  // The amount is credited with the message itself, before the props have landed.
  EXPECT_EQ(TypeParam::Carried(*this->character_), 3.0f);
  EXPECT_EQ(this->spy_->Floats(TypeParam::kReport), (std::vector<float>{3.0f}));
  this->ExpectEmpty(area);
  EXPECT_EQ(fished, 1);
  EXPECT_TRUE(Mgr::AreaMgr::Instance().GetAreaResAmount());

  const double caughtAt = this->world_->Time();
  // Half a second is long enough for all three: with a gap of 0.15 the last one leaves about 0.3
  // seconds after the catch.
  const std::vector<double> launches = this->LaunchTimes(TypeParam::kProp, 0.5);
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_NEAR(launches[0] - caughtAt, 0.0, this->kFrame + 1e-6);
  for (size_t i = 1; i < launches.size(); ++i) {
    // Launches are seen only from frame to frame, so each gap may be off by up to one frame.
    EXPECT_NEAR(launches[i] - launches[i - 1], TypeParam::kLaunchGap, this->kFrame + 1e-6);
  }
  // Gives the last prop time to land. By then no prop is left in the world and each has become a
  // jar.
  this->RunSeconds(1.2);
  EXPECT_EQ(this->RootsNamed(TypeParam::kProp), 0);
  EXPECT_EQ(this->character_->backPack->JarCount(TypeParam::kJar), 3);

  // The empty area ignores any later message.
  this->Send(TypeParam::kCatch);
  EXPECT_EQ(TypeParam::Carried(*this->character_), 3.0f);
  EXPECT_EQ(fished, 1);
}

// Pocket mode with 1 left and a carrier that yields 2 a catch: both fly, the area empties.
TYPED_TEST(ResourceAreaTest, PocketCatchLargerThanWhatIsLeftEmpties) {
  // Saved before the character is built, so that its carrier comes up at the level that yields 2 a
  // catch.
  this->OpenSave()->SetInt(TypeParam::kLevelKey, 21);
  auto& area = this->SetUpArea(1);
  this->SetPocketMode();
  this->Send(TypeParam::kCatch);
  // Unlike the backpack, the carrier is not limited to what is left: it receives 2 from an area
  // holding 1, and the area's count stops at 0 instead of going to -1.
  EXPECT_EQ(TypeParam::Carried(*this->character_), 2.0f);
  this->ExpectEmpty(area);
  EXPECT_EQ(this->LaunchTimes(TypeParam::kProp, 0.3).size(), 2u);
}

TYPED_TEST(ResourceAreaTest, CatchWhileTheJoystickIsPushedChangesNothing) {
  auto& area = this->SetUpArea(10);
  this->joystick_->SetScriptDirection({0.0f, 1.0f});
  // Both modes are tried, since the rule must hold whichever store would receive the catch.
  for (const CarryType mode : {CarryType::Creel, CarryType::NonCreel}) {
    this->character_->carryType = mode;
    this->Send(TypeParam::kCatch);
  }
  EXPECT_EQ(TypeParam::Count(area), 10);
  EXPECT_EQ(area.textMesh->Text(), "10");
  EXPECT_EQ(this->spy_->Count(TypeParam::kReport), 0);
  EXPECT_TRUE(this->LaunchTimes(TypeParam::kProp, 0.3).empty());

  // Released, the same message catches (backpack mode: 5).
  this->joystick_->SetScriptDirection({0.0f, 0.0f});
  this->Send(TypeParam::kCatch);
  EXPECT_EQ(TypeParam::Count(area), 5);
}

// Leaving tells the character and drops every area's catch handler, not just its own.
TYPED_TEST(ResourceAreaTest, ExitStopsEveryAreaAndTellsTheCharacter) {
  auto& area = this->SetUpArea(10);
  auto& other = this->Make(10, "Other");
  this->Frames(1);
  // The same character is now inside two areas, each with its own catch handler.
  this->Drive(other).Enter();
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(TypeParam::kCatch), 2u);
  int exits = 0;
  this->character_->OnExitArea.Add([&] { ++exits; });

  // Only the first area is left, yet the handlers of both must go, and the character is told just
  // once.
  this->driver_->Exit();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(TypeParam::kCatch), 0u);
  this->Send(TypeParam::kCatch);
  EXPECT_EQ(TypeParam::Count(area), 10);
  EXPECT_EQ(TypeParam::Count(other), 10);
}

TYPED_TEST(ResourceAreaTest, QuitSavesTheCountAndTheTripForgetsIt) {
  auto& area = this->SetUpArea(10);
  this->SetBackpackMode();
  this->Send(TypeParam::kCatch);
  ASSERT_EQ(TypeParam::Count(area), 5);
  this->world_->RunQuitPass();
  EXPECT_EQ(this->save_->GetInt("Field"), 5);

  this->Send(MsgRegisterName::GoNextIsland);
  // The key has to be gone, not set to 0: a stored 0 would restore an empty area, while a missing
  // key gives the scene's count.
  EXPECT_FALSE(this->save_->HasKey("Field"));
}

// Shown in the last frame before the quit, an area has not started and read its count: the
// saved count stays for the next run.
TYPED_TEST(ResourceAreaTest, ShownJustBeforeTheQuitItKeepsTheSavedCount) {
  this->MakeWorld();
  this->save_->SetInt("Field", 3);
  nlohmann::json hidden = TypeParam::Json("Field", 10);
  // Hidden, the area does not start during the frame below.
  hidden["active"] = false;
  pc::SceneObject* field = this->MakeArea("Field", hidden);
  this->Frames(1);
  // No frame follows, so the area still holds the scene's 10 when the quit pass runs. Writing that
  // would overwrite the saved 3.
  field->SetActive(true);
  this->world_->RunQuitPass();
  EXPECT_EQ(this->save_->GetInt("Field"), 3);
}

TYPED_TEST(ResourceAreaTest, DestroyedAreaNoLongerHearsTheTrip) {
  auto& area = this->SetUpArea(10);
  // Compared as a difference, because other objects may listen for the trip too.
  const size_t handlers = Msg::MsgDispatcher::HandlerCount(MsgRegisterName::GoNextIsland);
  this->world_->Destroy(area.Object());
  // The removal is checked after a frame, once the destruction has taken effect.
  this->Frames(1);
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::GoNextIsland), handlers - 1);
}

}  // namespace
