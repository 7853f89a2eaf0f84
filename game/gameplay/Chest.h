#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class World;
}  // namespace pc

namespace Pebblecove::GameLogic {

class CharacterCtr;

// A reward that an area shows once it is paid off. Touched by the character, its coins fly
// one after another to the character, each paying its share of `coin`; then the chest
// shrinks away and tells the guide arrow which goal comes next. Whether it has been opened
// is saved under its object's name + "IsOpened", so an island restored after a restart
// shows an unopened chest again and never pays one twice.
class Chest : public pc::Component, public Msg::IMsgSender {
 public:
  static constexpr float kFirstCoin = 0.2f;    // seconds until the first coin leaves
  static constexpr float kCoinSpacing = 0.1f;  // seconds between coins
  static constexpr float kCoinFlight = 0.5f;
  static constexpr float kPerCoinBeforeShrink = 0.2f;
  static constexpr float kShrink = 0.5f;

  int32_t coin = 0;
  pc::Ref<pc::Transform> money;
  int32_t unlockIndex = 0;

  // Opens the chest for `characterCtr`; a chest opens once.
  void UnlockArea(CharacterCtr* characterCtr);
  bool IsOpened() const { return opened_; }
  // Pays every coin still owed at once (waiting or in the air) and sends "UnlockArea" if it
  // is still to come: used when the game quits, so nothing of an opening is lost.
  void FinishOpening();
  int CoinsOwed() const;
  // What the coins still owed are worth to the character that opened the chest.
  int64_t OwedValue() const { return opener_ ? int64_t{CoinsOwed()} * Share() : 0; }
  // What a quit would still pay the character and reveal, without doing it (a checkpoint):
  // the value of every coin owed, and the highest goal an opening still has to reveal (-1).
  static int64_t ValueOwed(pc::World& world);
  static int PendingReveal(pc::World& world);

  // Every chest of the world finishes its opening; safe to call more than once.
  static void FinishAllOpenings(pc::World& world);
  // Writes whether the chest has been opened (at a quit, and when its island is left).
  void SaveOpened() const;
  static std::string OpenedKey(std::string_view chestName);
  // Whether the save says the chest object named so has been opened.
  static bool WasOpened(const pc::SceneObject& chestObject);

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // The chest's coins exist: counts them; a chest opened in an earlier run stays opened.
  void OnStarted() override;
  void OnApplicationQuit() override;
  // Coins still owed when the island goes are the character's all the same.
  void OnDestroyed() override;

 private:
  struct CoinRecord {
    pc::Ref<pc::SceneObject> coin;
    pc::Tween flight;
    bool landed = false;
  };

  void LaunchCoin(size_t index);
  void LandCoin(CoinRecord& record);
  void PayOwedCoins();
  void Close();
  int32_t Share() const;

  int32_t moneyCount = 0;
  bool opened_ = false;
  bool closeSent_ = false;
  pc::Ref<CharacterCtr> opener_;
  std::vector<CoinRecord> coins_;
};

}  // namespace Pebblecove::GameLogic
