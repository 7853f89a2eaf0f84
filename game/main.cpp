#include <cstddef>

#include "engine/app/ContentLocation.h"
#include "engine/app/Runner.h"
#include "game/GameComponents.h"

#if !defined(__EMSCRIPTEN__)
// The game's icon, built in by cmake/Install.cmake.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;
#endif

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
  pc::GameHooks hooks = Pebblecove::MakeGameHooks();
#if defined(__EMSCRIPTEN__)
  return pc::RunGame(argc, argv, PEBBLECOVE_CONTENT_DIR, hooks);
#else
  hooks.windowIcon = {kWindowIconPng, kWindowIconPngSize};
  // Beside the program first: an installed game reads its own content, wherever it was put.
  const pc::ContentSearch content = pc::FindContent(pc::ContentCandidates(
      pc::OwnExecutable(), PEBBLECOVE_INSTALLED_CONTENT, PEBBLECOVE_CONTENT_DIR));
  return pc::RunGame(argc, argv, content, hooks);
#endif
}
