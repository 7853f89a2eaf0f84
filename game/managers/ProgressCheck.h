#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mgr {

// What an island holds on the way to its boat, read from the game each frame: the question
// "can the player still sail on?" is answered over this, without playing.
struct Holdings {
  struct Stock {
    bool insects = false;
    int64_t amount = 0;
    // Indices into `ladders` of the ladders up to it; none for a stock on the ground.
    std::vector<int> ladders;
    // Listed with the island's registry, which the boat's free passage looks at.
    bool countedByBoat = true;
    bool operator==(const Stock&) const = default;
  };
  struct Shop {
    bool insects = false;
    bool open = false;
    int64_t price = 0;     // catches still to pay while locked
    int64_t sellsFor = 1;  // coins an item
    int64_t chest = 0;     // the coins of the chest its opening shows
    bool operator==(const Shop&) const = default;
  };
  struct Ladder {
    bool open = false;
    bool shown = true;
    int64_t price = 0;
    int64_t chest = 0;
    bool operator==(const Ladder&) const = default;
  };

  // The purse with every coin on its way to it.
  int64_t purse = 0;
  int64_t fish = 0;  // carried, pocket and back together
  int64_t insects = 0;
  bool hasNet = false;
  // A stand still selling the net, and what it still asks.
  bool netForSale = false;
  int64_t netPrice = 0;
  // Coins of chests shown and not yet opened.
  int64_t chests = 0;
  std::vector<Stock> stocks;
  std::vector<Shop> shops;
  std::vector<Ladder> ladders;
  bool boatOpen = false;
  bool boatFree = false;
  int64_t boatPrice = 0;

  bool operator==(const Holdings&) const = default;
};

// Whether the boat grants its free passage to a player holding `h`, by the boat's own rule:
// nothing carried, the purse short of the boat, and every stock left either none at all or
// out of reach, up ladders that none of which is open or shown and payable with the purse.
bool FreePassageDue(const Holdings& h);

// Whether a player holding `h` can still sail on, whatever it does next: the boat is open,
// free, payable, or can be made so by catching what can be reached, selling it or paying it
// into the shops, opening chests, and buying the net and ladders in some order; or one of the
// states that play reaches makes the free passage due. Hidden places count as found: the
// guide reveals them as the island is played.
bool CanReachBoat(const Holdings& h);

// One line of what `h` holds, for the line of a broken rule.
std::string Describe(const Holdings& h);

}  // namespace Mgr
