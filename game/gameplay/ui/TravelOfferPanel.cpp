/*
 * Shared behaviour of the panels that offer a passage. Opening settles which character is
 * travelling; declining only closes the panel, while accepting freezes that character, sends
 * BoatGoNextIsland and closes. The derived class supplies OfferType, which names the panel to
 * close.
 */
#include "game/gameplay/ui/TravelOfferPanel.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic::UI {

void TravelOfferPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  // Set anew on each opening, so a character from an earlier offer is not carried over.
  data = args.Size() > 0 ? args.Get<CharacterCtr>(0) : nullptr;
  if (!data) {
    // Opened without the character: freeze the player, the only one there is.
    if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
      data = player->GetComponent<CharacterCtr>();
    }
    if (!data) {
      pc::Log::Warning("Offer panel \"" + Object().Path() +
                       "\" was opened without a character; going sails nobody");
    }
  }
}

void TravelOfferPanel::OnClickOkay() { Mgr::UIMgr::Instance().Close(OfferType()); }

void TravelOfferPanel::OnClickGoNext() {
  // Frozen before the message goes out, so the character is already still when the passage begins.
  // Without a character the message is sent all the same.
  if (CharacterCtr* character = data.Get()) Freeze(*character);
  Msg::MsgDispatcher::SendLogicMsg(this, Msg::MsgRegisterName::BoatGoNextIsland);
  Mgr::UIMgr::Instance().Close(OfferType());
}

void TravelOfferPanel::Freeze(CharacterCtr& character) {
  // Switched back on by the character itself when the next island is built.
  if (pc::Walker* walker = character.WalkerController()) walker->SetEnabled(false);
  // Each part is looked up separately, and one the character lacks is skipped.
  if (auto* capsule = character.GetComponent<pc::CapsuleCollider>()) capsule->SetEnabled(false);
  if (pc::WalkerMover* mover = character.Mover()) mover->SetEnabled(false);
  if (auto* body = character.GetComponent<pc::RigidBody>()) body->Sleep();
}

}  // namespace Pebblecove::GameLogic::UI
