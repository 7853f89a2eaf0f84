#pragma once

#include <optional>
#include <string_view>

namespace pc {

// The small pictures the game draws beside numbers: what a counter counts, what a price is
// paid in. They are drawn shapes baked at start-up (see IconAtlas), not font glyphs.
enum class Icon { None, Fish, Insect, Coin };

// "none", "fish", "insect", "coin" (as content names them); nothing for any other name.
std::optional<Icon> IconFromName(std::string_view name);
std::string_view IconName(Icon icon);
// The UI image sprite that draws an icon: "IconFish", "IconInsect", "IconCoin". Icon::None
// for any other sprite.
Icon IconOfSprite(std::string_view sprite);

}  // namespace pc
