#pragma once

#include "engine/core/Math.h"

namespace pc {
class Component;
class SceneObject;
class Transform;
class World;
}  // namespace pc

namespace Pebblecove::GameLogic {

// Short bursts of small coloured pieces that mark a moment: a place opening, a level bought, a
// new island reached. Only looks: the sounds and buzzes of those moments are played elsewhere.
// Each burst is one object at the scene root, named kBurstName, whose pieces fly out and shrink
// to nothing within kBurstTime; it destroys itself then.
namespace Celebration {

inline constexpr const char* kBurstName = "Burst";
inline constexpr float kBurstTime = 0.8f;

enum class Style {
  Unlock,    // a flat ring of gold, green and white pieces from the ground of an area
  Upgrade,   // a rising crown of sparks about the character
  Confetti,  // a tall spray of many colours over the character
};

// The burst's object (already flying), or nullptr when there is no world to put it in.
pc::SceneObject* Burst(pc::World& world, pc::Vec3 centre, Style style);

// A locked place has just opened: a ring bursts from the middle of its trigger, at its foot.
void AreaOpened(const pc::Component& area);
// A level was just bought: the panel's level line pulses and sparks rise about the character.
void Upgraded(pc::Transform* levelLine, const pc::Component* character);
// A new island: confetti over the character.
void NewIsland(const pc::Component* character);

}  // namespace Celebration
}  // namespace Pebblecove::GameLogic
