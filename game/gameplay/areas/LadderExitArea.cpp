/*
 * Moves the character while contact lasts and reports its entry and exit through the character's
 * own callbacks, each skipped when nobody has subscribed.
 */
#include "game/gameplay/areas/LadderExitArea.h"

#include "engine/core/World.h"
#include "game/gameplay/CharacterCtr.h"

namespace Pebblecove::GameLogic {

void LadderExitArea::OnEnterArea(CharacterCtr* data) {
  AreaBase::OnEnterArea(data);
  if (data != nullptr && data->OnLadderExitEnter.HasSubscriber()) data->OnLadderExitEnter.Invoke();
}

void LadderExitArea::OnStayArea(CharacterCtr* data) {
  if (data == nullptr) return;
  // Scaled by frame time, so the pace doesn't depend on the frame rate: a DeltaTime of 0.02 gives
  // 0.06 forward and 0.06 up.
  const float step = kClimbOverSpeed * GetWorld().DeltaTime();
  pc::Transform& body = data->GetTransform();
  body.Translate({0.0f, 0.0f, step});
  body.Translate({0.0f, step, 0.0f});
}

void LadderExitArea::OnExitArea() {
  // The animation controller gives the movement back and plays run or idle.
  if (characterCtr && characterCtr->OnLadderExitExit.HasSubscriber()) {
    characterCtr->OnLadderExitExit.Invoke();
  }
}

void LadderExitArea::Register(pc::ComponentRegistry& r) {
  RegisterArea<LadderExitArea>(r, "LadderExitArea");
}

}  // namespace Pebblecove::GameLogic
