/*
 * Gives areas their common entry and restore steps; an override of OnEnterArea must call this one
 * to set characterCtr.
 */
#include "game/gameplay/areas/AreaBase.h"

#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"

namespace Pebblecove::GameLogic {

void AreaBase::OnEnterArea(CharacterCtr* data) {
  if (!characterCtr) characterCtr = pc::Ref<CharacterCtr>(data);
}

void AreaBase::RestoreChest() {
  if (chest && !Chest::WasOpened(*chest)) chest->SetActive(true);
}

}  // namespace Pebblecove::GameLogic
