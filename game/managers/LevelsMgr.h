#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pc {
class ComponentRegistry;
}

namespace Pebblecove::GameLogic::Level {
class LevelBase;
}

namespace Mgr {

// Owns the list of islands and builds the current one under "Levels". The current index is
// the only progress it keeps, written at quit.
class LevelsMgr : public pc::Component {
 public:
  static void Register(pc::ComponentRegistry& registry);

  static LevelsMgr* Instance() { return instance_.Get(); }

  int startLevel = 0;
  int currentLevelIndex = 0;
  pc::Ref<pc::SceneObject> LevelsParentGo;
  pc::Ref<pc::SceneObject> currentLevelGo;
  std::vector<pc::TemplateRef> levelsGo;

  // Restores the saved index and builds that island.
  void StartLevel();
  // Next island; after the last, the second (the first island is never revisited).
  void StartNextLevel();
  // Rebuilds the current island.
  void RestartLevel();
  // Runs the current island's start-up again without rebuilding it.
  void OnStart();
  Pebblecove::GameLogic::Level::LevelBase* GetLevel() const;
  // The island built now is the last of the list: the next trip wraps round.
  bool IsLastLevel() const {
    return !levelsGo.empty() && currentLevelIndex == static_cast<int>(levelsGo.size()) - 1;
  }

 protected:
  void OnCreated() override;
  void OnApplicationQuit() override;

 private:
  void CloneLevel();
  bool IsValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(levelsGo.size());
  }

  // Whether the saved index has been read: until then there is no index of its own to write.
  bool indexRead_ = false;

  static inline pc::Ref<LevelsMgr> instance_;
};

}  // namespace Mgr
