#include "game/managers/IslandCheck.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/TextLabel3D.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/CoinPriceArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/areas/UpgradeArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/UIMgr.h"

namespace Mgr {
namespace {

namespace fs = std::filesystem;
using namespace Pebblecove::GameLogic;
using Trees = std::vector<std::unique_ptr<pc::SceneObject>>;

// The text an area shows its price or its count on, by the field that binds it.
struct LabelField {
  const pc::Ref<pc::TextLabel3D>* label;
  const char* field;
  const char* what;
};

// Nothing for the kinds that show no number: the upgrade area and the ladder's top.
std::optional<LabelField> LabelOf(const AreaBase& area) {
  if (const auto* a = dynamic_cast<const ShopArea*>(&area)) {
    return LabelField{&a->textUnLock, "textUnLock", "price"};
  }
  if (const auto* a = dynamic_cast<const CoinPriceArea*>(&area)) {
    return LabelField{&a->textUnLock, "textUnLock", "price"};
  }
  if (const auto* a = dynamic_cast<const BoatArea*>(&area)) {
    return LabelField{&a->textUnLock, "textUnLock", "price"};
  }
  if (const auto* a = dynamic_cast<const FishPondArea*>(&area)) {
    return LabelField{&a->textMesh, "textMesh", "count"};
  }
  if (const auto* a = dynamic_cast<const GrasslandArea*>(&area)) {
    return LabelField{&a->textMesh, "textMesh", "count"};
  }
  return std::nullopt;
}

// The key an area's state is kept under from one visit of its island to the next; empty for
// ponds and grasslands, whose counts are forgotten on every trip, and for areas that keep
// nothing.
std::string KeptKey(const AreaBase& area) {
  if (const auto* a = dynamic_cast<const ShopArea*>(&area)) return a->SaveKey();
  if (const auto* a = dynamic_cast<const CoinPriceArea*>(&area)) return a->SaveKey();
  if (const auto* a = dynamic_cast<const BoatArea*>(&area)) return a->SaveKey();
  if (const auto* a = dynamic_cast<const UpgradeArea*>(&area)) return a->SaveKey();
  return {};
}

// The character only meets an area through a trigger on the area's own object that is on
// when the island is built.
bool HasTrigger(const AreaBase& area) {
  for (const pc::Collider* collider : area.Object().GetComponents<pc::Collider>()) {
    if (collider->IsTrigger() && collider->Enabled()) return true;
  }
  return false;
}

// A content file as the designer names it, relative to the content folder.
std::string ContentName(const pc::ContentLibrary& content, const std::string& source) {
  const fs::path relative = fs::path(source).lexically_relative(content.Root());
  if (relative.empty() || *relative.begin() == "..") return source;
  return relative.generic_string();
}

class IslandChecker {
 public:
  explicit IslandChecker(pc::ContentLibrary& content)
      : content_(content), scratch_(pc::WorldSettings{.content = &content}) {}

  std::vector<std::string> Run() {
    for (int i = 0; i < content_.SceneCountInBuild(); ++i) {
      const std::shared_ptr<const pc::Template> scene = content_.LoadScene(i);
      if (!scene) continue;
      const Trees roots = scene->Build(scratch_);
      for (const auto& root : roots) {
        for (const LevelsMgr* levels : root->GetComponentsInChildren<LevelsMgr>(true)) {
          CheckList(ContentName(content_, scene->SourceName()), *levels);
        }
      }
    }
    return std::move(problems_);
  }

 private:
  struct KeyOwner {
    std::string file;
    std::string path;
  };

  void CheckList(const std::string& sceneFile, const LevelsMgr& levels) {
    const std::string listName = sceneFile + ": " + levels.Object().Path() + ": LevelsMgr.levelsGo";
    std::set<const pc::Template*> seen;
    std::map<std::string, KeyOwner> keys;
    for (size_t i = 0; i < levels.levelsGo.size(); ++i) {
      const pc::TemplateRef& island = levels.levelsGo[i];
      if (!island) {
        problems_.push_back(listName + "[" + std::to_string(i) + "] names no island template");
        continue;
      }
      // One template listed twice is one island met twice, as the second island is on the way
      // round: it shares its keys with itself by design.
      if (!seen.insert(island.Get()).second) continue;
      CheckIsland(island, static_cast<int>(i), levels.levelsGo.size(), listName, keys);
    }
  }

  void CheckIsland(const pc::TemplateRef& island, int index, size_t islandCount,
                   const std::string& listName, std::map<std::string, KeyOwner>& keys) {
    const std::string file = "Resources/" + island.Path() + ".json";
    const Trees roots = island.Get()->Build(scratch_);
    if (roots.size() != 1) return;
    pc::SceneObject& root = *roots.front();
    const std::vector<AreaBase*> areas = root.GetComponentsInChildren<AreaBase>(true);
    // Keyed as in play, where the level manager names the island's root after its index (an
    // area straight under the root is saved under that name); reported by the file's names.
    const std::string fileRootName = root.Name();
    root.SetName("Level" + std::to_string(index));
    std::vector<std::string> keptKeys;
    for (const AreaBase* area : areas) keptKeys.push_back(KeptKey(*area));
    root.SetName(fileRootName);

    const pc::ComponentRegistry& registry = content_.Registry();
    for (size_t a = 0; a < areas.size(); ++a) {
      const AreaBase* area = areas[a];
      const std::string at = file + ": " + area->Object().Path() + ": " + registry.NameOf(*area);
      if (const std::optional<LabelField> label = LabelOf(*area); label && !*label->label) {
        problems_.push_back(at + " has no " + label->what + " label (" + label->field + ")");
      }
      if (!HasTrigger(*area)) problems_.push_back(at + " has no trigger collider switched on");
      if (const std::string& key = keptKeys[a]; !key.empty()) {
        const auto [owner, fresh] = keys.try_emplace(key, KeyOwner{file, area->Object().Path()});
        if (!fresh) {
          problems_.push_back(at + " is saved as \"" + key + "\", as is " + owner->second.file +
                              ": " + owner->second.path);
        }
      }
      // With fewer than two islands, neither the next one nor the wrap to the second exists.
      if (dynamic_cast<const BoatArea*>(area) != nullptr && islandCount < 2) {
        problems_.push_back(at + " has no island to sail to: " + listName + " lists " +
                            std::to_string(islandCount) + " island");
      }
    }
    if (const auto* level = root.GetComponent<Level::LevelBase>()) {
      for (size_t i = 0; i < level->areaBases.size(); ++i) {
        if (!level->areaBases[i]) {
          problems_.push_back(file + ": " + root.Path() + ": LevelBase.areaBases[" +
                              std::to_string(i) + "] names no area");
        }
      }
    }
  }

  pc::ContentLibrary& content_;
  // Templates are built here detached, bound but with no hook run, and dropped after the look.
  pc::World scratch_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckIslands(pc::ContentLibrary& content) {
  return IslandChecker(content).Run();
}

std::vector<std::string> CheckGameContent(pc::ContentLibrary& content) {
  std::vector<std::string> problems = CheckIslands(content);
  // The templates the game makes by name, panels and props: a missing one would leave the
  // game running without its status panel or its jars.
  std::vector<std::string> named(kPropTemplates.begin(), kPropTemplates.end());
  for (const auto& [type, path] : UIMgr::Instance().dictionaryPanel) named.push_back(path);
  for (const std::string& path : named) {
    if (!content.TemplateExists(path)) {
      problems.push_back("Resources/" + path + ".json: missing; the game makes it by name");
    } else if (!content.LoadTemplate(path)) {
      problems.push_back("Resources/" + path + ".json: cannot be built (see above)");
    }
  }
  return problems;
}

}  // namespace Mgr
