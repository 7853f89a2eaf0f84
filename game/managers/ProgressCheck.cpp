/*
 * Works out whether a player can still sail, by trying purchases on copies of a Holdings value.
 * CanReachBoat starts Explore, which lets Exhaust collect what needs no purchase, asks Sails, and
 * then branches on the net and each ladder. FreePassageDue is one of the ways to sail and can also
 * be asked by itself.
 */
#include "game/managers/ProgressCheck.h"

#include <algorithm>
#include <utility>

namespace Mgr {
namespace {

// Each ladder is weighed against the whole purse by itself: with 100 coins, two shown ladders at
// 60 both pass, though only one could be bought.
bool Passable(const Holdings::Ladder& ladder, int64_t purse) {
  return ladder.open || (ladder.shown && purse >= ladder.price);
}

// Stricter than Passable: a ladder has to be open already, because Explore pays for ladders as
// steps of their own. One open ladder is enough, and insects need the net even on the ground.
bool Reachable(const Holdings& h, const Holdings::Stock& stock) {
  if (stock.insects && !h.hasNet) return false;
  if (stock.ladders.empty()) return true;
  return std::any_of(stock.ladders.begin(), stock.ladders.end(),
                     [&](int i) { return h.ladders[static_cast<size_t>(i)].open; });
}

// Catches everything within reach, pays the catch into locked shops, sells the rest and opens
// every chest, until nothing more comes of it.
void Exhaust(Holdings& h) {
  // Ends because every change uses up a stock, a carried catch or the chests, and nothing here
  // refills a stock.
  for (bool changed = true; changed;) {
    changed = false;
    for (Holdings::Stock& stock : h.stocks) {
      if (stock.amount <= 0 || !Reachable(h, stock)) continue;
      (stock.insects ? h.insects : h.fish) += stock.amount;
      stock.amount = 0;
      changed = true;
    }
    for (Holdings::Shop& shop : h.shops) {
      int64_t& carried = shop.insects ? h.insects : h.fish;
      if (carried <= 0) continue;
      if (!shop.open) {
        // With 30 fish, a price of 20, a chest of 50 and 3 coins a fish, 20 fish open the shop,
        // the chest adds 50 and the other 10 sell for 30, so the purse gains 80. With 12 fish the
        // price drops to 8 and the shop stays locked.
        const int64_t pay = std::min(carried, shop.price);
        carried -= pay;
        shop.price -= pay;
        if (shop.price <= 0) {
          shop.open = true;
          h.purse += std::exchange(shop.chest, 0);
        }
        changed = true;
      }
      if (shop.open && carried > 0) {
        h.purse += carried * shop.sellsFor;
        carried = 0;
        changed = true;
      }
    }
    if (h.chests > 0) {
      h.purse += std::exchange(h.chests, 0);
      changed = true;
    }
  }
}

bool Sails(const Holdings& h) {
  return h.boatOpen || h.boatFree || h.purse >= h.boatPrice || FreePassageDue(h);
}

// Depth first over the orders of buying: at most the net and a few ladders an island.
bool Explore(Holdings h) {
  // Runs before any price is compared, so the purse includes what the catch brings. `h` is a copy,
  // which keeps one branch's purchases out of the others, and the recursion ends because each step
  // gains the net or opens one more ladder.
  Exhaust(h);
  if (Sails(h)) return true;
  if (h.netForSale && !h.hasNet && h.purse >= h.netPrice) {
    Holdings next = h;
    next.purse -= next.netPrice;
    next.netForSale = false;
    next.hasNet = true;
    if (Explore(std::move(next))) return true;
  }
  for (size_t i = 0; i < h.ladders.size(); ++i) {
    const Holdings::Ladder& ladder = h.ladders[i];
    // A hidden ladder counts as found: the island shows it as it is played.
    if (ladder.open || h.purse < ladder.price) continue;
    Holdings next = h;
    next.purse -= ladder.price;
    next.ladders[i].open = true;
    next.ladders[i].shown = true;
    // The chest pays out only after the purchase: a ladder at 50 with a chest of 30 costs 20 in
    // the end but needs 50 in the purse first.
    next.purse += std::exchange(next.ladders[i].chest, 0);
    if (Explore(std::move(next))) return true;
  }
  return false;
}

}  // namespace

bool FreePassageDue(const Holdings& h) {
  if (h.boatOpen || h.fish > 0 || h.insects > 0 || h.purse >= h.boatPrice) return false;
  for (const Holdings::Stock& stock : h.stocks) {
    // A stock the boat does not count cannot hold back the passage, though Exhaust still catches
    // from it.
    if (stock.amount <= 0 || !stock.countedByBoat) continue;
    // Insects without a net, and no net the purse pays: out of reach, as the boat sees them.
    if (stock.insects && !h.hasNet && !(h.netForSale && h.purse >= h.netPrice)) continue;
    if (stock.ladders.empty()) return false;
    for (int i : stock.ladders) {
      if (Passable(h.ladders[static_cast<size_t>(i)], h.purse)) return false;
    }
  }
  return true;
}

bool CanReachBoat(const Holdings& h) { return Explore(h); }

// Reads like "purse 40, fish 0, insects 3, net 60, boat locked 500, pond 12 (up a ladder)". A
// number after the net, a shop or a ladder is what it still asks.
std::string Describe(const Holdings& h) {
  std::string text = "purse " + std::to_string(h.purse) + ", fish " + std::to_string(h.fish) +
                     ", insects " + std::to_string(h.insects) + ", net " +
                     (h.hasNet       ? "owned"
                      : h.netForSale ? std::to_string(h.netPrice)
                                     : "none");
  text += ", boat " +
          std::string(h.boatOpen   ? "open"
                      : h.boatFree ? "free"
                                   : "locked") +
          " " + std::to_string(h.boatPrice);
  for (const Holdings::Stock& stock : h.stocks) {
    text += std::string(stock.insects ? ", grassland " : ", pond ") + std::to_string(stock.amount);
    if (!stock.ladders.empty()) text += " (up a ladder)";
  }
  for (const Holdings::Shop& shop : h.shops) {
    text += std::string(shop.insects ? ", insect shop " : ", fish shop ") +
            (shop.open ? "open" : std::to_string(shop.price));
  }
  for (const Holdings::Ladder& ladder : h.ladders) {
    text += ", ladder " + (ladder.open ? std::string("open") : std::to_string(ladder.price)) +
            (ladder.shown ? "" : " hidden");
  }
  return text;
}

}  // namespace Mgr
