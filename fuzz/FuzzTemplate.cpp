// The bytes as a content file a modder hands the game: read as a template and as a scene the
// way the game reads a file (size cap, depth cap, JSON, the game's component registry), and
// what parses is built into a small headless world, run for two frames and torn down.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameComponents.h"
#include "game/managers/GameMgr.h"
#include "game/managers/SaveMgr.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kInputPath = "Fuzz/Input";
constexpr float kFrame = 1.0f / 60.0f;

// A content folder of its own whose resources are the game's (so the input may name the real
// props, panels and clips) plus the input, which is both "Resources/Fuzz/Input.json" and the
// only scene, "Scenes/0-Fuzz.json".
struct Content {
  pcfuzz::ScratchDir dir{"template"};
  pc::ComponentRegistry registry;
  fs::path templateFile;
  fs::path sceneFile;

  Content() {
    Pebblecove::RegisterGameComponents(registry);
    const fs::path real = fs::path(PEBBLECOVE_CONTENT_DIR) / "Resources";
    const fs::path resources = dir.Path() / "Resources";
    fs::create_directories(resources / "Fuzz");
    fs::create_directories(dir.Path() / "Scenes");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(real, error)) {
      fs::create_directory_symlink(entry.path(), resources / entry.path().filename(), error);
    }
    templateFile = resources / "Fuzz" / "Input.json";
    sceneFile = dir.Path() / "Scenes" / "0-Fuzz.json";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcfuzz::QuietLog();
  static Content content;
  pcfuzz::WriteFile(content.templateFile, data, size);
  pcfuzz::WriteFile(content.sceneFile, data, size);

  // A fresh library each time: it keeps what it parsed for the whole run.
  pc::ContentLibrary library(content.dir.Path(), content.registry);
  const std::shared_ptr<const pc::Template> tmpl = library.LoadTemplate(kInputPath);
  const std::shared_ptr<const pc::Template> scene = library.LoadScene(0);
  if (tmpl || scene) {
    pc::World world(pc::WorldSettings{.content = &library, .save = nullptr});
    Pebblecove::InstallGame(world);
    pc::SceneObject& managers = world.CreateObject("Managers");
    managers.AddComponent<Mgr::SaveMgr>();
    managers.AddComponent<Mgr::GameMgr>();
    if (scene) world.LoadSceneNow(0);
    if (tmpl) world.Instantiate(*tmpl);
    world.Frame(kFrame);
    world.Frame(kFrame);
  }
  Pebblecove::ShutdownGame();
  return 0;
}
