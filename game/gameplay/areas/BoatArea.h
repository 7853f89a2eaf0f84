#pragma once

#include <cstdint>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Ref.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class TextLabel3D;
}

namespace Pebblecove::GameLogic {

class CharacterData;

// The boat to the next island. Locked, it takes the character's coins one at a time while
// the character stands in it, faster and faster; open, stepping in offers the passage. A
// player with nothing left to catch who cannot pay is offered the passage for free.
class BoatArea : public AreaBase, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  static constexpr float kFirstInterval = 0.1f;
  // Each coin comes this much sooner than the one before.
  static constexpr float kIntervalShrink = 0.01f;

  int32_t unlockCoin = 0;
  float timeSpan = kFirstInterval;
  pc::Ref<pc::TextLabel3D> textUnLock;
  pc::Ref<pc::SceneObject> unlockCir;
  pc::Ref<pc::SceneObject> lockCir;
  pc::Ref<pc::SceneObject> wharf;

  void OnEnterArea(CharacterCtr* data) override;
  void OnExitArea() override;
  void OnStayArea(CharacterCtr* data) override;
  void OnQuit() override;
  void ShowUnLockProcess() override;
  // The object name the area is saved under (and named by in reports).
  std::string SaveKey() const;
  std::optional<int32_t> Remaining() const override { return unlockCoin; }

  bool IsFree() const { return isFree_; }
  // Sails: the screen fades to black and the next island is built (the trip's own steps).
  // The departure runs it at once, or, on the passage that ends the journey, the win panel's
  // button once the player has seen the ending.
  void Depart();
  // The interval the next coin waits; it only ever shrinks while the boat exists.
  float CurrentInterval() const { return timeSpan2_; }

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // Fields are bound: remembers the island's price, the yardstick for a saved one.
  void OnCreated() override;
  // Listens for the free passage from here on.
  void OnEnabled() override;
  // The island is built and restored: registers with the area registry, shows the price.
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  void BoatGoNextIsland(const Msg::MsgArgs& args);
  void GoNextIslandFree(const Msg::MsgArgs& args);
  void OnStayLocked(CharacterCtr& payer);
  void UnLocked();
  // The remaining price, or "Free" once the passage is granted.
  void ShowPrice();
  // Whatever the island still holds lies where the player cannot get without paying more than
  // it has: on plateaus whose ladders are locked, hidden or too dear for the purse (with the
  // coins still flying to it).
  bool StocksLeftAreOutOfReach() const;
  // The last island's passage on a journey not yet completed: the ending shows first.
  bool EndsTheJourney() const;
  void ShowJourneyEnd();

  bool isLock_ = true;
  float timeSpan2_ = kFirstInterval;
  bool isFree_ = false;
  int32_t scenePrice_ = 0;
  pc::TemplateRef paidCoin_;  // the coin prop seen flying in with every coin paid
};

}  // namespace Pebblecove::GameLogic
