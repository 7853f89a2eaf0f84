#include "game/gameplay/areas/AreaBase.h"

#include <limits>

#include "engine/core/Log.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/managers/SaveMgr.h"

namespace Pebblecove::GameLogic {

void AreaBase::OnEnterArea(CharacterCtr* data) {
  if (!characterCtr) characterCtr = pc::Ref<CharacterCtr>(data);
}

void AreaBase::RestoreChest() {
  if (chest && !Chest::WasOpened(*chest)) chest->SetActive(true);
}

std::optional<int32_t> AreaBase::SavedPriceLeft(const std::string& key, int32_t islandPrice) const {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  if (save == nullptr) return std::nullopt;
  // A value of another type reads as the fallback, which no price can be.
  constexpr int32_t kUnreadable = std::numeric_limits<int32_t>::min();
  const int32_t saved = save->LoadDataOr<int32_t>(key, kUnreadable);
  // It cannot go below 0 while the area stays locked.
  if (saved >= 0 && saved <= islandPrice) return saved;
  const std::string held = saved == kUnreadable ? "no whole number" : std::to_string(saved);
  pc::Log::Warning("Save key \"" + key + "\" of \"" + Object().Path() + "\" holds " + held +
                   ", not a price left to pay; asking the island's price " +
                   std::to_string(islandPrice));
  return std::nullopt;
}

}  // namespace Pebblecove::GameLogic
