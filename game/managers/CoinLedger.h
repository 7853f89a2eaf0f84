#pragma once

#include <cstdint>

#include "engine/core/World.h"

namespace Mgr {

// The books of the purse: every place that makes or takes coins tells them here, apart from
// the purse itself, so that a coin lost in the air, landed twice or taken unpaid shows as a
// purse that no longer matches them (--check-invariants). Kept per world; the character opens
// them with the purse it restores, and a new journey opens them again.
class CoinLedger : public pc::EngineSystem {
 public:
  // The world's books, made on first use.
  static CoinLedger& Of(pc::World& world);

  // The purse as the save gave it: the books start again from it.
  void Open(int64_t purse);
  // A sale's coin set off towards the character.
  void Sold(int64_t price) { sales_ += price; }
  // A chest opened: the coins it will pay, flying or not yet launched.
  void ChestOpened(int64_t coins) { chests_ += coins; }
  // Coins taken from the purse: a price paid or an upgrade bought.
  void Paid(int64_t coins) { paid_ += coins; }

  bool IsOpen() const { return open_; }
  int64_t Start() const { return start_; }
  int64_t Sales() const { return sales_; }
  int64_t Chests() const { return chests_; }
  int64_t PaidOut() const { return paid_; }
  // What the purse and every coin still on its way to it must add up to.
  int64_t Expected() const { return start_ + sales_ + chests_ - paid_; }

 private:
  bool open_ = false;
  int64_t start_ = 0;
  int64_t sales_ = 0;
  int64_t chests_ = 0;
  int64_t paid_ = 0;
};

}  // namespace Mgr
