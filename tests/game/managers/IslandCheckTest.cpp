// The start-up look at the island templates: small two-island fixtures with one fault each,
// and the real islands, which pass until one of them is broken.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "game/GameComponents.h"
#include "game/managers/IslandCheck.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

// In nlohmann's initializer lists a braced pair is an entry, braces around entries make an object,
// and one more brace makes an array, so this gives a components array with one object in it. The
// fixtures below nest the same way.
json Label() { return {{"name", "Label"}, {"components", {{{"type", "TextLabel3D"}}}}}; }
json Trigger() { return {{"type", "BoxCollider"}, {"isTrigger", true}}; }

// An island `i` as the generator lays one out: a pond, a fish shop, an upgrade area, a ladder
// with its top, a second ladder up on a plateau, and the boat. Every name but the pond's
// carries the island's index, so two such islands share no key.
json Island(int i) {
  // The same index goes into an object's name and into the paths that name it, so Island(1) has
  // the object "FishShop1" and the label path "Areas/FishShop1/Label".
  const std::string n = std::to_string(i);
  json areas = json::array();
  areas.push_back({{"name", "FishPond"},
                   {"components",
                    {{{"type", "FishPondArea"}, {"textMesh", "Areas/FishPond/Label"}}, Trigger()}},
                   {"children", {Label()}}});
  // The area component sits on a child, while its saved key is the name of the object above, as
  // the expected faults show: "FishShop0", not "SellFishCollider".
  areas.push_back({{"name", "FishShop" + n},
                   {"children",
                    {{{"name", "SellFishCollider"},
                      {"components",
                       {{{"type", "SellFishArea"}, {"textUnLock", "Areas/FishShop" + n + "/Label"}},
                        Trigger()}}},
                     Label()}}});
  areas.push_back(
      {{"name", "Upgrade" + n},
       {"children",
        {{{"name", "UpgradeCollider"}, {"components", {{{"type", "UpgradeArea"}}, Trigger()}}}}}});
  areas.push_back(
      {{"name", "LadderA" + n},
       {"components",
        {{{"type", "LadderArea"}, {"textUnLock", "Areas/LadderA" + n + "/Label"}}, Trigger()}},
       {"children",
        {Label(),
         {{"name", "LadderExit"}, {"components", {{{"type", "LadderExitArea"}}, Trigger()}}}}}});
  // Nesting this ladder one level deeper separates its own name from the name directly under
  // Areas: a clash is reported on the ladder's name, not on "Plateau", which both islands share.
  areas.push_back(
      {{"name", "Plateau"},
       {"children",
        {{{"name", "LadderB" + n},
          {"components",
           {{{"type", "LadderArea"}, {"textUnLock", "Areas/Plateau/LadderB" + n + "/Label"}},
            Trigger()}},
          {"children", {Label()}}}}}});
  areas.push_back(
      {{"name", "Boat" + n},
       {"children",
        {{{"name", "BoatCollider"},
          {"components",
           {{{"type", "BoatArea"}, {"textUnLock", "Areas/Boat" + n + "/Label"}}, Trigger()}}},
         Label()}}});
  // areaBases lists the object that carries each area component, which for the shop, the upgrade
  // area and the boat is the collider child. The order matters to the cases: entry 2 is the
  // upgrade area, the one blanked to get "areaBases[2]".
  return {{"name", "Level" + n},
          {"components",
           {{{"type", "LevelBase"},
             {"areaBases",
              {"Areas/FishPond", "Areas/FishShop" + n + "/SellFishCollider",
               "Areas/Upgrade" + n + "/UpgradeCollider", "Areas/LadderA" + n,
               "Areas/Plateau/LadderB" + n, "Areas/Boat" + n + "/BoatCollider"}}}}},
          {"children", {{{"name", "Areas"}, {"children", areas}}}}};
}

// Renames an object everywhere the template names it, references included.
json Renamed(const json& tmpl, const std::string& from, const std::string& to) {
  // Working on the dumped text changes names and paths in one pass. Renaming "FishShop1" in
  // Island(1) touches three places: the object's name, its label path and its areaBases entry. A
  // match is a plain substring, so a longer name that contains `from` changes as well.
  std::string text = tmpl.dump();
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again without end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return json::parse(text);
}

// The first component of that type on the object at `path` ("Areas/Boat0/BoatCollider").
json& ComponentAt(json& tmpl, const std::string& path, const std::string& type) {
  json* at = &tmpl;
  // An empty path skips the loop and leaves the root selected, which is how the LevelBase case
  // reaches the island itself.
  for (size_t start = 0; start < path.size();) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash - start);
    for (json& child : (*at)["children"]) {
      if (child["name"] == name) {
        at = &child;
        break;
      }
    }
    start = slash == std::string::npos ? path.size() : slash + 1;
  }
  for (json& component : (*at)["components"]) {
    // The reference points into `tmpl`, so what a caller assigns or erases changes the template in
    // place.
    if (component["type"] == type) return component;
  }
  ADD_FAILURE() << "no " << type << " at " << path;
  static json none;
  return none;
}

struct Fixture {
  json islands[2] = {Island(0), Island(1)};
  json levelsGo = {"Levels/Level0", "Levels/Level1"};
};

// `fault` edits a sound Fixture in place and may be empty; `expected` is the whole list of lines,
// in order, that the check must then return.
struct Case {
  const char* name;
  std::function<void(Fixture&)> fault;
  Lines expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class IslandCheckTest : public testing::TestWithParam<Case> {
 protected:
  // Members are built in declaration order whatever this list says, so folder_ and registry_ must
  // stay declared above content_, whose constructor uses both.
  IslandCheckTest() : content_(folder_.Path(), registry_) {
    Pebblecove::RegisterGameComponents(registry_);
  }

  // The templates go in from memory under the keys that levelsGo uses. Both are added even when a
  // case lists only one, so BoatOnTheOnlyIsland tests the length of the list and not the number of
  // templates.
  Lines Check(const Fixture& f) {
    content_.AddTemplateJson("Levels/Level0", f.islands[0]);
    content_.AddTemplateJson("Levels/Level1", f.islands[1]);
    content_.AddSceneJson(0, {{"roots", json::array()}});
    content_.AddSceneJson(
        1, {{"roots",
             {{{"name", "Managers"},
               {"components", {{{"type", "LevelsMgr"}, {"levelsGo", f.levelsGo}}}}}}}});
    return Mgr::CheckIslands(content_);
  }

  pctest::TempDir folder_;
  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
};

TEST_P(IslandCheckTest, NamesTheFileAndTheObjectOfEachFault) {
  Fixture f;
  if (GetParam().fault) GetParam().fault(f);
  // Comparing whole lists also proves that a fault draws no second complaint and that SoundIslands
  // draws none.
  EXPECT_EQ(Check(f), GetParam().expected);
}

const Case kCases[] = {
    // Ponds may share a name across islands; the upgrade area and a ladder's top show no number.
    {"SoundIslands", nullptr, {}},
    {"ShopWithoutItsPriceLabel",
     [](Fixture& f) {
       // Here the key stays with a null value, while the pond case below removes its key; both
       // have to count as no label.
       ComponentAt(f.islands[1], "Areas/FishShop1/SellFishCollider", "SellFishArea")["textUnLock"] =
           nullptr;
     },
     {"Resources/Levels/Level1.json: Level1/Areas/FishShop1/SellFishCollider: SellFishArea has "
      "no price label (textUnLock)"}},
    {"PondWithoutItsCountLabel",
     [](Fixture& f) {
       ComponentAt(f.islands[0], "Areas/FishPond", "FishPondArea").erase("textMesh");
     },
     {"Resources/Levels/Level0.json: Level0/Areas/FishPond: FishPondArea has no count label "
      "(textMesh)"}},
    {"LadderWhoseColliderIsNoTrigger",
     [](Fixture& f) {
       ComponentAt(f.islands[0], "Areas/LadderA0", "BoxCollider")["isTrigger"] = false;
     },
     {"Resources/Levels/Level0.json: Level0/Areas/LadderA0: LadderArea has no trigger collider "
      "switched on"}},
    {"BoatWhoseTriggerStartsSwitchedOff",
     [](Fixture& f) {
       // The fixture sets no "enabled" key, so this adds one. A trigger collider that is present
       // but off is reported in the same words as a collider that is no trigger.
       ComponentAt(f.islands[1], "Areas/Boat1/BoatCollider", "BoxCollider")["enabled"] = false;
     },
     {"Resources/Levels/Level1.json: Level1/Areas/Boat1/BoatCollider: BoatArea has no trigger "
      "collider switched on"}},
    {"ShopRootNamedAsOnAnotherIsland",
     [](Fixture& f) { f.islands[1] = Renamed(f.islands[1], "FishShop1", "FishShop0"); },
     {"Resources/Levels/Level1.json: Level1/Areas/FishShop0/SellFishCollider: SellFishArea is "
      "saved as \"FishShop0\", as is Resources/Levels/Level0.json: "
      "Level0/Areas/FishShop0/SellFishCollider"}},
    {"TwoLaddersOfOneName",
     [](Fixture& f) { f.islands[0] = Renamed(f.islands[0], "LadderB0", "LadderA0"); },
     {"Resources/Levels/Level0.json: Level0/Areas/Plateau/LadderA0: LadderArea is saved as "
      "\"LadderA0\", as is Resources/Levels/Level0.json: Level0/Areas/LadderA0"}},
    {"LadderNamedAsAShopRoot",
     [](Fixture& f) { f.islands[1] = Renamed(f.islands[1], "LadderB1", "Upgrade1"); },
     {"Resources/Levels/Level1.json: Level1/Areas/Plateau/Upgrade1: LadderArea is saved as "
      "\"Upgrade1\", as is Resources/Levels/Level1.json: Level1/Areas/Upgrade1/UpgradeCollider"}},
    {"BoatOnTheOnlyIsland",
     [](Fixture& f) { f.levelsGo = {"Levels/Level0"}; },
     {"Resources/Levels/Level0.json: Level0/Areas/Boat0/BoatCollider: BoatArea has no island to "
      "sail to: scene 1: Managers: LevelsMgr.levelsGo lists 1 island"}},
    {"IslandListEntryNamingNoTemplate",
     [](Fixture& f) {
       // The null sits between two good entries, so the reported index 1 is the position in the
       // list as written, and two islands remain for the boats.
       f.levelsGo = {"Levels/Level0", nullptr, "Levels/Level1"};
     },
     {"scene 1: Managers: LevelsMgr.levelsGo[1] names no island template"}},
    {"AreaListEntryNamingNoArea",
     [](Fixture& f) { ComponentAt(f.islands[0], "", "LevelBase")["areaBases"][2] = nullptr; },
     {"Resources/Levels/Level0.json: Level0: LevelBase.areaBases[2] names no area"}},
};

INSTANTIATE_TEST_SUITE_P(Templates, IslandCheckTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& instance) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // wants each name once, which the name of a new case has to respect.
                           return instance.param.name;
                         });

// The real islands pass; the same islands with one ladder's label gone are refused for it
// alone, so the real list is looked at whole, down to the fourth island.
TEST(IslandCheckRealContentTest, PassesUntilOneLabelGoes) {
  pc::ComponentRegistry registry;
  Pebblecove::RegisterGameComponents(registry);
  pc::ContentLibrary content(PEBBLECOVE_CONTENT_DIR, registry);
  // Faults in the content itself would blur the comparisons that follow, so the test stops here if
  // validation reports a line.
  ASSERT_EQ(content.ValidateAll(), Lines{});
  EXPECT_EQ(Mgr::CheckIslands(content), Lines{});

  // The file is parsed into a copy and the edit is handed to the library under the same key, so
  // the content on disk stays as it is.
  json island = json::parse(std::ifstream(content.Root() / "Resources/Levels/Level3.json"));
  ComponentAt(island, "Areas/Ladder4", "LadderArea").erase("textUnLock");
  content.AddTemplateJson("Levels/Level3", island);
  EXPECT_EQ(Mgr::CheckIslands(content),
            Lines{"Resources/Levels/Level3.json: Level3/Areas/Ladder4: LadderArea has no price "
                  "label (textUnLock)"});
}

}  // namespace
