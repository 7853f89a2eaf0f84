/*
 * Hands the content folder and the game's hooks to the engine's runner, whose result becomes the
 * exit code.
 */
#include "engine/app/Runner.h"
#include "game/GameComponents.h"

int main(int argc, char** argv) {
  return pc::RunGame(argc, argv, PEBBLECOVE_CONTENT_DIR, Pebblecove::MakeGameHooks());
}
