// The bytes as a --script file: parsed line by line as the game parses it, then played for a
// few seconds of game time against a tiny world with the objects a script names (a player, a
// joystick, a button, a place to teleport to).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/app/ScriptPlayer.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonLimits.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameComponents.h"

namespace {

constexpr float kFrame = 0.25f;
constexpr int kFrames = 40;

// The objects the real scripts name, in the game scene's shape.
const char* const kSceneJson = R"({"roots": [
  {"name": "Levels", "children": [{"name": "Level0", "children": [{"name": "Areas", "children": [
    {"name": "FishPond1", "transform": {"position": [4, 0, 2]}},
    {"name": "FishShop1", "children": [{"name": "SellFishCollider"}]}]}]}]},
  {"name": "UIRoot", "tag": "UIRoot", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "rect": {"sizeDelta": [400, 300]}, "children": [
      {"name": "Button", "rect": {"sizeDelta": [120, 40]}},
      {"name": "Hidden", "active": false, "rect": {"sizeDelta": [120, 40]}}]}]},
  {"name": "UIRootJoystick", "tag": "UIRootJoystick", "components": [{"type": "Canvas"}],
   "children": [{"name": "Joystick", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                 "sizeDelta": [0, 0]}, "components": [{"type": "Joystick", "radius": 130}],
    "children": [{"name": "Base", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                  "sizeDelta": [300, 300]}, "components": [{"type": "UIImage"}],
      "children": [{"name": "Handle", "rect": {"sizeDelta": [130, 130]},
                    "components": [{"type": "UIImage"}]}]}]}]},
  {"name": "Player", "tag": "Player"}
]})";

struct Scene {
  pc::ComponentRegistry registry;
  std::unique_ptr<pc::ContentLibrary> content;
  Scene() {
    Pebblecove::RegisterGameComponents(registry);
    content = std::make_unique<pc::ContentLibrary>(PEBBLECOVE_CONTENT_DIR, registry);
    content->AddSceneJson(0, nlohmann::json::parse(kSceneJson));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcfuzz::QuietLog();
  pcfuzz::CountRun();
  // The game reads no script larger than this.
  if (size > pc::kMaxScriptFileBytes) return 0;
  static Scene scene;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto script = std::make_unique<pc::ScriptPlayer>("fuzz.script", text);
  if (script->LineCount() == 0) return 0;

  pc::World world(pc::WorldSettings{.content = scene.content.get()});
  Pebblecove::InstallGame(world);
  world.LoadSceneNow(0);
  pc::ScriptPlayer& player = *script;
  pc::InputState::Of(world).AddSource(std::move(script));
  for (int i = 0; i < kFrames && !world.QuitRequested(); ++i) world.Frame(kFrame);
  (void)player.PendingCount();
  world.Teardown();
  Pebblecove::ShutdownGame();
  return 0;
}
