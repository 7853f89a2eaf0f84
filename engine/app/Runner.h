#pragma once

#include <filesystem>

#include "engine/app/ContentLocation.h"
#include "engine/app/GameSession.h"

namespace pc {

// Makes SIGINT, SIGTERM and SIGHUP ask for the orderly quit, ignores SIGUSR1, SIGUSR2 and
// SIGPIPE, and unblocks the quit signals should whoever started the game have blocked them (a
// signal they held back is then taken at once). The game's main calls it before anything else,
// even before the libraries' own start-up; calling it again changes nothing.
void InstallQuitSignals();

// The game executable: parses the command line, runs headless or in a window, quits
// orderly (window close, SIGINT, SIGTERM, --seconds, a script), writes the state dump.
int RunGame(int argc, char** argv, const std::filesystem::path& defaultContent,
            const GameHooks& hooks);
// The same, with the content found as the installed game finds it: with no --content and no
// content in any of the places looked, the one line names them all and the game exits 2.
int RunGame(int argc, char** argv, const ContentSearch& content, const GameHooks& hooks);

}  // namespace pc
