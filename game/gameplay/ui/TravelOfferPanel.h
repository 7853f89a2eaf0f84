#pragma once

#include "engine/core/Ref.h"
#include "game/common/PanelType.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace Pebblecove::GameLogic {
class CharacterCtr;
}

namespace Pebblecove::GameLogic::UI {

// What the two boat offers share: the boat opens one with the character standing at it;
// go freezes the character where it stands and asks the boat to sail, stay only closes.
class TravelOfferPanel : public PanelBase, public Msg::IMsgSender {
 public:
  // args[0]: the travelling character.
  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override { PanelBase::OnEndPanel(); }

  // Stay: the offer comes back the next time the character walks up to the boat.
  void OnClickOkay();
  // Go: the character stands still until the next island takes it.
  void OnClickGoNext();

  CharacterCtr* Traveller() const { return data.Get(); }

 protected:
  // The panel kind this offer is opened and closed as.
  virtual PanelType OfferType() const = 0;

 private:
  void Freeze(CharacterCtr& character);

  pc::Ref<CharacterCtr> data;
};

}  // namespace Pebblecove::GameLogic::UI
