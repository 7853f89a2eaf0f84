#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class SceneObject;
class UIButton;
class UIRect;
class UIText;
}  // namespace pc

namespace Pebblecove::GameLogic {
class BoatArea;
}

namespace Pebblecove::GameLogic::UI {

// The level is won: its "ButtonNext" builds the next level and shows the main panel.
//
// The same panel ends the journey round the islands: the boat of the last island opens it
// with JourneyEndArgs instead of sailing. It then shows the journey's time, coins and trips,
// and "ButtonNext" sails on as the boat would have (the fade, the island left behind
// cleared, the character reset, the next island built) rather than building the next island
// under the player's feet. Opened without those arguments, as content opens it, the button
// does what it always did.
class WinPanel : public PanelBase, public Msg::IMsgSender {
 public:
  // [0] kJourneyEnd; [1] float seconds played; [2] int coins earned; [3] int islands sailed;
  // [4] the boat that sails on.
  static constexpr int32_t kJourneyEnd = 1;
  static Msg::MsgArgs JourneyEndArgs(float seconds, int32_t coinsEarned, int32_t islandsSailed,
                                     BoatArea* boat);

  pc::Ref<pc::UIButton> btnNext;
  // Set in the template: what the journey's end changes on the card.
  pc::Ref<pc::UIRect> card;
  pc::Ref<pc::UIText> txtTitle;
  pc::Ref<pc::UIText> txtMessage;
  pc::Ref<pc::UIText> txtButton;
  pc::Ref<pc::SceneObject> journeyStats;
  pc::Ref<pc::UIText> txtJourneyTime;
  pc::Ref<pc::UIText> txtCoinsEarned;
  pc::Ref<pc::UIText> txtIslandsSailed;
  std::string journeyTitle = "Journey complete!";
  std::string journeyMessage = "You have sailed round every island.";
  std::string journeyButton = "Sail on";
  float journeyCardHeight = 860.0f;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override {}

  // Opened as the journey's end.
  bool ShowsJourneyEnd() const { return journeyEnd_; }

  static void Register(pc::ComponentRegistry& registry);

 private:
  struct CardLook {
    std::string title;
    std::string message;
    std::string button;
    pc::Vec2 size{0.0f};
  };

  void OnClickNext(pc::SceneObject* go);
  void OnClickSailOn(pc::SceneObject* go);
  void ShowLook(const CardLook& look);

  bool journeyEnd_ = false;
  pc::Ref<BoatArea> boat_;
  // The template's own look, taken at the first opening: an island cleared.
  bool clearedTaken_ = false;
  CardLook cleared_;
};

// Time played as the player reads it: "7:05" under an hour, "1:02:09" past it.
std::string FormatJourneyTime(float seconds);

}  // namespace Pebblecove::GameLogic::UI
