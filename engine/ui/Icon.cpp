/*
 * Converts between icons, their content names and their sprite names through two tables indexed by
 * the enum's numeric value, so both must keep the order of Icon.
 */
#include "engine/ui/Icon.h"

#include <array>

namespace pc {
namespace {

constexpr std::array<std::string_view, 4> kNames = {"none", "fish", "insect", "coin"};
constexpr std::array<std::string_view, 4> kSprites = {"", "IconFish", "IconInsect", "IconCoin"};

}  // namespace

std::optional<Icon> IconFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Icon>(i);
  }
  return std::nullopt;
}

// The value is used as an unchecked index, so it must be a declared enumerator.
std::string_view IconName(Icon icon) { return kNames[static_cast<size_t>(icon)]; }

Icon IconOfSprite(std::string_view sprite) {
  if (sprite.empty()) return Icon::None;
  for (size_t i = 1; i < kSprites.size(); ++i) {
    if (kSprites[i] == sprite) return static_cast<Icon>(i);
  }
  return Icon::None;
}

}  // namespace pc
