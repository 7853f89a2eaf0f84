#pragma once

#include <string_view>

#include "engine/content/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace pc {
class Component;
class TextLabel3D;
class World;
class Transform;
}  // namespace pc

namespace Pebblecove::GameLogic {

// Small pieces of look that several areas share.
inline constexpr pc::Color kEmptyRed{1.0f, 0.0f, 0.0f, 1.0f};

void SetLabelNumber(pc::TextLabel3D* label, int value);
void SetLabelColor(pc::TextLabel3D* label, pc::Color color);
// Deactivates every direct child of `object`'s child `childName`; the child itself stays.
void HideChildrenOf(pc::SceneObject& object, std::string_view childName);
// The landing pulse of a carrier: grow by 0.3 relative, then back to 1, `each` seconds each.
void PulsePocket(pc::Transform& pocket, float each);
// A prop flying from the character into a shop, destroyed when it lands.
void FlyIntoShop(pc::SceneObject& prop, pc::Vec3 shop, float power, int jumps, float duration,
                 bool outBounce);

// Where a price shows: its label, or `area` itself when it has none. Paid coins fly there.
pc::Vec3 PriceLabelPosition(const pc::TextLabel3D* label, const pc::Component& area);
// The `nth` coin paid into a locked place, seen leaving the character: a copy of the coin prop
// hops from about `from` to about `into` and is destroyed there. Loads the prop into `coin`
// on first use.
void FlyPaidCoin(pc::World& world, pc::TemplateRef& coin, pc::Vec3 from, pc::Vec3 into, int nth);

}  // namespace Pebblecove::GameLogic
