#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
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

// The guide arrow. While the current goal is far, it hovers above the character's head and
// turns towards it; close by, it sits on the goal ("ArrowPos" where the goal has one).
//
// On the first island it leads through the island's list of goals, revealed one at a time
// (switched on, and the camera flies over to show them): the fish shop and the insect shop
// when the player carries enough to open them, the others on "UnlockArea" from the net stand
// and the chests. The furthest goal revealed is saved, so a restart picks the way up where the
// player left it.
//
// Once that way is over, and on every later island from the start, it guides freely: each
// frame it points at the next thing worth doing, read from what the player carries and owns
// and what the island shows (see ChooseFreeGoal). Nothing of the free guide is saved: it reads
// everything it needs from the island again.
class Arrow : public pc::Component, public Msg::IMsgReceiver {
 public:
  static constexpr float kAboveHead = 4.35f;
  static constexpr int kFishShopGoal = 1;
  static constexpr int kInsectShopGoal = 4;
  static constexpr int kHideArrowsGoal = 5;  // hides the arrow and brings on the last goal
  static constexpr int kLastGoal = 6;
  static constexpr float kLastGoalDelay = 1.0f;
  static constexpr std::string_view kGoalIndexKey = "ArrowGoalIndex";
  // After the first island's last camera flight the arrow stays out of sight this long
  // before it leads on by itself: the flights have just shown the ladder and the boat.
  static constexpr float kHandOverPause = 2.0f;
  // Catches carried before the free guide sends the player to sell them while there is
  // still something to catch of that kind.
  static constexpr float kSellLoad = 10.0f;
  // A free goal without an "ArrowPos" has the arrow parked this far above it.
  static constexpr float kSeatHeight = 5.5f;

  Arrow() { UseHooks(pc::kFrameHook); }

  // The goals by index, handed over by the first island.
  std::vector<pc::Ref<pc::Transform>> target;
  pc::Ref<pc::TurnTowardsPoint> toPosition;
  pc::Ref<CharacterCtr> characterCtr;
  float closedDis = 10.0f;

  // The first island hands its goals over before it switches the arrow on.
  void SetGoals(std::vector<pc::Ref<pc::Transform>> goals);
  // An island without a way of goals: the arrow guides freely over `island` from the start.
  void GuideFreely(pc::SceneObject& island);
  // The island whose areas the free guide reads; every island names itself when built.
  void SetIsland(pc::SceneObject& island) { island_ = pc::Ref<pc::SceneObject>(&island); }
  // Back under the character, above its head, parked: an arrow left sitting on a goal of the
  // island being torn down would go with it.
  void ComeHome();
  // Once switched on, before the island's areas restore: every goal revealed in an earlier
  // run is shown again, without camera flights, and the arrow resumes at the furthest one.
  void RestoreRevealedGoals();

  pc::Transform* CurrentGoal() const { return currTarget.Get(); }
  bool IsParked() const { return isCloseTrget; }
  bool GuidesFreely() const { return freeGuide_; }
  // Whether the visible arrow ("Arrows") is shown.
  bool ArrowsShown() const;
  // Whether the arrow is drawn out of sight while the showcase camera flies (see
  // KeepOutOfShowcase); "Arrows" keeps its own shown state meanwhile.
  bool HiddenForShowcase() const { return hiddenForShowcase_; }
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
  // The first island's way is over once its last goal is out and every flight is done.
  bool WayDone() const;
  void WatchForHandOver();
  void StartFreeGuide();
  void FreeGuideStep();
  pc::Transform* ChooseFreeGoal(const CharacterCtr& character) const;
  bool OnIsland(const pc::Component& thing) const;
  void PointFreely(pc::Transform& goal);
  void Seat(pc::Transform& goal);
  void ShowArrows(bool shown);
  // The showcase camera flies down towards the place it shows, over the character: the arrow
  // above the head would loom in the foreground of that very view. Its meshes are not drawn
  // while a flight runs and come back when control is handed back.
  void KeepOutOfShowcase();
  void DrawArrow(bool drawn);
  void FlyCameraTo(pc::Transform& goal);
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
  bool freeGuide_ = false;
  bool hiddenForShowcase_ = false;
  float handOverIn_ = kHandOverPause;
  pc::Ref<pc::SceneObject> island_;
  // The goal the arrow sits on while guiding freely; empty above the head.
  pc::Ref<pc::Transform> seatedOn_;
  std::set<std::string> warned_;
};

}  // namespace Pebblecove::GameLogic
