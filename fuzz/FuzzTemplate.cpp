// The bytes as a content file a modder hands the game: read as a template and as a scene the
// way the game reads a file (size cap, depth cap, JSON, the game's component registry), and
// what parses is built into a small headless world with a save (the template as the island the
// level manager builds), run for two frames, saved by the quit pass and torn down.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameComponents.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelsMgr.h"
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
    WriteSave();
  }

  // A player part way through the first island, so that the areas restore saved states too:
  // written once, and copied fresh for every input (areas write to it as they open).
  void WriteSave() {
    fs::create_directories(savedDir);
    auto store = pc::SaveStore::Open(savedDir, nullptr);
    if (!store) return;
    store->BeginBatch();
    store->SetInt("CurrentLevelIndex", 0);
    store->SetBool("IsFirstEnterGame", true);
    store->SetInt("ArrowGoalIndex", 3);
    store->SetInt("Coin", 120);
    store->SetInt("FishPond1", 4);
    store->SetInt("Grassland1", 0);
    store->SetBool("FishShop1", true);
    store->SetBool("ChestA1IsOpened", true);
    store->SetBool("InsectShop1", false);
    store->SetInt("InsectShop1unLockInsectAmount", 5);
    store->SetBool("Upgrade1", false);
    store->SetBool("InsectNet1", false);
    store->SetInt("InsectNet1unlockCoin", 30);
    store->SetBool("Ladder1", true);
    store->SetBool("Boat1", false);
    store->SetInt("Boat1unlockCoin", 37);
    store->CommitBatch();
    savedFile = store->Path();
  }

  fs::path savedDir = dir.Path() / "saved";
  fs::path savedFile;
  fs::path runSaveDir = dir.Path() / "save";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcfuzz::QuietLog();
  pcfuzz::CountRun();
  static Content content;
  pcfuzz::WriteFile(content.templateFile, data, size);
  pcfuzz::WriteFile(content.sceneFile, data, size);

  // A fresh library each time: it keeps what it parsed for the whole run.
  pc::ContentLibrary library(content.dir.Path(), content.registry);
  const std::shared_ptr<const pc::Template> tmpl = library.LoadTemplate(kInputPath);
  const std::shared_ptr<const pc::Template> scene = library.LoadScene(0);
  if (tmpl || scene) {
    std::error_code error;
    fs::remove_all(content.runSaveDir, error);
    fs::create_directories(content.runSaveDir, error);
    fs::copy_file(content.savedFile, content.runSaveDir / content.savedFile.filename(), error);
    std::unique_ptr<pc::SaveStore> save = pc::SaveStore::Open(content.runSaveDir, nullptr);
    pc::World world(pc::WorldSettings{.content = &library, .save = save.get()});
    Pebblecove::InstallGame(world);
    world.CreateObject("Levels");
    pc::SceneObject& managers = world.CreateObject("Managers");
    managers.AddComponent<Mgr::SaveMgr>();
    managers.AddComponent<Mgr::GameMgr>();
    auto& levels = managers.AddComponent<Mgr::LevelsMgr>();
    if (scene) world.LoadSceneNow(0);
    if (tmpl) {
      // Built as the game builds an island: under "Levels", renamed, its stages and areas set
      // up from the save. A template that is no island is still built, with a warning.
      levels.levelsGo = {pc::TemplateRef(kInputPath, tmpl)};
      levels.StartLevel();
    }
    world.Frame(kFrame);
    world.Frame(kFrame);
    // The quit pass, as the game ends a run: every component writes its keys in one batch.
    if (save) save->BeginBatch();
    world.RunQuitPass();
    if (save) save->CommitBatch();
  }
  Pebblecove::ShutdownGame();
  return 0;
}
