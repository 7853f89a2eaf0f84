#pragma once

#include <filesystem>

#include "engine/app/GameSession.h"

namespace pc {

// The game executable: parses the command line, runs headless or in a window, quits
// orderly (window close, SIGINT, SIGTERM, --seconds, a script), writes the state dump.
int RunGame(int argc, char** argv, const std::filesystem::path& defaultContent,
            const GameHooks& hooks);

}  // namespace pc
