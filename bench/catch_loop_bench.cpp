// One frame of the first island headless while the player fishes in backpack mode, with
// jars stacking, fish in the air and sale coins flying to the character.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/app/GameSession.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"
#include "game/GameComponents.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/managers/ResourceMgr.h"
#include "game/messaging/MsgDispatcher.h"
#include "game/messaging/MsgRegisterName.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerSale = 12;  // a sale every 0.2 s keeps about 14 coins in the air

void BM_FishingFrame(benchmark::State& state) {
  const auto saveDir = std::filesystem::temp_directory_path() / "pebblecove-catch-bench";
  std::filesystem::remove_all(saveDir);
  pc::Options options;
  options.headless = true;
  options.contentDir = PEBBLECOVE_CONTENT_DIR;
  options.saveDir = saveDir;
  std::string error;
  auto session = pc::GameSession::Create(options, Pebblecove::MakeGameHooks(), error);
  if (!session || !session->Boot()) {
    state.SkipWithError(error.c_str());
    return;
  }
  pc::World& world = session->GetWorld();
  session->Frame(kFrame);
  session->Frame(kFrame);
  auto* pond = world.FindByPath("Levels/Level0/Areas/FishPond1")
                   ->GetComponent<Pebblecove::GameLogic::FishPondArea>();
  pond->fishCount = 1'000'000;  // never runs dry while measured
  auto* character = world.FindWithTag("Player")->GetComponent<Pebblecove::GameLogic::CharacterCtr>();
  pc::Joystick* joystick = pc::Joystick::Find(world);
  pc::SceneObject* shop = world.FindByPath("Levels/Level0/Areas/FishShop1");
  auto money = Mgr::ResourceMgr::Instance().Load<pc::Template>("Prefabs/Prop/Money", true);

  // Walk into the pond and start fishing; let jars pile up a little.
  joystick->SetScriptDirection({0.0f, 1.0f});
  for (int i = 0; i < 45; ++i) session->Frame(kFrame);
  joystick->SetScriptDirection({0.0f, 0.0f});
  for (int i = 0; i < 300; ++i) session->Frame(kFrame);

  int frame = 0;
  for (auto _ : state) {
    if (++frame % kFramesPerSale == 0) {
      Msg::MsgDispatcher::SendLogicMsg(
          nullptr, Msg::MsgRegisterName::AddCoin,
          Msg::MsgArgs::Of(shop, pc::TemplateRef("Prefabs/Prop/Money", money),
                           static_cast<pc::Component*>(character), 15));
    }
    session->Frame(kFrame);
  }
  state.counters["jars"] = static_cast<double>(
      world.FindByPath("Player/BackPack/FishStack")->GetTransform().ChildCount());
  session.reset();
  std::filesystem::remove_all(saveDir);
}
BENCHMARK(BM_FishingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
