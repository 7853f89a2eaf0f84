#include "engine/app/GameSession.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <variant>

#include "engine/app/Platform.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/app/WindowedRun.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/save/SaveStore.h"
#include "engine/tween/TweenSystem.h"

namespace pc {

std::unique_ptr<GameSession> GameSession::Create(const Options& options, const GameHooks& hooks,
                                                 std::string& error) {
  std::unique_ptr<GameSession> session(new GameSession());
  session->options_ = options;
  session->hooks_ = hooks;
  session->registry_ = std::make_unique<ComponentRegistry>();
  if (hooks.registerComponents) hooks.registerComponents(*session->registry_);
  session->content_ = std::make_unique<ContentLibrary>(options.contentDir, *session->registry_);
  // Broken content is refused before the save file is opened, so nothing can be lost to it.
  std::vector<std::string> problems = session->content_->ValidateAll();
  if (problems.empty() && session->content_->SceneCountInBuild() == 0) {
    problems.push_back(options.contentDir.string() + ": no scenes in this content folder");
  }
  if (problems.empty() && hooks.checkContent) problems = hooks.checkContent(*session->content_);
  if (!problems.empty()) {
    error = problems.front();
    if (problems.size() > 1) error += " (and " + std::to_string(problems.size() - 1) + " more)";
    return nullptr;
  }
  // The script is read before the save is opened, so a bad one touches nothing.
  std::unique_ptr<ScriptPlayer> script;
  if (!options.script.empty()) {
    script = ScriptPlayer::Load(options.script, error);
    if (!script) return nullptr;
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
  session->save_ = SaveStore::Open(options.saveDir, &error);
  if (!session->save_) return nullptr;
  session->save_->HoldWritesForCheckpoint();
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
  const bool menus = !options.headless && options.script.empty() && !options.autoplay;
  session->world_ = std::make_unique<World>(WorldSettings{.content = session->content_.get(),
                                                          .save = session->save_.get(),
                                                          .seed = options.seed,
                                                          .menus = menus,
                                                          .title = !options.skipTitle});
  if (hooks.install) hooks.install(*session->world_);
  if (options.autoplay) {
    if (hooks.autoplay) {
      hooks.autoplay(*session->world_, options);
    } else {
      Log::Warning("--autoplay: this build has no built-in player; nobody plays");
    }
  }
  if (script) InputState::Of(*session->world_).AddSource(std::move(script));
  return session;
}

GameSession::~GameSession() {
  if (recorder_) recorder_->Close();
  if (world_) world_->Teardown();
  world_.reset();
  if (saveLog_) SettleLoggedCommit(/*wait=*/true);
  // What the last frames or the teardown wrote lands as it would have alone.
  if (save_ && save_->TakeHeldWrites()) save_->CommitBatch();
  if (hooks_.shutdown) hooks_.shutdown();
}

bool GameSession::Boot() { return world_->LoadSceneNow(0, true); }

void GameSession::Frame(float dt) {
  if (saveLog_) SettleLoggedCommit(/*wait=*/false);
  world_->Frame(dt);
  if (recorder_) recorder_->Sample(*world_);
  // Writes made during the frame (a purchase recorded at once, a trip's forgotten counts) are
  // held and land with the checkpoint they lead to, never alone.
  if (world_->TakeCheckpointRequest() || save_->HoldsWrites() ||
      world_->Time() - lastCheckpointAt_ >= kCheckpointEvery) {
    Checkpoint(/*inBackground=*/true);
  }
}

bool GameSession::Checkpoint(bool inBackground) {
  if (quitDone_ || !save_) return false;
  const auto start = std::chrono::steady_clock::now();
  lastCheckpointAt_ = world_->Time();
  if (!save_->TakeHeldWrites()) save_->BeginBatch();
  world_->RunCheckpointPass();
  const bool saved = CommitLogged(inBackground);
  ++checkpoints_;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  longestCheckpoint_ = std::max(longestCheckpoint_, took.count());
  return saved;
}

void GameSession::RunFor(double seconds, const std::function<bool()>& stop) {
  const double end = world_->Time() + seconds;
  // Half a frame of slack: the frame that reaches the end time is the last one.
  while (world_->Time() + options_.frameTime * 0.5 < end && !world_->QuitRequested()) {
    if (stop && stop()) break;
    Frame();
  }
}

bool GameSession::Quit() {
  if (quitDone_) return quitSaved_;
  quitDone_ = true;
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
    return true;
  }
  SettleLoggedCommit(/*wait=*/true);
  // Told before and after, so that a kill in between leaves either save as a whole one.
  WriteSaveLogLine("pending " + save_->Digest());
  if (inBackground) {
    save_->CommitBatchInBackground();
    loggedCommitRunning_ = true;
    return true;
  }
  const bool saved = save_->CommitBatch();
  SaveLanded();
  WriteSaveLogLine(saved ? "done" : "failed");
  return saved;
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

nlohmann::json GameSession::DumpState() {
  nlohmann::json state;
  state["time"] = world_->Time();
  state["frames"] = world_->FrameCount();
  nlohmann::json save = nlohmann::json::object();
  if (save_) {
    for (const SaveEntry& e : save_->Entries()) {
      nlohmann::json value;
      std::visit([&](const auto& v) { value = v; }, e.value);
      save[e.key] = {{"type", std::string(SaveTypeName(e.type))}, {"value", value}};
    }
  }
  state["save"] = save;
  if (hooks_.dumpState) hooks_.dumpState(*world_, state);
  return state;
}

}  // namespace pc
