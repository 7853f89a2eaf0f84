#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class TurnTowardsPoint;
class World;
}  // namespace pc

namespace Pebblecove::GameLogic {

class CharacterCtr;
class SellFishArea;
class SellInsectArea;

// The guide arrow of the first island. While the current goal is far, it hovers above the
// character's head and turns towards it; close by, it sits on the goal's "ArrowPos". Goals
// are revealed one at a time (switched on, and the camera flies over to show them): the
// fish shop and the insect shop when the player carries enough to open them, the others on
// "UnlockArea" from the net stand and the chests. The furthest goal revealed is saved, so a
// restart picks the way up where the player left it.
class Arrow : public pc::Component, public Msg::IMsgReceiver {
 public:
  static constexpr float kAboveHead = 4.35f;
  static constexpr int kFishShopGoal = 1;
  static constexpr int kInsectShopGoal = 4;
  static constexpr int kHideArrowsGoal = 5;  // hides the arrow and brings on the last goal
  static constexpr int kLastGoal = 6;
  static constexpr float kLastGoalDelay = 1.0f;
  static constexpr std::string_view kGoalIndexKey = "ArrowGoalIndex";

  Arrow() { UseHooks(pc::kFrameHook); }

  // The goals by index, handed over by the first island.
  std::vector<pc::Ref<pc::Transform>> target;
  pc::Ref<pc::TurnTowardsPoint> toPosition;
  pc::Ref<CharacterCtr> characterCtr;
  float closedDis = 10.0f;

  // The island hands its goals over before it switches the arrow on.
  void SetGoals(std::vector<pc::Ref<pc::Transform>> goals);
  // Once switched on, before the island's areas restore: every goal revealed in an earlier
  // run is shown again, without camera flights, and the arrow resumes at the furthest one.
  void RestoreRevealedGoals();

  pc::Transform* CurrentGoal() const { return currTarget.Get(); }
  bool IsParked() const { return isCloseTrget; }
  bool FishShopRevealed() const { return isA; }
  bool InsectShopRevealed() const { return isD; }
  int FurthestRevealed() const { return furthest_; }
  // Writes the furthest goal revealed, while the island's goals still stand.
  void SaveWay() const;
  // The boat switches the arrow off for the trip, and a switched-off arrow misses the quit
  // pass; a quit while the screen fades must not lose the way it had come. The character that
  // carries the arrow calls this in its own quit.
  static void SavePutAwayArrows(pc::World& world);

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // The island has handed over its goals: takes goal `currIndex`.
  void OnEnabled() override;
  void OnDisabled() override;
  // The island and its areas are restored: the first run's camera flight, and listening.
  void OnStarted() override;
  void OnFrame() override;
  void OnApplicationQuit() override;

 private:
  void TakeCurrentGoal();
  void AchieveUnlockCondition();
  void PointAtGoal();
  void UnlockNextArea(const Msg::MsgArgs& args);
  void RevealOnRequest(int index);
  void MakeCurrent(int index);
  void ShowUnlockArea();
  template <class Shop>
  Shop* ShopOnGoal(int index, std::string_view child, std::string_view watch);
  void WarnOnce(const std::string& text);

  pc::Ref<pc::Transform> currTarget;
  int currIndex = 0;
  bool isCloseTrget = true;
  bool isA = false;
  bool isD = false;
  int furthest_ = 0;
  bool lastGoalPending_ = false;
  std::set<std::string> warned_;
};

}  // namespace Pebblecove::GameLogic
