#pragma once

#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/common/PanelType.h"
#include "game/managers/SingleBase.h"
#include "game/messaging/MsgArgs.h"

namespace pc {
class World;
}

namespace Pebblecove::GameLogic::UI {
class PanelBase;
}

namespace Mgr {

// Builds each panel from its template on first use, under the canvas root, and afterwards
// only shows and hides it. Panels are never destroyed.
class UIMgr : public SingleBase<UIMgr> {
 public:
  using PanelBase = Pebblecove::GameLogic::UI::PanelBase;

  std::map<PanelType, std::string> dictionaryPanel;
  std::map<PanelType, pc::Ref<PanelBase>> activePanel;
  pc::Ref<pc::Transform> UIRoot;

  // The world whose object tagged "UIRoot" holds the panels; the root is looked up once,
  // when the first panel opens (the game scene is loaded by then).
  void Attach(pc::World& world) { world_ = &world; }
  void Init();
  void OpenPanel(PanelType panelType, const Msg::MsgArgs& args = Msg::MsgArgs());
  void Close(PanelType panelType);
  // The built panel of that kind, or nullptr.
  PanelBase* Panel(PanelType panelType) const;

 private:
  friend class SingleBase<UIMgr>;
  UIMgr() { Init(); }
  pc::Transform* Root();

  pc::World* world_ = nullptr;
  bool rootLookedUp_ = false;
};

}  // namespace Mgr
