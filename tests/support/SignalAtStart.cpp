// Preloaded into the game by the runner's tests (LD_PRELOAD): sends the process a SIGTERM while
// the libraries start up, after the program is loaded and before its main runs, as a player's
// or a script's SIGTERM sent right after starting the game lands.
#include <csignal>

namespace {
[[gnu::constructor]] void TerminateWhileStarting() { std::raise(SIGTERM); }
}  // namespace
