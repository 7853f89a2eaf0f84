#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace pc {
class ComponentRegistry;
}

namespace Pebblecove::GameLogic {
class CharacterCtr;
class AreaBase;
}  // namespace Pebblecove::GameLogic

namespace Pebblecove::GameLogic::Level {

// On the root of every island template: sets the freshly built island up.
class LevelBase : public pc::Component {
 public:
  static void Register(pc::ComponentRegistry& registry);

  std::vector<pc::Ref<pc::Transform>> arrowArea;
  pc::Ref<CharacterCtr> characterCtr;
  std::vector<pc::Ref<AreaBase>> areaBases;
  // Shown under the island caption on arrival; empty for an island without a name.
  std::string islandName;

  virtual void OnStartLevel();
  virtual void OnFinishedLevel();
  virtual void OnRestartLevel() {}
  virtual void SetLevelTubeEnemy();
  // Before the island is torn down: what was opened on it (shops, stands, ladders, boats,
  // upgrade areas, chests) is written as a quit would write it, so coming back later in the
  // same run finds it open.
  void SaveWhatWasOpened();
};

}  // namespace Pebblecove::GameLogic::Level
