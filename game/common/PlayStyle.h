#pragma once

#include <cstdint>

#include "engine/app/Options.h"

namespace Pebblecove {

// What the built-in player does with the upgrade area: never buys, buys a level that out-catches
// the backpack once the island's prices are put by, or buys on a whim whenever 200 coins are in
// the purse, paying or not and whatever the island still asks.
enum class UpgradeHabit { Never, WhenItPays, OnAWhim };

// The temperament of one built-in player, drawn from the seed: how early it sells, what it does
// with upgrades and carry modes, how often it strays from the best route. Seed 1 is the
// efficient player, who takes the best route every time; every other seed is a player of its
// own, so a thousand seeds play a thousand different games.
//
// The traits are drawn from a random stream of their own, never the game's, so a play style
// leaves every other draw of the run (flying coins, spread of props) as the seed makes it.
struct PlayStyle {
  // Catch carried before heading to a shop: each load is drawn between these two (equal for
  // the efficient player, so every load is the same).
  float smallestLoad = 30.0f;
  float largestLoad = 30.0f;
  UpgradeHabit upgrades = UpgradeHabit::WhenItPays;
  // Rates of the whims below, per minute of play; 0 never.
  float sellsEarlyPerMinute = 0.0f;    // heads to a shop with whatever it carries
  float switchesPerMinute = 0.0f;      // presses A at an odd moment, mid-catch too
  float detoursPerMinute = 0.0f;       // walks off towards some other place for a while
  float idlesPerMinute = 0.0f;         // stands still a few seconds
  float otherGoalsPerMinute = 0.0f;    // takes another goal of those in reach first
  float peeksPerMinute = 0.0f;         // walks into the upgrade stall to look at the sheet
  float upgradeWhimsPerMinute = 0.0f;  // with UpgradeHabit::OnAWhim, how often it gives in
  // Chance, each time it stands in a place paying, of walking out half-way and coming back.
  float leavesMidPay = 0.0f;
  // Chance of pressing Stay when the boat offers the passage.
  float staysOnOffer = 0.0f;
  // Longest look at the upgrade sheet before closing it, in seconds.
  float longestLook = 0.0f;

  // Seed 1 (and a seed drawn to be as plain) takes the best route: no whim at all.
  bool Efficient() const;

  // The efficient player.
  static PlayStyle Efficient(pc::AutoplayUpgrades policy);
  // The player of `seed`; `policy` Never keeps any player from buying a level and from
  // pressing A, as it keeps the efficient one.
  static PlayStyle FromSeed(uint32_t seed, pc::AutoplayUpgrades policy);
  // The seed of the player's own random stream: apart from the game's stream of that seed.
  static uint32_t StreamSeed(uint32_t seed);
};

}  // namespace Pebblecove
