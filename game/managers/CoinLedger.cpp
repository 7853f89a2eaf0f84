/*
 * Finds or makes a world's ledger, and clears its totals on opening so that old sums never carry
 * over.
 */
#include "game/managers/CoinLedger.h"

namespace Mgr {

CoinLedger& CoinLedger::Of(pc::World& world) {
  if (CoinLedger* ledger = world.GetSystem<CoinLedger>()) return *ledger;
  return world.AddSystem<CoinLedger>();
}

void CoinLedger::Open(int64_t purse) {
  open_ = true;
  start_ = purse;
  sales_ = 0;
  chests_ = 0;
  paid_ = 0;
}

}  // namespace Mgr
