#include "engine/app/GameSession.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <variant>

#include "engine/app/Platform.h"
#include "engine/app/Recording.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/app/WindowedRun.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTimes.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/save/SaveStore.h"
#include "engine/tween/TweenSystem.h"

namespace pc {

namespace {

// The first fault, and how many more there are.
std::string ProblemLine(const std::vector<std::string>& problems) {
  std::string line = problems.front();
  if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more)";
  return line;
}

}  // namespace

std::unique_ptr<GameSession> GameSession::Create(const Options& options, const GameHooks& hooks,
                                                 std::string& error) {
  std::unique_ptr<GameSession> session(new GameSession());
  session->options_ = options;
  session->hooks_ = hooks;
  session->registry_ = std::make_unique<ComponentRegistry>();
  if (hooks.registerComponents) hooks.registerComponents(*session->registry_);
  session->content_ = std::make_unique<ContentLibrary>(options.contentDir, *session->registry_);
  // Broken content is refused before the save file is opened, so nothing can be lost to it. A
  // window shows its first frame sooner: what that frame can do without is checked after it,
  // and until it has been, nothing the game writes lands in the save (Frame, Checkpoint, Quit).
  const bool later = !options.headless && !hooks.contentCheckedAfterFirstFrame.empty();
  std::vector<std::string> problems =
      later ? session->content_->ValidateAllBut(hooks.contentCheckedAfterFirstFrame)
            : session->content_->ValidateAll();
  StartupTimes::Step("content read and checked");
  if (problems.empty() && session->content_->SceneCountInBuild() == 0) {
    problems.push_back(options.contentDir.string() + ": no scenes in this content folder");
  }
  if (later) {
    session->contentCheckPending_ = true;
  } else if (problems.empty() && hooks.checkContent) {
    problems = hooks.checkContent(*session->content_);
    StartupTimes::Step("game's content checks");
  }
  if (!problems.empty()) {
    error = ProblemLine(problems);
    return nullptr;
  }
  // The script is read before the save is opened, so a bad one touches nothing.
  std::unique_ptr<ScriptPlayer> script;
  if (!options.script.empty()) {
    script = ScriptPlayer::Load(options.script, error);
    if (!script) return nullptr;
  }
  // A recording replays the game it was made of: its seed (unless --seed says otherwise), its
  // menus and its title; other content is told once, and the checks find where it parts.
  const RecordingHeader* header = script && script->Header() ? &*script->Header() : nullptr;
  std::string contentVersion;
  if (header != nullptr || !options.record.empty()) {
    contentVersion = ContentFingerprint(options.contentDir);
  }
  if (header != nullptr && !header->content.empty() && header->content != contentVersion) {
    Log::Warning(options.script.string() + ":1: recorded with content " + header->content +
                 ", this content is " + contentVersion +
                 "; replaying as far as the game follows the recording");
  }
  if (!options.record.empty()) {
    std::error_code same;
    if (!options.script.empty() && std::filesystem::equivalent(options.record, options.script, same)) {
      error = "--record " + options.record.string() + " would overwrite the script it plays";
      return nullptr;
    }
    session->inputRecorder_ = InputRecorder::Open(options.record, error);
    if (!session->inputRecorder_) return nullptr;
  }
  // The report's files are opened before the save, so a folder that refuses them touches nothing.
  if (!options.report.empty()) {
    if (hooks.report) {
      session->recorder_ = hooks.report(options.report, error);
      if (!session->recorder_) return nullptr;
    } else {
      Log::Warning("--report: this build records no report; nothing is written");
    }
  }
  // A quit signal while the content was read: the run ends before the save is touched.
  if (QuitSignalled()) {
    error.clear();
    return nullptr;
  }
  if (options.claimSaveFolder && !ClaimSaveFolder(options.saveDir, error)) return nullptr;
  session->save_ = SaveStore::Open(options.saveDir, &error);
  if (!session->save_) return nullptr;
  if (header != nullptr && header->save) session->UseRecordedSave(*header->save);
  session->save_->HoldWritesForCheckpoint();
  StartupTimes::Step("save opened");
  if (!options.saveLog.empty()) {
    bool endsUnfinished = false;
    if (std::ifstream before(options.saveLog, std::ios::binary | std::ios::ate);
        before && before.tellg() > 0) {
      before.seekg(-1, std::ios::end);
      endsUnfinished = before.get() != '\n';
    }
    session->saveLog_ = std::make_unique<std::ofstream>(options.saveLog, std::ios::app);
    if (!*session->saveLog_) {
      error = "cannot write the save log " + options.saveLog.string();
      return nullptr;
    }
    // A run killed while writing a line left it unfinished: this run's lines start on their own.
    if (endsUnfinished) *session->saveLog_ << '\n' << std::flush;
  }
  // Only a person at a window meets the menus: a script or the built-in player must never be
  // stopped by one.
  bool menus = !options.headless && options.script.empty() && !options.autoplay;
  bool title = !options.skipTitle;
  uint32_t seed = options.seed;
  if (header != nullptr) {
    menus = header->menus.value_or(menus);
    title = header->title.value_or(title);
    if (!options.seedGiven) seed = header->seed.value_or(seed);
    if (header->frameTime) session->options_.frameTime = *header->frameTime;
  }
  session->world_ = std::make_unique<World>(WorldSettings{.content = session->content_.get(),
                                                          .save = session->save_.get(),
                                                          .seed = seed,
                                                          .menus = menus,
                                                          .title = title});
  if (header != nullptr && header->screen) Screen::Of(*session->world_).SetSize(*header->screen);
  if (session->inputRecorder_) {
    session->pendingHeader_ = std::make_unique<RecordingHeader>();
    RecordingHeader& made = *session->pendingHeader_;
    made.content = contentVersion;
    made.seed = seed;
    made.frameTime = session->options_.frameTime;
    made.menus = menus;
    made.title = title;
    made.save = session->SaveJson();
  }
  if (hooks.install) hooks.install(*session->world_);
  StartupTimes::Step("world and the game's systems");
  if (options.autoplay) {
    if (hooks.autoplay) {
      hooks.autoplay(*session->world_, options);
    } else {
      Log::Warning("--autoplay: this build has no built-in player; nobody plays");
    }
  }
  if (script) {
    session->script_ = script.get();
    if (InputRecorder* recorder = session->inputRecorder_.get()) {
      script->OnTeleport([recorder](int64_t frame, const std::string& path) {
        recorder->Teleport(frame, path);
      });
    }
    InputState::Of(*session->world_).AddSource(std::move(script));
  }
  // Last: it reads the joystick once every other source has set it.
  if (session->inputRecorder_) {
    InputState::Of(*session->world_).AddSource(session->inputRecorder_->MakeJoystickTap());
  }
  if (options.checkInvariants) {
    if (hooks.invariants) {
      session->invariants_ = hooks.invariants(*session->world_);
    } else {
      Log::Warning("--check-invariants: this build has no rules to check; nothing is checked");
    }
  }
  return session;
}

GameSession::~GameSession() {
  if (recorder_) recorder_->Close();
  if (inputRecorder_ && world_) inputRecorder_->Finish(*world_, [this] { return StateDigest(); });
  if (world_) world_->Teardown();
  world_.reset();
  if (saveLog_) SettleLoggedCommit(/*wait=*/true);
  // What the last frames or the teardown wrote lands as it would have alone, and so does a
  // checkpoint that found the file held by another program; after a broken rule nothing more
  // lands: the save stays as the last checkpoint left it.
  if (save_) save_->Flush();
  if (save_ && save_->HoldsWrites()) {
    if (broken_.empty() && contentProblem_.empty() && !contentCheckPending_) {
      if (!save_->TakeHeldWrites()) save_->BeginBatch();
      save_->CommitBatch();
    } else if (save_->TakeHeldWrites()) {
      save_->RollbackBatch();
    }
  }
  if (hooks_.shutdown) hooks_.shutdown();
}

bool GameSession::Boot() {
  if (inputRecorder_ && pendingHeader_) {
    pendingHeader_->screen = Screen::Of(*world_).Size();
    inputRecorder_->WriteHeader(*pendingHeader_);
    pendingHeader_.reset();
  }
  return world_->LoadSceneNow(0, true);
}

void GameSession::Frame() {
  Frame(script_ != nullptr ? script_->StepFor(world_->FrameCount() + 1, options_.frameTime)
                           : options_.frameTime);
}

void GameSession::Frame(float dt) {
  // A run whose rules broke stands still where they broke.
  if (!broken_.empty() || !contentProblem_.empty()) return;
  // The first frame is drawn before the content it can do without is checked; the frames after
  // it read one file each, so that none of them stands still for long behind the title.
  if (contentCheckPending_ && world_->FrameCount() >= 1 && !CheckContentLater(false)) return;
  if (saveLog_) SettleLoggedCommit(/*wait=*/false);
  if (commitInFlight_ && !save_->CommitRunning()) {
    commitInFlight_ = false;
    if (save_->Flush()) {
      retryEvery_ = 0;
    } else if (save_->HoldsWrites()) {
      // It found the file held by another program: its batch stays open and held, and is
      // tried again as a put-off checkpoint is.
      PutOff();
    }
  }
  const auto digest = [this] { return StateDigest(); };
  if (script_ != nullptr) {
    script_->BeforeFrame(*world_, world_->FrameCount() + 1,
                         [this](const std::string& app) { TellApp(app); });
  }
  if (inputRecorder_) inputRecorder_->BeforeFrame(*world_, world_->FrameCount() + 1, dt);
  world_->Frame(dt);
  if (inputRecorder_) inputRecorder_->AfterFrame(*world_, digest);
  if (script_ != nullptr) script_->AfterFrame(*world_, digest);
  if (recorder_) recorder_->Sample(*world_);
  // Checked before the checkpoint: a state that breaks a rule is never saved.
  if (invariants_ && NoteBroken(invariants_->AfterFrame(*world_))) return;
  checkpointOwed_ = world_->TakeCheckpointRequest() || checkpointOwed_;
  // Nothing lands before all the content is known to be sound: the checkpoint waits.
  if (contentCheckPending_) return;
  if (retryIn_ > 0 && --retryIn_ > 0) return;
  // Writes made during the frame (a purchase recorded at once, a trip's forgotten counts) are
  // held and land with the checkpoint they lead to, never alone.
  if (checkpointOwed_ || save_->HoldsWrites() ||
      world_->Time() - lastCheckpointAt_ >= kCheckpointEvery) {
    Checkpoint(/*inBackground=*/true);
    // Read back once it has landed (a checking run waits for the disk here); a save that
    // could not land has nothing new to compare.
    if (invariants_ && !save_->ReadOnly() && save_->Flush()) {
      NoteBroken(invariants_->AfterCheckpoint(*world_, *save_));
    }
  }
}

bool GameSession::NoteBroken(const std::string& line) {
  if (line.empty()) return false;
  char at[96];
  std::snprintf(at, sizeof at, "invariant broken at frame %lld (%.2f s): ",
                static_cast<long long>(world_->FrameCount()), world_->Time());
  broken_ = at + line;
  return true;
}

bool GameSession::CheckContentLater(bool all) {
  if (!contentCheckPending_) return contentProblem_.empty();
  bool done = false;
  std::vector<std::string> problems =
      content_->ValidateLater(all ? std::numeric_limits<size_t>::max() : 1, &done);
  if (problems.empty() && done && hooks_.checkContent) problems = hooks_.checkContent(*content_);
  if (problems.empty()) {
    contentCheckPending_ = !done;
    return true;
  }
  // As a start refused for it: whatever the start and the frames so far wrote is dropped.
  contentCheckPending_ = false;
  contentProblem_ = ProblemLine(problems);
  if (save_ && save_->TakeHeldWrites()) save_->RollbackBatch();
  return false;
}

bool GameSession::Checkpoint(bool inBackground) {
  // Asked for before the content is all checked (the window lost its focus): checked now.
  if (!CheckContentLater(true)) return false;
  if (quitDone_ || !save_ || !broken_.empty()) return false;
  const auto start = std::chrono::steady_clock::now();
  if (!save_->StartHeldBatch(/*mayWait=*/!inBackground)) {
    PutOff();
    return false;
  }
  checkpointOwed_ = false;
  retryIn_ = 0;
  lastCheckpointAt_ = world_->Time();
  save_->TakeHeldWrites();
  world_->RunCheckpointPass();
  const bool saved = CommitLogged(inBackground);
  if (saved && !commitInFlight_) retryEvery_ = 0;
  ++checkpoints_;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  longestCheckpoint_ = std::max(longestCheckpoint_, took.count());
  return saved;
}

void GameSession::RunFor(double seconds, const std::function<bool()>& stop) {
  const double end = world_->Time() + seconds;
  // Half a frame of slack: the frame that reaches the end time is the last one.
  while (world_->Time() + options_.frameTime * 0.5 < end && !world_->QuitRequested() &&
         broken_.empty()) {
    if (stop && stop()) break;
    Frame();
  }
}

bool GameSession::Quit() {
  if (quitDone_) return quitSaved_;
  quitDone_ = true;
  // The recording ends with the last frame played, before the quit pass changes anything.
  if (inputRecorder_) inputRecorder_->Finish(*world_, [this] { return StateDigest(); });
  // The state that broke a rule is not written over the last checkpoint, nor one made of
  // content that turns out broken.
  if (!broken_.empty() || !CheckContentLater(true)) return quitSaved_ = false;
  // All keys of the quit pass land together or not at all, with whatever is held.
  if (save_ && !save_->TakeHeldWrites()) save_->BeginBatch();
  world_->RunQuitPass();
  quitSaved_ = save_ == nullptr || CommitLogged(false);
  if (recorder_) {
    recorder_->Sample(*world_);
    recorder_->Close();
  }
  return quitSaved_;
}

namespace {

int CountObjects(const SceneObject& object) {
  int count = 1;
  const Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) count += CountObjects(t.GetChild(i)->Object());
  return count;
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  if (!(statm >> pages >> resident)) return 0.0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

}  // namespace

std::string GameSession::LiveCounts() {
  int objects = 0;
  for (const auto& root : world_->Roots()) objects += CountObjects(*root);
  TweenSystem& tweens = TweenSystem::Of(*world_);
  char line[256];
  std::snprintf(line, sizeof line,
                "stats: time %.0f s, memory %.1f MB, objects %d, tweens %d, sequences %d, "
                "routines %d",
                world_->Time(), ResidentMegabytes(), objects, tweens.ActiveTweenCount(),
                tweens.ActiveSequenceCount(), world_->PendingRoutineCount());
  std::string text = line;
  if (hooks_.liveCounts) text += ", " + hooks_.liveCounts(*world_);
  return text;
}

bool GameSession::CommitLogged(bool inBackground) {
  // Without threads the commit lands on the frame, and the platform keeps it at once.
  inBackground = inBackground && kBackgroundCommits;
  if (!saveLog_) {
    if (!inBackground) {
      const bool saved = save_->CommitBatch();
      SaveLanded();
      return saved;
    }
    save_->CommitBatchInBackground();
    commitInFlight_ = true;
    return true;
  }
  SettleLoggedCommit(/*wait=*/true);
  // The quit's batch put off by another program's hold waits for the file (bounded) before it
  // is told, so that the line holds what the commit lands.
  if (!inBackground) save_->StartHeldBatch(/*mayWait=*/true);
  // Told before and after, so that a kill in between leaves either save as a whole one.
  WriteSaveLogLine("pending " + save_->Digest());
  if (inBackground) {
    save_->CommitBatchInBackground();
    loggedCommitRunning_ = true;
    commitInFlight_ = true;
    return true;
  }
  const bool saved = save_->CommitBatch();
  SaveLanded();
  WriteSaveLogLine(saved ? "done" : "failed");
  return saved;
}

void GameSession::PutOff() {
  checkpointOwed_ = true;
  ++putOff_;
  retryEvery_ = std::clamp(retryEvery_ * 2, 1, kLongestCheckpointRetryFrames);
  retryIn_ = retryEvery_;
}

void GameSession::SettleLoggedCommit(bool wait) {
  if (!loggedCommitRunning_ || (!wait && save_->CommitRunning())) return;
  loggedCommitRunning_ = false;
  WriteSaveLogLine(save_->Flush() ? "done" : "failed");
}

void GameSession::WriteSaveLogLine(std::string line) {
  // One write per line with its end, so that a kill leaves at most one unfinished last line.
  line += '\n';
  saveLog_->write(line.data(), static_cast<std::streamsize>(line.size()));
  saveLog_->flush();
}

std::string GameSession::ProgressText() {
  return hooks_.progress ? hooks_.progress(*world_) : std::string();
}

bool GameSession::WriteDump(const std::filesystem::path& file) {
  std::ofstream out(file);
  if (!out) return false;
  // A save edited by hand may hold text that is not UTF-8: it is shown with replacement
  // characters rather than stopping the dump.
  out << DumpState().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return static_cast<bool>(out);
}

nlohmann::json GameSession::SaveJson() {
  nlohmann::json save = nlohmann::json::object();
  if (save_) {
    for (const SaveEntry& e : save_->Entries()) {
      nlohmann::json value;
      std::visit([&](const auto& v) { value = v; }, e.value);
      save[e.key] = {{"type", std::string(SaveTypeName(e.type))}, {"value", value}};
    }
  }
  return save;
}

nlohmann::json GameSession::DumpState() {
  nlohmann::json state;
  state["time"] = world_->Time();
  state["frames"] = world_->FrameCount();
  state["save"] = SaveJson();
  if (hooks_.dumpState) hooks_.dumpState(*world_, state);
  return state;
}

std::string GameSession::StateDigest() {
  nlohmann::json state = DumpState();
  state.erase("save");
  return TextFingerprint(state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void GameSession::RecordApp(std::string_view name) {
  if (inputRecorder_) inputRecorder_->App(world_->FrameCount() + 1, name);
}

void GameSession::TellApp(const std::string& name) {
  RecordApp(name);
  // As the window acts on each (WindowedRun::HandleEvent, Step, EnterBackground).
  if (name == "focus-lost") {
    world_->AskPause(PauseAsk::FocusLost);
    Checkpoint(/*inBackground=*/true);
  } else if (name == "will-enter-background" || name == "terminating") {
    Checkpoint();
  } else if (name == "pause") {
    world_->AskPause(PauseAsk::Key);
  } else if (name == "background") {
    world_->AskPause(PauseAsk::Background);
    Checkpoint();
  }
  // "focus-gained" and "foreground" only start the window's clock again.
}

bool GameSession::FlushRecording() {
  if (!inputRecorder_) return false;
  inputRecorder_->Flush();
  return true;
}

std::string GameSession::ReplayStoppedAt() const {
  return script_ != nullptr ? script_->StoppedAt() : std::string();
}

void GameSession::UseRecordedSave(const nlohmann::json& save) {
  const std::string source = options_.script.string();
  if (SaveJson() == save) return;
  if (!save_->Entries().empty()) {
    Log::Warning(source + ":1: the save in " + options_.saveDir.string() +
                 " is not the one the recording started from; the replay starts from it as it "
                 "is (replay into an empty --save-dir to start from the recording's)");
    return;
  }
  save_->BeginBatch();
  for (const auto& [key, entry] : save.items()) {
    const nlohmann::json type = entry.is_object() ? entry.value("type", nlohmann::json()) : nullptr;
    const nlohmann::json value = entry.is_object() ? entry.value("value", nlohmann::json()) : nullptr;
    if (type == "int" && value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
        value.get<int64_t>() <= INT32_MAX) {
      save_->SetInt(key, static_cast<int32_t>(value.get<int64_t>()));
    } else if (type == "bool" && value.is_boolean()) {
      save_->SetBool(key, value.get<bool>());
    } else if (type == "float" && value.is_number()) {
      save_->SetFloat(key, static_cast<float>(value.get<double>()));
    } else if (type == "string" && value.is_string()) {
      save_->SetString(key, value.get<std::string>());
    } else {
      Log::Warning(source + ":1: the recorded save's key \"" + key +
                   "\" holds no int, bool, float or string; left out");
    }
  }
  if (!save_->CommitBatch()) {
    Log::Warning(source + ":1: the recording's start save could not be written; the replay "
                 "starts from an empty one");
  }
}

}  // namespace pc
