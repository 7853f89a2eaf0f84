#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Sequence.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class Transform;
class UIText;
}  // namespace pc

namespace Pebblecove::GameLogic {
class CharacterCtr;
}

namespace Pebblecove::GameLogic::UI {

// The head-up display: fish, insects, coins and the island caption. Sale coins fly from the
// shop to the character here and are credited when they land; after every counter change
// the panel checks whether the player is stuck and offers the boat for free.
class CharacterDataPanel : public PanelBase, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  static constexpr float kCoinRest = 1.0f;  // the coin sits at the shop first
  static constexpr float kCoinJump = 1.0f;
  static constexpr float kCoinFlight = 0.8f;
  // A coin landing within this long of the last adds to the same "+N" over the coin counter,
  // which pops up again and fades in kGainTime.
  static constexpr float kGainWindow = 0.3f;
  static constexpr float kGainTime = 0.8f;
  static constexpr const char* kGainName = "CoinGain";

  pc::Ref<pc::UIText> txtFishCount;
  pc::Ref<pc::UIText> txtInsectCount;
  pc::Ref<pc::UIText> txtCoin;
  pc::Ref<pc::UIText> levelName;
  // The island's name under the caption; hidden on an island without one.
  pc::Ref<pc::UIText> levelTitle;
  // The label of the carry-mode button: the way the catch is carried now.
  pc::Ref<pc::UIText> carryLabel;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override;
  void ChangedLevel();
  // Bound to the model-switch button.
  void OnClick();
  // Bound to the carry-mode button: what key A does.
  void OnClickCarry();
  // Names the character's carry mode on that button.
  void ShowCarryType();
  // Lands every coin still in the air at once: credited, not lost, when the game quits.
  void CreditCoinsInFlight();
  int CoinsInFlight() const;
  // What the coins still in the air are worth.
  int64_t ValueInFlight() const;
  // Once the character has told its lot: from then on the counters show what it carries.
  bool CountersRestored() const { return countersRestored_; }
  // The "+N" over the coin counter while it shows, or nullptr.
  pc::UIText* CoinGain() const { return gain_.text.Get(); }

  static void Register(pc::ComponentRegistry& registry);

 private:
  struct CoinFlight {
    pc::Ref<pc::SceneObject> coin;
    int32_t price = 0;
    pc::Sequence sequence;
    bool landed = false;
  };

  void AddCoin(const Msg::MsgArgs& args);
  void ShowCoin(const Msg::MsgArgs& args);
  void ShowFishAmount(const Msg::MsgArgs& args);
  void ShowInsectAmount(const Msg::MsgArgs& args);
  void Bounce(pc::Transform* box);
  void BounceParentOf(pc::UIText* text);
  void CheckCount();
  void Land(CoinFlight& flight);
  // Shows `price` more on the "+N", or a new one once the last has closed.
  void ShowGain(int32_t price);
  // The caption and the name grow in with a bounce.
  void PopCaption();

  // The "+N" showing now, and until when coins add to it.
  struct Gain {
    pc::Ref<pc::SceneObject> object;
    pc::Ref<pc::UIText> text;
    int64_t amount = 0;
    double openUntil = 0.0;
  };

  pc::Ref<CharacterCtr> data;
  std::vector<CoinFlight> flights_;
  // The panel opens before the character and its carriers start and report what the save
  // holds; until they have, the counters show the template's "0"s and the check would judge a
  // player by them.
  bool countersRestored_ = false;
  Gain gain_;
  // The island the caption shows; -1 before the first.
  int shownLevel_ = -1;
};

// "7" for a whole amount, "2.5" for a fractional one: the shortest form that reads back.
std::string FormatAmount(float amount);

}  // namespace Pebblecove::GameLogic::UI
