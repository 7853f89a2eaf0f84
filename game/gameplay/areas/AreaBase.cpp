#include "game/gameplay/areas/AreaBase.h"

#include "game/gameplay/CharacterCtr.h"

namespace Pebblecove::GameLogic {

void AreaBase::OnEnterArea(CharacterCtr* data) {
  if (!characterCtr) characterCtr = pc::Ref<CharacterCtr>(data);
}

}  // namespace Pebblecove::GameLogic
