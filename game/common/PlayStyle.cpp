#include "game/common/PlayStyle.h"

#include "engine/core/Random.h"

namespace Pebblecove {

bool PlayStyle::Efficient() const {
  return smallestLoad == largestLoad && upgrades != UpgradeHabit::OnAWhim &&
         sellsEarlyPerMinute == 0.0f && switchesPerMinute == 0.0f && detoursPerMinute == 0.0f &&
         idlesPerMinute == 0.0f && otherGoalsPerMinute == 0.0f && peeksPerMinute == 0.0f &&
         leavesMidPay == 0.0f && staysOnOffer == 0.0f;
}

PlayStyle PlayStyle::Efficient(pc::AutoplayUpgrades policy) {
  PlayStyle style;
  style.upgrades =
      policy == pc::AutoplayUpgrades::Never ? UpgradeHabit::Never : UpgradeHabit::WhenItPays;
  return style;
}

uint32_t PlayStyle::StreamSeed(uint32_t seed) {
  // Any fixed odd mix will do; it only has to differ from the seed the game's stream takes.
  return (seed ^ 0x5bd1e995u) * 2654435761u + 0x68e31da4u;
}

PlayStyle PlayStyle::FromSeed(uint32_t seed, pc::AutoplayUpgrades policy) {
  if (seed == 1) return Efficient(policy);
  pc::Random rng(StreamSeed(seed));
  PlayStyle style;
  // Every trait is drawn, in this order, whatever the others came out as: a trait added at
  // the end changes no player drawn before it.
  style.smallestLoad = rng.Range(8.0f, 30.0f);
  style.largestLoad = style.smallestLoad + rng.Range(0.0f, 25.0f);
  const float habit = rng.Value();
  style.upgrades = habit < 0.25f  ? UpgradeHabit::Never
                   : habit < 0.6f ? UpgradeHabit::WhenItPays
                                  : UpgradeHabit::OnAWhim;
  style.sellsEarlyPerMinute = rng.Range(0.0f, 1.0f);
  const bool switcher = rng.Value() < 0.5f;
  const float switches = rng.Range(0.2f, 2.0f);
  style.switchesPerMinute = switcher ? switches : 0.0f;
  style.detoursPerMinute = rng.Range(0.0f, 1.2f);
  style.idlesPerMinute = rng.Range(0.0f, 1.2f);
  style.otherGoalsPerMinute = rng.Range(0.0f, 1.0f);
  style.peeksPerMinute = rng.Range(0.0f, 0.5f);
  style.upgradeWhimsPerMinute = rng.Range(0.2f, 2.0f);
  style.leavesMidPay = rng.Range(0.0f, 0.5f);
  style.staysOnOffer = rng.Range(0.0f, 0.6f);
  style.longestLook = rng.Range(0.5f, 4.0f);
  // Without upgrades no player leaves the mode it started in either, as the efficient one.
  if (policy == pc::AutoplayUpgrades::Never) {
    style.upgrades = UpgradeHabit::Never;
    style.switchesPerMinute = 0.0f;
  }
  return style;
}

}  // namespace Pebblecove
