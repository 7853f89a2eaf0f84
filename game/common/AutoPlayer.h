#pragma once

#include <optional>
#include <vector>

#include "engine/app/Options.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/input/InputState.h"
#include "game/common/AutoRoute.h"
#include "game/common/PlayStyle.h"

namespace pc {
class Camera;
class Joystick;
class SceneObject;
class UIButton;
}  // namespace pc

namespace Pebblecove::GameLogic {
class AreaBase;
class CharacterCtr;
class LadderArea;
class LadderExitArea;
}  // namespace Pebblecove::GameLogic

namespace Pebblecove {

// The built-in player of --autoplay. It looks at the island as a person would (which areas
// are shown, their lock rings and prices, the chests, the counters, the open panels), walks
// with the same joystick and presses panel buttons with the same pointer events a touch
// makes, so a run with it is as deterministic as one with a script. It fishes and catches
// until it carries a load, sells it (or pays a locked shop with it), spends coins on the
// net, the ladder, the boat and upgrades that pay off, switches carry mode when the other
// one brings more, opens chests, and sails on. With AutoplayUpgrades::Never it buys no level
// and carries in the mode it started in.
//
// That is the efficient player of seed 1. Every other seed plays with a temperament of its own
// (PlayStyle): it sells at loads of its own, half loads too, buys levels when they pay or on a
// whim, presses A at odd moments, strays, idles, takes goals in another order, walks out of a
// place half-paid, looks at the upgrade sheet, and presses Stay on the boat's offer. Its whims
// are drawn from a random stream of its own, so the game's own draws stay as the seed makes them.
class AutoPlayer : public pc::InputSource {
 public:
  explicit AutoPlayer(pc::AutoplayUpgrades upgrades = pc::AutoplayUpgrades::WhenItPays,
                      uint32_t seed = 1)
      : AutoPlayer(upgrades, PlayStyle::FromSeed(seed, upgrades), seed) {}
  // A player of the given temperament, its whims drawn from the stream of `seed`.
  AutoPlayer(pc::AutoplayUpgrades upgrades, const PlayStyle& style, uint32_t seed)
      : upgrades_(upgrades),
        style_(style),
        whims_(PlayStyle::StreamSeed(seed) + 1u),
        load_(style.largestLoad) {}

  const PlayStyle& Style() const { return style_; }

  static constexpr float kLoad = 30.0f;          // catch carried before heading to a shop
  static constexpr float kArrivedRadius = 1.2f;  // close enough to the middle of an area
  static constexpr int kUpgradePrice = 200;
  static constexpr double kPressGap = 0.4;     // seconds between two presses on panels
  static constexpr double kDecisionGap = 0.1;  // seconds between two looks at the island

  // Items a catch brings: the backpack's counts, the pocket's and net's levels.
  struct Yields {
    float backpackFish = 0.0f;
    float backpackInsects = 0.0f;
    int32_t pocketLevel = 1;
    int32_t netLevel = 1;
  };
  enum class Upgrade { None, Pocket, Net };
  // The level worth buying with `spare` coins (those beyond what the island still asks), if
  // any: one whose carrier, raised, brings more a catch than the backpack does, so that the
  // player catches into it. Of two that pay, the lower level, the pocket on a tie.
  static Upgrade ChooseUpgrade(pc::AutoplayUpgrades policy, const Yields& yields, bool hasNet,
                               int32_t spare);

  void Poll(pc::World& world, pc::InputState& input) override;

 private:
  // The island's ladders as last seen: foot, top, and whether paid.
  struct LadderWay {
    pc::Ref<GameLogic::LadderArea> foot;
    pc::Ref<GameLogic::LadderExitArea> top;
    bool open = false;
  };
  struct Goal {
    Goal() = default;
    Goal(pc::SceneObject* at, bool stayThere, std::optional<pc::Vec3> spot = std::nullopt)
        : place(at), stay(stayThere), point(spot) {}
    pc::SceneObject* place = nullptr;
    bool stay = false;              // stand still inside once there
    std::optional<pc::Vec3> point;  // without a place: a spot to walk to
  };
  // A turn away from the best route, followed until it is done or its time is up.
  enum class WhimKind { None, Idle, Detour, OtherGoal, StepOut, Peek, Upgrade };
  struct Whim {
    WhimKind kind = WhimKind::None;
    pc::Ref<pc::SceneObject> place;
    std::optional<pc::Vec3> point;
    bool stay = false;
    double until = 0.0;
    bool sheetSeen = false;  // Peek and Upgrade: the upgrade sheet has been open
  };
  // The efficient choice `best`, or the whim the temperament gives in to instead.
  Goal Stray(pc::World& world, const GameLogic::CharacterCtr& character, const Goal& best);
  bool WhimDone(const GameLogic::CharacterCtr& character) const;
  bool Chance(float perMinute);
  float NextLoad();
  Goal ChooseGoal(pc::World& world, const GameLogic::CharacterCtr& character);
  // Presses what the open panels offer; true while a panel keeps the player busy.
  bool UsePanels(pc::World& world, pc::InputState& input);
  void Press(pc::InputState& input, const pc::UIButton& button);
  static Yields ReadYields(const GameLogic::CharacterCtr& c);
  // Presses A when the other carry mode brings more of what comes next; true if it did.
  bool SwitchCarryMode(pc::InputState& input, const GameLogic::CharacterCtr& c);
  pc::Vec2 Steer(pc::World& world, const GameLogic::CharacterCtr& character, const Goal& goal);
  pc::Vec2 Unstick(pc::World& world, pc::Vec3 at, pc::Vec2 wanted);
  // The next waypoint towards `to` on this floor.
  pc::Vec2 Route(pc::World& world, pc::Vec3 at, pc::Vec2 to);
  void ReadIsland(pc::SceneObject& level);
  // The open ladder whose top is on the raised floor under `place`, if any.
  const LadderWay* LadderUpTo(pc::Vec3 place) const;

  pc::AutoplayUpgrades upgrades_;
  PlayStyle style_;
  pc::Random whims_;  // the player's own stream: never the game's
  float load_;        // the load carried before heading to a shop this time
  Whim whim_;
  pc::Ref<pc::SceneObject> paying_;  // the place last walked into to pay
  double stepOutAt_ = -1.0;          // when to walk out of it half-paid (< 0: stays)
  bool offerAnswered_ = false;       // the offer on screen has been weighed up
  bool stayOnOffer_ = false;
  double sheetLookUntil_ = -1.0;         // the upgrade sheet is looked at until then (< 0: not yet)
  Upgrade whimUpgrade_ = Upgrade::None;  // the level a whim went to buy
  pc::Ref<pc::Joystick> joystick_;
  pc::Ref<GameLogic::CharacterCtr> character_;
  pc::Ref<pc::Camera> camera_;       // the camera the stick is read against
  pc::Ref<pc::SceneObject> island_;  // the island the obstacles were read from
  IslandObstacles obstacles_;
  // The way to where the stick leads now: how near it has come, and since when no nearer. A
  // player that gets no nearer for a while stops taking corners it has rounded (`lost_`).
  RoundedCorners rounded_;
  std::optional<pc::Vec2> routeTo_;
  float nearest_ = 0.0f;
  double nearerAt_ = 0.0;
  bool lost_ = false;
  std::vector<pc::InputEvent> releaseNextFrame_;
  // The last decision, followed until the next one.
  pc::Ref<pc::SceneObject> goal_;
  bool stay_ = false;
  std::optional<pc::Vec3> point_;
  double nextDecisionAt_ = 0.0;
  std::vector<LadderWay> ladders_;
  double nextPressAt_ = 0.0;
  Upgrade upgrade_ = Upgrade::None;  // the upgrade the last decision went for
  // Once a load is taken to a shop it is sold to the last item: a player who turned back for
  // one more catch after every sale would walk to and fro for each item.
  bool sellingFish_ = false;
  bool sellingInsects_ = false;
  bool playOutFirst_ = false;  // the boat was open on arrival: catch and sell everything first
  bool readyToSail_ = true;
  // The offer opens on entering the unlocked boat: step out and back in when standing in it.
  pc::Ref<pc::SceneObject> leaveBoat_;
  // Likewise the upgrade sheet opens on entering the stall: out to this spot and back in.
  pc::Ref<pc::SceneObject> leaveStall_;
  pc::Vec3 stallExit_{0.0f};
  // Stuck detection: where the character was when it last made headway.
  pc::Vec3 lastProgressAt_{0.0f};
  double lastProgressTime_ = 0.0;
  double sidestepUntil_ = 0.0;
  pc::Vec2 sidestep_{0.0f};
};

}  // namespace Pebblecove
