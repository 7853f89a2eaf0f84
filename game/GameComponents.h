#pragma once

#include "engine/app/GameSession.h"

namespace pc {
class ComponentRegistry;
class World;
}  // namespace pc

namespace Pebblecove {

// Every component type the content may name: the engine's and the game's.
void RegisterGameComponents(pc::ComponentRegistry& registry);
// The engine systems and game services of a run.
void InstallGame(pc::World& world);
// Forgets the process-wide game state (message handlers, plain managers).
void ShutdownGame();
// Adds the game's part of the state dump.
void DumpGameState(pc::World& world, nlohmann::json& state);
// All of the above, for GameSession.
pc::GameHooks MakeGameHooks();

}  // namespace Pebblecove
