#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/Fields.h"
#include "engine/core/Curve.h"
#include "engine/core/Ref.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class TextLabel3D;
}

namespace Pebblecove::GameLogic {

// What the fish shop and the insect shop share: the paying and selling tick, opening, the
// boat pop-up, and the saved state. A shop opens by taking catches while locked, then sells
// one catch per tick for coins that the status panel flies to the character.
class ShopArea : public AreaBase, public Msg::IMsgSender {
 public:
  static constexpr float kTickInterval = 0.1f;

  float timeSpan = kTickInterval;
  pc::Ref<pc::TextLabel3D> textUnLock;
  pc::Ref<pc::SceneObject> boat;
  pc::Ref<pc::SceneObject> unlockCir;
  pc::Ref<pc::SceneObject> lockCir;
  float boatScale = 1.0f;
  pc::Curve boatCurve;

  void OnStayArea(CharacterCtr* data) override;
  void OnQuit() override;
  void ShowUnLockProcess() override;
  // The object name the area is saved under (and named by in reports).
  std::string SaveKey() const;
  // An open shop asks nothing, whatever its price field still holds after a restore.
  std::optional<int32_t> Remaining() const override {
    if (areaLockState == AreaLockState::UnLock) return 0;
    return const_cast<ShopArea*>(this)->RemainingPrice();
  }

 protected:
  // --- what each shop says of itself
  virtual std::string_view PriceKeySuffix() const = 0;
  virtual int32_t& RemainingPrice() = 0;
  virtual int32_t UnitPrice() const = 0;
  virtual bool CanServe(const CharacterCtr& character) const = 0;
  // The catch carried in the current carry mode, and whether it can leave now (in backpack
  // mode a jar must have landed on the stack first).
  virtual float Carried(const CharacterCtr& character) const = 0;
  virtual bool CatchAtHand(const CharacterCtr& character) const = 0;
  // Takes one catch from the character, flying it into the shop; `selling` tells a sale from
  // a payment (pocket-mode payments fly nothing).
  virtual void TakeOne(CharacterCtr& character, bool selling) = 0;
  virtual void Opened() = 0;

  bool IsStillLocked() const { return stillLocked_; }
  void UnLockedCommon();
  void ShowPrice();
  pc::SceneObject* ShopRoot() const;
  // Loads the coin prop handed to the status panel with every sale.
  void LoadMoney();
  // The flying props are made from these, loaded on each contact begin.
  pc::TemplateRef catchGO;
  pc::TemplateRef moneyGO;

 private:
  void OnStayLocked(CharacterCtr& character);
  void OnStayUnLock(CharacterCtr& character);
  void GenerateMoney(CharacterCtr& character);

  bool stillLocked_ = true;
};

// Registers a shop type with the fields both shops have; the caller adds its own.
template <class S>
pc::ComponentTypeBuilder<S> RegisterShop(pc::ComponentRegistry& r, const char* name) {
  auto builder = RegisterArea<S>(r, name);
  builder.Field("textUnLock", &ShopArea::textUnLock)
      .Field("boat", &ShopArea::boat)
      .Field("unlockCir", &ShopArea::unlockCir)
      .Field("lockCir", &ShopArea::lockCir)
      .Field("boatScale", &ShopArea::boatScale)
      .Field("boatCurve", &ShopArea::boatCurve);
  return builder;
}

// Turns fish into coins; opens for `unLockFishAmount` fish.
class SellFishArea : public ShopArea {
 public:
  int32_t unLockFishAmount = 0;
  int32_t fishPrice = 15;

  void OnEnterArea(CharacterCtr* data) override;
  // Saves, then logs whether the open state reached the save.
  void OnQuit() override;
  void UnLocked();

  static void Register(pc::ComponentRegistry& registry);

 protected:
  // Shows the scene price.
  void OnStarted() override;
  std::string_view PriceKeySuffix() const override { return "unLockFishAmount"; }
  int32_t& RemainingPrice() override { return unLockFishAmount; }
  int32_t UnitPrice() const override { return fishPrice; }
  bool CanServe(const CharacterCtr& /*character*/) const override { return true; }
  float Carried(const CharacterCtr& character) const override;
  bool CatchAtHand(const CharacterCtr& character) const override;
  void TakeOne(CharacterCtr& character, bool selling) override;
  void Opened() override { UnLocked(); }
};

// Turns insects into coins for a character that owns the net; opens for
// `unLockInsectAmount` insects.
class SellInsectArea : public ShopArea {
 public:
  int32_t insectPrice = 10;
  int32_t unLockInsectAmount = 0;

  void OnEnterArea(CharacterCtr* data) override;
  void UnLocked();

  static void Register(pc::ComponentRegistry& registry);

 protected:
  std::string_view PriceKeySuffix() const override { return "unLockInsectAmount"; }
  int32_t& RemainingPrice() override { return unLockInsectAmount; }
  int32_t UnitPrice() const override { return insectPrice; }
  bool CanServe(const CharacterCtr& character) const override;
  float Carried(const CharacterCtr& character) const override;
  bool CatchAtHand(const CharacterCtr& character) const override;
  void TakeOne(CharacterCtr& character, bool selling) override;
  void Opened() override { UnLocked(); }
};

}  // namespace Pebblecove::GameLogic
