#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/gameplay/areas/CoinPriceArea.h"

namespace Pebblecove::GameLogic {

// A stair to a higher part of the island. Locked, its small trigger at the foot takes coins;
// paid, the trigger grows into the climbing volume, and standing in it lifts the character.
// Saved under the ladder's own object name, not its parent's.
class LadderArea : public CoinPriceArea {
 public:
  static constexpr float kTickInterval = 0.02f;
  static constexpr float kClimbSpeed = 3.0f;  // units per second along the character's up

  pc::Vec3 climbSize{1.0f};
  pc::Vec3 climbCenter{0.0f};
  pc::Ref<pc::SceneObject> lockCir;
  // The ponds and grasslands up on the plateau this ladder climbs to: while it is locked they
  // are out of reach of a player who cannot pay it.
  std::vector<pc::Ref<AreaBase>> leadsTo;

  LadderArea() : CoinPriceArea(kTickInterval) {}

  void OnEnterArea(CharacterCtr* data) override;
  // Climbs while open, then the paying tick.
  void OnStayArea(CharacterCtr* data) override;
  void OnExitArea() override;
  // Restores as the coin-priced areas do; an open ladder brings back its chest until opened.
  void ShowUnLockProcess() override;

  // Whether the ladder leads up to `stock`.
  bool LeadsTo(const AreaBase& stock) const;
  // Whether a player with `purse` coins can climb it: open, or shown and payable now.
  bool PassableWith(int64_t purse) const;

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // Shows the price.
  void OnStarted() override;
  pc::SceneObject* PriceRoot() const override;
  void UnlockRoutine() override { UnLocked(); }
  // Paid off here, not restored: the ladder's chest shows.
  void PaidOff() override;

 private:
  void UnLocked();

  // Paid off with the payer inside: if the grown trigger still holds it at the next step, it
  // climbs as one who walks in does.
  bool climbWhenStillInside_ = false;
};

}  // namespace Pebblecove::GameLogic
