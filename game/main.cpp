#include "engine/app/Runner.h"
#include "game/GameComponents.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {
// Runs before every library's own start-up (Mesa's, PulseAudio's, the game's statics), which
// takes some milliseconds: a SIGTERM sent just after the game was started then asks for the
// orderly quit instead of killing it. Only the loader's mapping of the libraries comes before.
void QuitSignalsFirst(int /*argc*/, char** /*argv*/, char** /*envp*/) { pc::InstallQuitSignals(); }
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kQuitSignalsFirst)(int, char**, char**) = QuitSignalsFirst;
}  // namespace
#endif

int main(int argc, char** argv) {
  pc::InstallQuitSignals();
  return pc::RunGame(argc, argv, PEBBLECOVE_CONTENT_DIR, Pebblecove::MakeGameHooks());
}
