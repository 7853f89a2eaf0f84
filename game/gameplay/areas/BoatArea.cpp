#include "game/gameplay/areas/BoatArea.h"

#include "game/managers/AreaMgr.h"

namespace Pebblecove::GameLogic {

void BoatArea::OnStarted() { Mgr::AreaMgr::Instance().SetArea(this); }

void BoatArea::Register(pc::ComponentRegistry& r) {
  RegisterArea<BoatArea>(r, "BoatArea").Field("unlockCoin", &BoatArea::unlockCoin);
}

}  // namespace Pebblecove::GameLogic
