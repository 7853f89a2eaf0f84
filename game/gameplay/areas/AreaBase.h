#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/common/GameEnums.h"
#include "game/gameplay/areas/IArea.h"

namespace Pebblecove::GameLogic {

// Base of every trigger zone of an island. The character drives it through IArea; the
// island calls ShowUnLockProcess when it is built; the quit pass turns into OnQuit.
class AreaBase : public pc::Component, public IArea {
 public:
  AreaType areaType = AreaType::Upgrade;
  AreaLockState areaLockState = AreaLockState::Locked;
  pc::Ref<pc::SceneObject> sellMan;
  // The character that touched the area first; never replaced.
  pc::Ref<CharacterCtr> characterCtr;
  pc::Ref<pc::SceneObject> chest;
  // Catches still to be had here; only ponds and grasslands set it.
  int32_t resAmount = 0;

  void OnEnterArea(CharacterCtr* data) override;
  void OnExitArea() override {}
  void OnStayArea(CharacterCtr* /*data*/) override {}
  virtual void UnlockedArea() { areaLockState = AreaLockState::UnLock; }
  // Saves what the area must remember.
  virtual void OnQuit() {}
  // At island start: restores what the area saved.
  virtual void ShowUnLockProcess() {}
  // What is left here for the state dump: a catch count or a price still to pay.
  virtual std::optional<int32_t> Remaining() const { return std::nullopt; }
  // Whether leaving the island writes this area's state, as a quit would; ponds and
  // grasslands forget their counts on a trip instead.
  virtual bool SavedWhenLeft() const { return true; }
  // For an area restored as unlocked: shows its chest again unless the chest was opened in
  // an earlier run, so a reward left untouched at quit is not lost.
  void RestoreChest();

 protected:
  void OnApplicationQuit() final { OnQuit(); }
  // The price still to pay saved under `key`, or nothing (with a warning naming the key and
  // the area) when it is not one a locked area could have left: unreadable, below 0 or above
  // `islandPrice`, the price the island asks. Paying only ever lowers a price.
  std::optional<int32_t> SavedPriceLeft(const std::string& key, int32_t islandPrice) const;
};

// Registers an area type with the fields every area has; the caller adds its own.
template <class A>
pc::ComponentTypeBuilder<A> RegisterArea(pc::ComponentRegistry& r, const char* name) {
  auto builder = r.Register<A>(name);
  builder.Field("areaType", &AreaBase::areaType)
      .Field("areaLockState", &AreaBase::areaLockState)
      .Field("sellMan", &AreaBase::sellMan)
      .Field("chest", &AreaBase::chest);
  return builder;
}

}  // namespace Pebblecove::GameLogic
