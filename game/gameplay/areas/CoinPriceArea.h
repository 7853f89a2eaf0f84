#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Ref.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class TextLabel3D;
}

namespace Pebblecove::GameLogic {

// What every area bought with coins shares: while the character stands in it with coins in
// the purse, one coin goes per tick into the remaining price, the label shows what is left
// and "MinusCoin" tells the status panel the new total; at 0 the area opens. The state is
// saved under the name of the price root ("<K>" bought, "<K>unlockCoin" what is left) and
// restored when the island is built. The insect net stand and the ladder are such areas;
// the boat fits too: it shortens its interval in NextInterval and stops paying in CanPay.
class CoinPriceArea : public AreaBase, public Msg::IMsgSender {
 public:
  static constexpr std::string_view kPriceKeySuffix = "unlockCoin";

  int32_t unlockCoin = 0;
  pc::Ref<pc::TextLabel3D> textUnLock;
  float timeSpan = 0.0f;

  // The paying tick, every physics step of the contact.
  void OnStayArea(CharacterCtr* data) override;
  void OnQuit() override;
  void ShowUnLockProcess() override;
  // An open area owes nothing, whatever its price field still holds after a restore.
  std::optional<int32_t> Remaining() const override {
    return areaLockState == AreaLockState::UnLock ? 0 : unlockCoin;
  }

  // "<K>" and "<K>unlockCoin", K the name of the price root.
  std::string SaveKey() const;
  std::string PriceKey() const { return SaveKey() + std::string(kPriceKeySuffix); }

 protected:
  explicit CoinPriceArea(float tickInterval) : timeSpan(tickInterval), interval_(tickInterval) {}

  // The object that names the save and is shown when a part-paid price is restored: the
  // area's parent unless the area says otherwise.
  virtual pc::SceneObject* PriceRoot() const;
  // Opens the area, from the last coin or from the save.
  virtual void UnlockRoutine() = 0;
  // After the last coin: the unlock routine, then whatever a purchase adds.
  virtual void PaidOff() { UnlockRoutine(); }
  // The character can pay: coins in the purse.
  virtual bool CanPay(const CharacterCtr& character) const;
  // What the timer is set to after a tick.
  virtual float NextInterval() { return interval_; }

  bool IsStillLocked() const { return stillLocked_; }
  // Part of every unlock routine: open for good, no more payments.
  void MarkUnlocked();
  void ShowPrice();

 private:
  void OnStayLocked();
  // The saved remaining price, or nothing (with a warning) when it is not one the area could
  // have left: unreadable, below 0 or above the price the island asks.
  std::optional<int32_t> SavedPrice(const std::string& key) const;

  float interval_;
  bool stillLocked_ = true;
  pc::TemplateRef paidCoin_;  // the coin prop seen flying in with every coin paid
};

// Registers a coin-priced area with the area fields and the price fields; the caller adds
// its own. `timeSpan` is the area's to add: not every area lets the island set it.
template <class A>
pc::ComponentTypeBuilder<A> RegisterCoinPriceArea(pc::ComponentRegistry& r, const char* name) {
  auto builder = RegisterArea<A>(r, name);
  builder.Field("unlockCoin", &CoinPriceArea::unlockCoin)
      .Field("textUnLock", &CoinPriceArea::textUnLock);
  return builder;
}

}  // namespace Pebblecove::GameLogic
