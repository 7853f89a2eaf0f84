/*
 * Keeps the area list free of repeats and answers whether the island is fished and caught out.
 */
#include "game/managers/AreaMgr.h"

#include <algorithm>

namespace Mgr {

void AreaMgr::SetArea(AreaBase* areaBase) {
  // Compared by address, so an area that registers again keeps its first place in the order
  // GetArea searches.
  const bool listed = std::any_of(areaBases.begin(), areaBases.end(),
                                  [&](const auto& area) { return area.Get() == areaBase; });
  if (!listed) areaBases.emplace_back(areaBase);
}

bool AreaMgr::GetAreaResAmount() const {
  return std::all_of(areaBases.begin(), areaBases.end(), [](const auto& area) {
    // A destroyed area has nothing left to catch.
    return area.Get() == nullptr || area->resAmount == 0;
  });
}

}  // namespace Mgr
