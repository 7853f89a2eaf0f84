#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/app/InvariantCheck.h"
#include "engine/app/Options.h"

namespace pc {

class ComponentRegistry;
class ContentLibrary;
class InputRecorder;
class ScriptPlayer;
struct RecordingHeader;
class SaveStore;
class World;

// Records one run for the designer's balance report (--report DIR).
class RunRecorder {
 public:
  virtual ~RunRecorder() = default;
  // After every frame, and once more after the quit pass.
  virtual void Sample(World& world) = 0;
  // Writes out what is left and closes the files. Idempotent.
  virtual void Close() = 0;
};

// What the game adds to the engine's run.
struct GameHooks {
  std::function<void(ComponentRegistry&)> registerComponents;
  // The game's own checks of content that reads well as files: one line per fault, naming the
  // file and the object. Runs once every file has been read without error, before the save is
  // opened; any fault refuses the run as a broken file does.
  std::function<std::vector<std::string>(ContentLibrary&)> checkContent;
  // Resource folders ("Levels/") whose templates a window's first frame can do without. In a
  // window they, and then checkContent, are read over the frames after the first, one file a
  // frame; until all are read and sound nothing of the save lands (no checkpoint, no quit
  // pass), and a fault found there ends the run as a broken file does before the start, with
  // whatever the start wrote rolled back.
  std::vector<std::string> contentCheckedAfterFirstFrame;
  // After the world exists, before the boot scene loads: systems, singletons.
  std::function<void(World&)> install;
  // Installs the game's built-in player (--autoplay), playing as the options say
  // (--autoplay-upgrades).
  std::function<void(World&, const Options&)> autoplay;
  // Adds the game's part of the state dump.
  std::function<void(World&, nlohmann::json&)> dumpState;
  // Opens the report files in the folder (before the save is opened); on failure returns
  // nullptr and a one-line error.
  std::function<std::unique_ptr<RunRecorder>(const std::filesystem::path&, std::string&)> report;
  // The game's part of a progress line of a long run: island, purse, goals.
  std::function<std::string(World&)> progress;
  // The game's own live counts for the soak's lines ("handlers 40").
  std::function<std::string(World&)> liveCounts;
  // After teardown: forget process-wide game state.
  std::function<void()> shutdown;
  // The game's rules, checked after every frame with --check-invariants.
  std::function<std::unique_ptr<InvariantCheck>(World&)> invariants;
  // The window's icon, a PNG file's bytes (the game program's own art); empty for none.
  std::span<const unsigned char> windowIcon;
};

// One run of the game, shared by the runners, the tests and the benchmarks: content, save
// file, world, boot, frames and the orderly quit.
class GameSession {
 public:
  // Checks the content and opens the save file; on failure returns nullptr and a one-line
  // error, having touched no save. Null with an empty error: a quit signal came first.
  static std::unique_ptr<GameSession> Create(const Options& options, const GameHooks& hooks,
                                             std::string& error);
  ~GameSession();

  World& GetWorld() { return *world_; }
  SaveStore* Save() { return save_.get(); }
  ContentLibrary& Content() { return *content_; }
  const Options& GetOptions() const { return options_; }

  // Loads the boot scene (build index 0).
  bool Boot();
  // One frame of the options' frame time, or of the step a replayed recording gives it.
  void Frame();
  void Frame(float dt);
  // Runs until `seconds` of game time have passed, a quit was requested, or `stop` says so.
  void RunFor(double seconds, const std::function<bool()>& stop = {});
  // Game time between two checkpoints when nothing asks for one sooner.
  static constexpr double kCheckpointEvery = 30.0;
  // Writes what a quit would write at this moment, in one transaction, and the game runs on
  // unchanged. Taken after a frame that asked for one (an unlock, a purchase, a chest, a trip),
  // every kCheckpointEvery seconds, and by the window when the game goes to the background or
  // loses focus. False when it could not be saved (the previous save is kept). In the
  // background, the commit waits for the disk on a thread of its own and the answer is
  // whether the checkpoint before it landed.
  // Another program holding the save file puts a checkpoint off: nothing on the game's thread
  // waits for it (one taken in the foreground waits, bounded, as the quit does); what is held
  // stays held, and the frames try again, less often the longer the hold lasts. False then.
  bool Checkpoint(bool inBackground = false);
  // Frames between tries of a put-off checkpoint double up to this.
  static constexpr int kLongestCheckpointRetryFrames = 32;
  int CheckpointCount() const { return checkpoints_; }
  // Checkpoints put off because another program held the save file.
  int PutOffCount() const { return putOff_; }
  // Wall time the slowest checkpoint so far held the frame, in seconds.
  double LongestCheckpointSeconds() const { return longestCheckpoint_; }
  // The orderly quit: every component writes its keys in one batch. False when they could not
  // be saved (the previous save is kept); the save store says why.
  bool Quit();
  nlohmann::json DumpState();
  // Writes DumpState() to `file`; false when it cannot be written.
  bool WriteDump(const std::filesystem::path& file);
  // The line of the first rule that broke (--check-invariants), or empty. Once one has, no
  // frame runs, no checkpoint is taken and the quit pass writes nothing.
  const std::string& BrokenInvariant() const { return broken_; }
  // The fault the content's check found after the first frame (GameHooks::
  // contentCheckedAfterFirstFrame), one line as a start refused for it says; empty while there
  // is none. Once there is one, no frame runs and nothing of the save lands.
  const std::string& ContentProblem() const { return contentProblem_; }
  // True until every file left for after the first frame is read and checked.
  bool ContentCheckPending() const { return contentCheckPending_; }
  // The game's part of a progress line; empty when the game gives none.
  std::string ProgressText();
  // One line of what the run holds: resident memory, scene objects, running tweens and
  // sequences, timed routines, and the game's own counts.
  std::string LiveCounts();

  // --- recording (--record) and replaying a recording (--script)
  // A fingerprint of the state dump without the save (whose keys land only with checkpoints):
  // a recording's checks.
  std::string StateDigest();
  // The window tells the recording what the system told the game before the next frame
  // ("focus-lost", "pause"...); the window itself acts on it. Nothing without --record.
  void RecordApp(std::string_view name);
  // What a replayed recording says the system told the game: the game gets it as it got it
  // from the window (a pause asked for, a checkpoint), and a recording keeps it again.
  void TellApp(const std::string& name);
  bool Recording() const { return inputRecorder_ != nullptr; }
  // Writes out what the recording holds so far; false without --record.
  bool FlushRecording();
  // Where the replay stopped short of its recording (one line), or empty.
  std::string ReplayStoppedAt() const;

 private:
  GameSession() = default;
  // Puts a recording's start save into a fresh save; a save that holds something is left as it
  // is, with a warning when it is not the recording's.
  void UseRecordedSave(const nlohmann::json& save);
  nlohmann::json SaveJson();

  Options options_;
  GameHooks hooks_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::unique_ptr<ContentLibrary> content_;
  std::unique_ptr<SaveStore> save_;
  // Declared before the world, which owns the joystick tap that writes into it.
  std::unique_ptr<InputRecorder> inputRecorder_;
  std::unique_ptr<RecordingHeader> pendingHeader_;  // written at boot, once the screen is known
  std::unique_ptr<World> world_;
  // The replayed script, owned by the world's input state; null without --script.
  ScriptPlayer* script_ = nullptr;
  std::unique_ptr<RunRecorder> recorder_;
  std::unique_ptr<InvariantCheck> invariants_;
  std::string broken_;
  bool contentCheckPending_ = false;
  std::string contentProblem_;
  // Reads the next of the files left for after the first frame (all of them when `all`), then
  // the game's checks once none is left. False once a fault has been found.
  bool CheckContentLater(bool all);
  // Keeps the first broken rule's line, naming the frame; true when `line` says one broke.
  bool NoteBroken(const std::string& line);
  bool quitDone_ = false;
  bool quitSaved_ = false;
  double lastCheckpointAt_ = 0.0;  // game time
  int checkpoints_ = 0;
  double longestCheckpoint_ = 0.0;
  // A checkpoint was asked for or put off and has not landed in the file's hands since.
  bool checkpointOwed_ = false;
  int putOff_ = 0;
  int retryEvery_ = 0;  // frames, doubling while the hold lasts
  int retryIn_ = 0;
  // A checkpoint's commit runs on its own thread, not yet settled by a frame.
  bool commitInFlight_ = false;
  // Counts a put-off checkpoint and sets when the frames try again.
  void PutOff();
  std::unique_ptr<std::ofstream> saveLog_;
  bool loggedCommitRunning_ = false;
  // Commits the open batch, telling the save log what it holds; in the background when asked
  // and no log is kept.
  bool CommitLogged(bool inBackground);
  // Tells the save log how a commit in the background ended, once it has (or now, waiting).
  void SettleLoggedCommit(bool wait);
  void WriteSaveLogLine(std::string line);
};

}  // namespace pc
