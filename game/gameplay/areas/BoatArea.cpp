#include "game/gameplay/areas/BoatArea.h"

#include "game/managers/AreaMgr.h"

namespace Pebblecove::GameLogic {

void BoatArea::OnStarted() { Mgr::AreaMgr::Instance().SetArea(this); }

}  // namespace Pebblecove::GameLogic
