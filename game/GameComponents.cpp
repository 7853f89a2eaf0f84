/*
 * Joins the game to the engine: it fills the component registry, installs the systems of a run,
 * describes the running game as JSON and takes the process-wide state down again. MakeGameHooks
 * hands these functions over as a set of callbacks, so control comes in from the session rather
 * than from calls made here. The managers are singletons that outlive a world: InstallGame
 * attaches two of them to the new world, and ShutdownGame resets the plain ones. The dump
 * functions only read, and give JSON null or an empty array where an object is not there.
 */
#include "game/GameComponents.h"

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioComponents.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/motion/MotionComponents.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneComponents.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ObjectPointerRouter.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiModule.h"
#include "game/common/AutoPlayer.h"
#include "game/common/EventTriggerListener.h"
#include "game/common/GameStart.h"
#include "game/common/Magnetic.h"
#include "game/common/ModelDrages.h"
#include "game/common/ReportRecorder.h"
#include "game/gameplay/Arrow.h"
#include "game/gameplay/BackPack.h"
#include "game/gameplay/CharacterAnimatorCtr.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/GrasslandArea.h"
#include "game/gameplay/areas/InsectNetCollider.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/areas/LadderExitArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/areas/UpgradeArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/gameplay/levels/LevelStageBase.h"
#include "game/gameplay/ui/BlackPanel.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/gameplay/ui/FreePanel.h"
#include "game/gameplay/ui/GoNextLevelPanel.h"
#include "game/gameplay/ui/LosePanel.h"
#include "game/gameplay/ui/MainPanel.h"
#include "game/gameplay/ui/MenuPanels.h"
#include "game/gameplay/ui/UnlockAreaPanel.h"
#include "game/gameplay/ui/UpgradePanel.h"
#include "game/gameplay/ui/WinPanel.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/GameMgr.h"
#include "game/managers/GameInvariants.h"
#include "game/managers/IslandCheck.h"
#include "game/managers/LevelStageMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/managers/Settings.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgDispatcher.h"

namespace Pebblecove {

namespace {

void RegisterEngineComponents(pc::ComponentRegistry& r) {
  pc::RegisterAudioComponents(r);
  pc::RegisterSceneComponents(r);
  pc::RegisterRenderComponents(r);
  pc::RegisterCameraFollow(r);
  pc::RegisterAnimationComponents(r);
  pc::RegisterUiComponents(r);
  pc::RegisterPhysicsComponents(r);
  pc::RegisterMotionComponents(r);
}

// Types that bind no fields from the content.
void RegisterPlainTypes(pc::ComponentRegistry& r) {
  using namespace Pebblecove::GameLogic;
  // The string is the name the type is registered under, kept apart from the C++ name, so renaming
  // the class leaves the registered name as it was.
  r.Register<Mgr::SaveMgr>("SaveMgr");
  r.Register<GameStart>("GameStart");
  r.Register<Level::Level_Stage_1>("Level_Stage_1");
  r.Register<Level::Level_Stage_2>("Level_Stage_2");
  r.Register<Level::Level_Stage_3>("Level_Stage_3");
  r.Register<FishPocket>("FishPocket");
  r.Register<InsectNet>("InsectNet");
  // The leading :: takes the type from the global namespace; it is declared outside Pebblecove.
  r.Register<::EventTriggerListener>("EventTriggerListener");
  r.Register<ModelDrages>("ModelDrages");
}

// Game types that keep their field lists beside them: a new area or panel is one line here.
using RegisterFn = void (*)(pc::ComponentRegistry&);
// Holds plain pointers to static functions, so the table is built at compile time and needs no
// set-up before first use. A type that is neither here nor in RegisterPlainTypes is not registered
// by RegisterGameComponents.
constexpr RegisterFn kGameTypes[] = {
    &Mgr::GameMgr::Register,
    &Mgr::LevelsMgr::Register,
    &Mgr::AudioCtr::Register,
    &Pebblecove::GameLogic::Level::LevelBase::Register,
    &Pebblecove::GameLogic::BackPack::Register,
    &Pebblecove::GameLogic::CharacterCtr::Register,
    &Pebblecove::GameLogic::CharacterAnimatorCtr::Register,
    &Magnetic::Register,
    &Pebblecove::GameLogic::FishPondArea::Register,
    &Pebblecove::GameLogic::GrasslandArea::Register,
    &Pebblecove::GameLogic::SellFishArea::Register,
    &Pebblecove::GameLogic::SellInsectArea::Register,
    &Pebblecove::GameLogic::BoatArea::Register,
    &Pebblecove::GameLogic::Chest::Register,
    &Pebblecove::GameLogic::Arrow::Register,
    &Pebblecove::GameLogic::UI::CharacterDataPanel::Register,
    &Pebblecove::GameLogic::UI::UpgradePanel::Register,
    &Pebblecove::GameLogic::UI::GoNextLevelPanel::Register,
    &Pebblecove::GameLogic::UI::FreePanel::Register,
    &Pebblecove::GameLogic::UI::BlackPanel::Register,
    &Pebblecove::GameLogic::UI::MainPanel::Register,
    &Pebblecove::GameLogic::UI::WinPanel::Register,
    &Pebblecove::GameLogic::UI::LosePanel::Register,
    &Pebblecove::GameLogic::UpgradeArea::Register,
    &Pebblecove::GameLogic::InsectNetCollider::Register,
    &Pebblecove::GameLogic::LadderArea::Register,
    &Pebblecove::GameLogic::LadderExitArea::Register,
    &Pebblecove::GameLogic::UI::UnlockAreaPanel::Register,
    &Pebblecove::GameLogic::UI::TitlePanel::Register,
    &Pebblecove::GameLogic::UI::PauseButtonPanel::Register,
    &Pebblecove::GameLogic::UI::PausePanel::Register,
    &Pebblecove::GameLogic::UI::SettingsPanel::Register,
    &Pebblecove::GameLogic::UI::ConfirmPanel::Register,
};

}  // namespace

// Goes from the engine's types to the game's: first those without fields, then the table in the
// order it is written.
void RegisterGameComponents(pc::ComponentRegistry& registry) {
  RegisterEngineComponents(registry);
  RegisterPlainTypes(registry);
  for (RegisterFn registerType : kGameTypes) registerType(registry);
}

// Systems go in first and the two game services attach last, when the UI, audio, tweens, animation
// and physics are already installed. The services are process-wide and the world is not, so they
// have to be attached again for each new world.
void InstallGame(pc::World& world) {
  pc::InstallUi(world);
  world.AddSystem<pc::ObjectPointerRouter>();
  // The backend is passed as a unique_ptr, so ownership goes with it and nothing here keeps a
  // pointer to it.
  world.AddSystem<pc::AudioSystem>(std::make_unique<pc::SilentAudioBackend>());
  pc::InstallTweens(world);
  pc::InstallAnimation(world);
  pc::InstallPhysics(world);
  Mgr::ResourceMgr::Instance().Attach(world);
  Mgr::UIMgr::Instance().Attach(world);
}

// Takes no world, since what it clears belongs to the process: without it a second run in the same
// process would start with the handlers and manager state of the first. GameMgr and LevelsMgr are
// not in the list because they are registered components, and their Instance() gives a pointer
// that the dump code checks for null.
void ShutdownGame() {
  Msg::MsgDispatcher::Reset();
  Mgr::ResourceMgr::ResetInstance();
  Mgr::LevelStageMgr::ResetInstance();
  Mgr::AreaMgr::ResetInstance();
  Mgr::UIMgr::ResetInstance();
  Mgr::Settings::ResetInstance();
}

// The pointer is only borrowed for the call. A null one becomes JSON null, which keeps "no carrier
// data" apart from a carrier with amount 0.
nlohmann::json CarrierState(const Pebblecove::GameLogic::CarrierData* data) {
  if (data == nullptr) return nullptr;
  // A braced list whose items are all pairs starting with a string becomes a JSON object, so level
  // 3 with 12 items gives {"level": 3, "amount": 12}.
  return {{"level", data->Level()}, {"amount", data->Amount()}};
}

// The whole result is null if there is no object tagged Player or if it carries no CharacterCtr;
// past that check, each part that is missing turns null by itself.
nlohmann::json PlayerState(pc::World& world) {
  using namespace Pebblecove::GameLogic;
  pc::SceneObject* player = world.FindWithTag("Player");
  CharacterCtr* character = player != nullptr ? player->GetComponent<CharacterCtr>() : nullptr;
  if (character == nullptr) return nullptr;
  nlohmann::json out;
  // Both arms are spelled out as json because the conditional operator needs one common type.
  // Missing character data gives null, not a purse of 0.
  out["coin"] = character->characterData ? nlohmann::json(character->characterData->Coin())
                                         : nlohmann::json(nullptr);
  out["carryType"] = character->carryType == CarryType::Creel ? "Creel" : "NonCreel";
  out["isHasInsectNet"] = character->isHasInsectNet;
  const pc::Vec3 at = character->GetTransform().Position();
  // Three numbers in braces make a JSON array, not an object, as the items are not pairs led by a
  // string.
  out["position"] = {at.x, at.y, at.z};
  // A missing pocket and a pocket without data both arrive at CarrierState as a null pointer, so
  // the dump shows them alike. The net below is handled the same way.
  out["fishPocket"] =
      CarrierState(character->fishPocket ? character->fishPocket->pocketData.get() : nullptr);
  out["insectNet"] =
      CarrierState(character->insectNet ? character->insectNet->insectNetData.get() : nullptr);
  // The amounts come from the pack's data and the jar counts from the pack itself, so the dump
  // shows both side by side. The data is tested too, because a pack can be there before its data
  // is.
  if (BackPack* pack = character->backPack.Get(); pack != nullptr && pack->backPackData) {
    out["backPack"] = {{"fishAmount", pack->backPackData->FishAmount()},
                       {"insectAmount", pack->backPackData->InsectAmount()},
                       {"fishJars", pack->JarCount(BackPack::kGlassFish)},
                       {"insectJars", pack->JarCount(BackPack::kGlassInsect)}};
  } else {
    out["backPack"] = nullptr;
  }
  return out;
}

// Gives the texts as they stand on the panel, as strings, whereas PlayerState reads the coin count
// from the character's data. The two are separate sources and can be compared in a dump.
nlohmann::json PanelState() {
  using Pebblecove::GameLogic::UI::CharacterDataPanel;
  // A dynamic_cast of a null pointer yields null, so one check below covers both no panel and a
  // panel of another class.
  auto* panel = dynamic_cast<CharacterDataPanel*>(
      Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
  if (panel == nullptr) return nullptr;
  // Each label may be missing without losing the others: its entry is then null, while an existing
  // label with no text gives an empty string.
  auto textOf = [](const pc::Ref<pc::UIText>& t) {
    return t ? nlohmann::json(t->Text()) : nlohmann::json(nullptr);
  };
  return {{"fish", textOf(panel->txtFishCount)},
          {"insects", textOf(panel->txtInsectCount)},
          {"coins", textOf(panel->txtCoin)},
          {"island", textOf(panel->levelName)},
          {"coinsInFlight", panel->CoinsInFlight()}};
}

// The panels on screen now, by their template names, in the panel manager's order.
nlohmann::json OpenPanels() {
  // Made an array from the start, so that no open panel gives [] and not null.
  nlohmann::json open = nlohmann::json::array();
  for (const auto& [type, panel] : Mgr::UIMgr::Instance().activePanel) {
    // Being listed in activePanel is not enough: an entry may hold no panel, or one that is hidden
    // itself or through a parent.
    if (!panel || !panel->Object().ActiveInHierarchy()) continue;
    // at() throws std::out_of_range for an unknown key, so every panel type that can be shown
    // needs its path in dictionaryPanel.
    const std::string& path = Mgr::UIMgr::Instance().dictionaryPanel.at(type);
    // Keeps what follows the last slash: in "UI/MainPanel" the slash is at 2, so the name starts
    // at 3. Without a slash rfind gives npos, and npos + 1 wraps round to 0, which keeps the whole
    // path.
    open.push_back(path.substr(path.rfind('/') + 1));
  }
  return open;
}

// Every area of the current island: where it is, what it is, and what is left of it.
nlohmann::json AreaState(pc::SceneObject* levelRoot, const pc::ComponentRegistry* registry) {
  using namespace Pebblecove::GameLogic;
  nlohmann::json areas = nlohmann::json::array();
  // With no island loaded the answer is an empty list, so a reader of the dump can loop over it
  // without a null check.
  if (levelRoot == nullptr) return areas;
  for (AreaBase* area : levelRoot->GetComponentsInChildren<AreaBase>(true)) {
    nlohmann::json a;
    a["path"] = area->Object().Path();
    // The name is looked up from the object, so an area found as an AreaBase can still be told by
    // its registered type. Without a registry the entry stays, with an empty name.
    a["class"] = registry != nullptr ? registry->NameOf(*area) : "";
    a["lockState"] = area->areaLockState == AreaLockState::UnLock ? "UnLock" : "Locked";
    // The key is written only if the area keeps a count: "remaining": 0 means used up, and no key
    // means there is nothing to count.
    if (const std::optional<int32_t> left = area->Remaining()) a["remaining"] = *left;
    auto* collider = area->GetComponent<pc::Collider>();
    // False stands for a collider switched off and for no collider at all.
    a["colliderEnabled"] = collider != nullptr && collider->Enabled();
    areas.push_back(a);
  }
  return areas;
}

// Every chest of the current island: shown or not, and whether it has been opened.
nlohmann::json ChestState(pc::SceneObject* levelRoot) {
  nlohmann::json chests = nlohmann::json::array();
  if (levelRoot == nullptr) return chests;
  for (auto* chest : levelRoot->GetComponentsInChildren<Pebblecove::GameLogic::Chest>(true)) {
    // "opened" holds if either the chest itself or the static lookup by its object says so; the
    // lookup runs only when the chest says no.
    chests.push_back({{"path", chest->Object().Path()},
                      {"coin", chest->coin},
                      {"shown", chest->Object().ActiveInHierarchy()},
                      {"opened", chest->IsOpened() ||
                                     Pebblecove::GameLogic::Chest::WasOpened(chest->Object())}});
  }
  return chests;
}

// The guide arrow: whether it leads the first island's goals or guides freely, the goal it
// points at (by its index in the island's list, -1 off the list), whether it sits on that goal
// and whether it is seen; null where the arrow is not switched on (on a trip).
nlohmann::json ArrowState(pc::World& world) {
  using Pebblecove::GameLogic::Arrow;
  // Looks first under the player, at the child named ArrowParent, and then falls back on the
  // reference GameMgr keeps. Both ways end in the same null and visibility check.
  pc::SceneObject* player = world.FindWithTag("Player");
  pc::Transform* parent = player != nullptr ? player->GetTransform().Find("ArrowParent") : nullptr;
  Arrow* arrow = parent != nullptr ? parent->Object().GetComponent<Arrow>() : nullptr;
  if (arrow == nullptr) {
    // A parked arrow travels with its goal, away from the player.
    if (Mgr::GameMgr* game = Mgr::GameMgr::Instance(); game != nullptr && game->arrow) {
      arrow = dynamic_cast<Arrow*>(game->arrow.Get());
    }
  }
  if (arrow == nullptr || !arrow->Object().ActiveInHierarchy()) return nullptr;
  int index = -1;
  for (size_t i = 0; i < arrow->target.size(); ++i) {
    // The loop runs to the end, so if a goal is listed twice, say at 1 and 3, the later index 3 is
    // reported.
    if (arrow->target[i].Get() == arrow->CurrentGoal()) index = static_cast<int>(i);
  }
  pc::Transform* goal = arrow->CurrentGoal();
  return {{"guide", arrow->GuidesFreely() ? "free" : "goals"},
          {"goal", index},
          {"goalPath",
           goal != nullptr ? nlohmann::json(goal->Object().Path()) : nlohmann::json(nullptr)},
          {"parked", arrow->IsParked()},
          {"shown", arrow->ArrowsShown()},
          {"furthestRevealed", arrow->FurthestRevealed()}};
}

// Sets its own keys in the caller's state and leaves other keys there alone; a key of the same
// name is replaced.
void DumpGameState(pc::World& world, nlohmann::json& state) {
  nlohmann::json level = nlohmann::json::object();
  // Areas and chests are both read below this one root. Without a LevelsMgr it stays null: "index"
  // and "root" are then left out, while "areas" and "chests" are still written as empty arrays.
  pc::SceneObject* root = nullptr;
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) {
    level["index"] = levels->currentLevelIndex;
    root = levels->currentLevelGo.Get();
    level["root"] = root != nullptr ? nlohmann::json(root->Name()) : nlohmann::json(nullptr);
  }
  level["areas"] =
      AreaState(root, world.Content() != nullptr ? &world.Content()->Registry() : nullptr);
  level["chests"] = ChestState(root);
  state["level"] = level;
  state["arrow"] = ArrowState(world);
  state["player"] = PlayerState(world);
  state["statusPanel"] = PanelState();
  state["openPanels"] = OpenPanels();
}

// Designated initializers must follow the order in which GameHooks declares its members, so a new
// hook goes in at its declared place.
pc::GameHooks MakeGameHooks() {
  return {.registerComponents = RegisterGameComponents,
          .checkContent = Mgr::CheckGameContent,
          // The first frame shows one island, its character and the title over it: the other
          // islands, panels, props and clips are read and checked behind the title, long before
          // a boat sails or a panel opens (what the first frame takes of them it reads itself).
          .contentCheckedAfterFirstFrame = {"Levels/", "Prefabs/", "Clips/"},
          .install = InstallGame,
          .autoplay =
              [](pc::World& world, const pc::Options& options) {
                // The built-in player joins as one more input source. It presses buttons and keys
                // through input events and steers through the joystick, so it plays by the same
                // controls as a person.
                pc::InputState::Of(world).AddSource(
                    std::make_unique<AutoPlayer>(options.autoplayUpgrades, options.seed));
              },
          .dumpState = DumpGameState,
          .report = [](const std::filesystem::path& folder, std::string& error)
              -> std::unique_ptr<pc::RunRecorder> { return ReportRecorder::Open(folder, error); },
          .progress = ReportProgress,
          .liveCounts =
              [](pc::World&) {
                // The world goes unused because the dispatcher counts handlers for the whole
                // process; 42 of them read "handlers 42".
                return "handlers " + std::to_string(Msg::MsgDispatcher::TotalHandlerCount());
              },
          .shutdown = ShutdownGame,
          .invariants = Mgr::MakeGameInvariants,
          // The program sets its own (game/main.cpp); tests and benchmarks open plain windows.
          .windowIcon = {}};
}

}  // namespace Pebblecove
