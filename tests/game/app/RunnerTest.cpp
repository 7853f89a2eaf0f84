#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/save/SaveFolderLock.h"
#include "engine/save/SaveStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

using pctest::ReadJson;
using pctest::RunGame;
using pctest::RunResult;

class RunnerTest : public testing::Test {
 protected:
  // The extra flags come last, so a case such as "--seconds -3" follows the "--seconds 2" already
  // there. The paths go in without quotes, so they must hold no spaces.
  std::string Flags(const std::string& extra = "") const {
    return "--headless --seconds 2 --save-dir " + SaveDir().string() + " --dump-state " +
           Dump().string() + " " + extra;
  }
  // Only names the folder and does not create it; the refusal tests count on its absence to show
  // that the game made no save.
  fs::path SaveDir() const { return dir_.Path() / "save"; }
  // Lies beside the save folder, not in it, so writing a dump does not change what
  // FolderBytes(SaveDir()) sees.
  fs::path Dump() const { return dir_.Path() / "state.json"; }

  pctest::TempDir dir_;
};

TEST_F(RunnerTest, HeadlessRunWritesTheQuitKeysAndTheDump) {
  const RunResult r = RunGame(Flags());
  ASSERT_EQ(r.status, 0) << r.output;
  std::string error;
  auto save = pc::SaveStore::Open(SaveDir(), &error);
  ASSERT_TRUE(save) << error;
  EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 0);
  EXPECT_EQ(save->GetBool("IsFirstEnterGame"), true);
  const nlohmann::json dump = ReadJson(Dump());
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_NEAR(dump["time"].get<double>(), 2.0, 1e-3);
  EXPECT_EQ(dump["level"]["index"], 0);
  EXPECT_EQ(dump["level"]["root"], "Level0");
  EXPECT_EQ(dump["save"]["CurrentLevelIndex"]["type"], "int");
  EXPECT_EQ(dump["save"]["IsFirstEnterGame"]["value"], true);
  // What the first island holds at its start: the guide on goal 0, both chests hidden and
  // shut, the coin prices still to pay, only the status panel on screen.
  EXPECT_EQ(dump["arrow"]["guide"], "goals");
  EXPECT_EQ(dump["arrow"]["goal"], 0);
  EXPECT_EQ(dump["arrow"]["goalPath"], "Levels/Level0/Areas/FishPond1");
  ASSERT_EQ(dump["level"]["chests"].size(), 2u);
  for (const auto& chest : dump["level"]["chests"]) {
    EXPECT_EQ(chest["shown"], false) << chest["path"];
    EXPECT_EQ(chest["opened"], false) << chest["path"];
  }
  std::map<std::string, int> remaining;
  for (const auto& area : dump["level"]["areas"]) {
    if (area.contains("remaining")) remaining[area["path"]] = area["remaining"];
  }
  EXPECT_EQ(remaining["Levels/Level0/Areas/InsectNet1/InsectNetCollider"], 30);
  EXPECT_EQ(remaining["Levels/Level0/Areas/Ladder1"], 60);
  EXPECT_EQ(remaining["Levels/Level0/Areas/Boat1/BoatCollider"], 200);
  EXPECT_EQ(dump["openPanels"], nlohmann::json::array({"CharacterDataPanel"}));
}

TEST_F(RunnerTest, SavedIndexOneBuildsLevelOne) {
  {
    std::string error;
    auto save = pc::SaveStore::Open(SaveDir(), &error);
    ASSERT_TRUE(save) << error;
    save->SetInt("CurrentLevelIndex", 1);
  }
  const RunResult r = RunGame(Flags());
  ASSERT_EQ(r.status, 0) << r.output;
  const nlohmann::json dump = ReadJson(Dump());
  EXPECT_EQ(dump["level"]["root"], "Level1");
  // The guide leads freely there: to the pond nearest the start, ten units off.
  EXPECT_EQ(dump["arrow"]["guide"], "free");
  EXPECT_EQ(dump["arrow"]["goal"], -1);
  EXPECT_EQ(dump["arrow"]["goalPath"], "Levels/Level1/Areas/FishPond3");
  EXPECT_EQ(dump["arrow"]["parked"], false);
  EXPECT_EQ(dump["arrow"]["shown"], true);
}

TEST_F(RunnerTest, BadFlagsFailWithOneLineAndTouchNoSave) {
  struct Bad {
    std::string flags;
    std::string says;  // what the line must tell (empty: the parser's own words)
  };
  const std::string window = "--window takes WIDTHxHEIGHT in screen points, each from 1 to ";
  const std::string scale = "--render-scale takes a number from 0.5 to 1, not ";
  const std::string rate = "--frame-rate takes a whole number of frames per second from 24 to ";
  const Bad bads[] = {
      {"--no-such-flag", ""},
      {"--seconds -3", ""},
      {"--seconds abc", ""},
      {"--seed x", ""},
      {"--stats-every nan", "--stats-every takes a finite number of seconds more than 0"},
      {"--stats-every 0", "--stats-every takes a number of seconds more than 0, not \"0\""},
      {"--seed -1", "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
      {"--seed 4294967296", "--seed takes a whole number from 0 to 4294967295"},
      {"--script \"\"", "--script takes a path, not an empty one"},
      {"--content \"\"", "--content takes a path, not an empty one"},
      {"--report \"\"", "--report takes a path, not an empty one"},
      {"-- extra", ""},
      {"--window 540", window},
      {"--window 540x", window},
      {"--window x960", window},
      {"--window abcxdef", window},
      {"--window 0x960", window},
      {"--window 540x0", window},
      {"--window=-540x960", window},
      {"--window=540x-960", window},
      {"--window 540.5x960", window},
      {"--window \" 540x960\"", window},
      {"--window 540x960x2", window},
      {"--window 99999x960", window},
      {"--render-scale 0.4", scale + "\"0.4\""},
      {"--render-scale 1.01", scale + "\"1.01\""},
      {"--render-scale 0", scale},
      {"--render-scale=-1", scale},
      {"--render-scale abc", scale + "\"abc\""},
      {"--render-scale nan", scale},
      {"--render-scale 0.75x", scale},
      {"--frame-rate 23", rate + "480, not \"23\""},
      {"--frame-rate 481", rate},
      {"--frame-rate 59.9", rate},
      {"--frame-rate=-60", rate},
      {"--frame-rate 60hz", rate},
      {"--frame-rate \"\"", rate},
      {"--autoplay --autoplay-upgrades bogus",
       "--autoplay-upgrades takes never or when-it-pays, not \"bogus\""},
      {"--autoplay-upgrades Never", "--autoplay-upgrades takes never or when-it-pays"},
      {"--autoplay-upgrades \"\"", "--autoplay-upgrades takes never or when-it-pays"},
      {"--autoplay-upgrades", ""},
      {"--log-level verbose", "--log-level takes debug, info, warning or error, not \"verbose\""},
      {"--log-level Info", "--log-level takes debug, info, warning or error, not \"Info\""},
      {"--log-level \"\"", "--log-level takes debug, info, warning or error"},
      {"--log-level", ""},
  };
  for (const Bad& bad : bads) {
    const RunResult r = RunGame(Flags(bad.flags));
    EXPECT_EQ(r.status, 2) << bad.flags;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1)
        << bad.flags << ": " << r.output;
    EXPECT_NE(r.output.find(bad.says), std::string::npos) << bad.flags << ": " << r.output;
    EXPECT_FALSE(fs::exists(SaveDir())) << bad.flags;
  }
}

// Sizes, scales and rates within what is taken: the headless game only checks them, and runs.
TEST_F(RunnerTest, GoodWindowAndRenderScaleFlagsAreTaken) {
  for (const std::string good :
       {"--window 540x960", "--window 1080x1920 --render-scale 0.5", "--render-scale 1",
        "--render-scale 0.75", "--window 1x1", "--frame-rate 24", "--frame-rate 120",
        "--frame-rate 480", "--autoplay --autoplay-upgrades never",
        "--autoplay --autoplay-upgrades when-it-pays"}) {
    const RunResult r = RunGame(Flags(good));
    EXPECT_EQ(r.status, 0) << good << ": " << r.output;
  }
}

// An open fish shop tells at each save that its key is there ("True"), a debug line; a
// purse below 0 in the save is mended with a warning. By default only the warning shows.
TEST_F(RunnerTest, LogLevelFlagSetsWhatTheGameWritesToStandardError) {
  struct Level {
    std::string flag;
    bool debugShown;
    bool warningShown;
  };
  const std::string warning = "[warning] Save key \"Coin\" holds -5";
  for (const Level& level :
       {Level{"", false, true}, Level{"--log-level debug", true, true},
        Level{"--log-level info", false, true}, Level{"--log-level warning", false, true},
        Level{"--log-level error", false, false}}) {
    fs::remove_all(SaveDir());
    {
      std::string error;
      auto save = pc::SaveStore::Open(SaveDir(), &error);
      ASSERT_TRUE(save) << error;
      save->SetBool("FishShop1", true);
      save->SetInt("Coin", -5);
    }
    const RunResult r = RunGame(Flags(level.flag));
    EXPECT_EQ(r.status, 0) << level.flag << ": " << r.output;
    EXPECT_EQ(r.output.find("[debug] True\n") != std::string::npos, level.debugShown)
        << level.flag << ": " << r.output;
    EXPECT_EQ(r.output.find(warning) != std::string::npos, level.warningShown)
        << level.flag << ": " << r.output;
    EXPECT_EQ(r.output.find("[info]"), std::string::npos) << level.flag << ": " << r.output;
  }
}

// The player's own save folder is never played on by mistake: an empty --save-dir is refused,
// and a relative XDG_DATA_HOME is ignored for ~/.local/share, wherever the game is started.
TEST_F(RunnerTest, EmptySaveDirOrRelativeDataHomeNeverPicksAnotherSave) {
  const fs::path home = dir_.Path() / "home";
  const fs::path data = dir_.Path() / "data";
  const fs::path started = dir_.Path() / "started-here";
  fs::create_directories(started);
  const std::string env = "cd " + started.string() + " && HOME=" + home.string() + " ";
  const std::string game = std::string(PEBBLECOVE_BINARY) + " --headless --seconds 0 ";

  RunResult r = pctest::RunShell(env + "XDG_DATA_HOME=" + data.string() + " " + game +
                                 "--save-dir \"\" 2>&1");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_EQ(r.output, "pebblecove: --save-dir takes a path, not an empty one\n");
  EXPECT_FALSE(fs::exists(data)) << "the default save folder was made";
  EXPECT_FALSE(fs::exists(home)) << "the default save folder was made";

  r = pctest::RunShell(env + "XDG_DATA_HOME=relative/share " + game + "2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(started / "relative")) << "the save followed the starting folder";
  EXPECT_TRUE(fs::is_regular_file(home / ".local/share/pebblecove/Pebblecove.db"));
}

TEST_F(RunnerTest, ZeroSecondsBootsAndQuitsAtOnce) {
  // Spelled out instead of using Flags(), which already asks for two seconds.
  const RunResult r = RunGame("--headless --seconds 0 --save-dir " + SaveDir().string() +
                              " --dump-state " + Dump().string());
  EXPECT_EQ(r.status, 0) << r.output;
  // The dump is written even though no frame was played.
  EXPECT_EQ(ReadJson(Dump())["frames"], 0);
}

// A closed terminal (SIGHUP) ends the game as a quit does: saved, exit status 0.
TEST_F(RunnerTest, HangupQuitsOrderlyAndSaves) {
  // The hang-up comes once the game plays (its first checkpoint is in the save log), however
  // long a loaded machine takes to start it.
  const std::string log = (dir_.Path() / "save.log").string();
  // The shell puts the game in the background and keeps its process id in $game. It polls up to
  // 600 times at 0.05 s, about 30 seconds, until the log is no longer empty (-s), then sends the
  // signal. The closing wait makes the game's exit status that of the whole command; without it
  // the status would be that of kill. The 100000 seconds keep the game from ending by itself
  // first.
  const RunResult r = RunGame("--headless --seconds 100000 --save-dir " + SaveDir().string() +
                              " --save-log " + log + " & game=$!; for i in $(seq 600); do [ -s " +
                              log + " ] && break; sleep 0.05; done; kill -HUP $game; wait $game");
  EXPECT_EQ(r.status, 0) << r.output;
  std::string error;
  auto save = pc::SaveStore::Open(SaveDir(), &error);
  ASSERT_TRUE(save) << error;
  EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 0) << "the quit pass ran";
}

// Starts the game with `args` and `extraEnv` added to the environment, its output into
// `output`; with `blockQuit`, SIGTERM is blocked in it from the start, as some launchers leave
// it. Returns the process id, or -1.
pid_t SpawnGame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                bool blockQuit, const fs::path& output) {
  std::vector<std::string> argStrings{PEBBLECOVE_BINARY};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = extraEnv;
  for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& var : envStrings) envp.push_back(var.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t mask;
  sigemptyset(&mask);
  if (blockQuit) sigaddset(&mask, SIGTERM);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// A SIGTERM that comes at once after the start, before the game has played a frame, ends it
// orderly: status 0, not killed by the signal, and nothing written, neither save nor dump.
TEST_F(RunnerTest, SigtermAtTheStartEndsTheGameOrderlyWithNothingWritten) {
  struct Start {
    std::string name;
    std::vector<std::string> env;
    bool blockQuit = false;
  };
  const Start starts[] = {
      // Raised while the libraries start, before main.
      {"while the libraries start",
       {"LD_PRELOAD=" PEBBLECOVE_SIGNAL_AT_START, "ASAN_OPTIONS=verify_asan_link_order=0"},
       false},
      // Sent the moment the process exists, held back by the launcher's mask until the game
      // takes it.
      {"sent at once, held by the launcher's mask", {}, true},
  };
  const fs::path output = dir_.Path() / "output.txt";
  for (const Start& start : starts) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      fs::remove_all(SaveDir());
      fs::remove(Dump());
      // Long enough that a signal left unseen shows as a run to its end, short enough to end.
      const pid_t game = SpawnGame({"--headless", "--seconds", "600", "--save-dir",
                                    SaveDir().string(), "--dump-state", Dump().string()},
                                   start.env, start.blockQuit, output);
      ASSERT_GT(game, 0) << start.name;
      if (start.blockQuit) {
        ASSERT_EQ(::kill(game, SIGTERM), 0);
      }
      int raw = 0;
      ASSERT_EQ(::waitpid(game, &raw, 0), game);
      std::ifstream in(output);
      const std::string said((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      ASSERT_TRUE(WIFEXITED(raw)) << start.name << ": killed by signal "
                                  << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0) << "; " << said;
      EXPECT_EQ(WEXITSTATUS(raw), 0) << start.name << ": " << said;
      EXPECT_FALSE(fs::exists(SaveDir())) << start.name << ": the save was touched";
      EXPECT_FALSE(fs::exists(Dump())) << start.name << ": a dump was written";
    }
  }
}

// A run killed while it wrote a save log line left that line unfinished; the next run's lines
// start on their own, each whole.
TEST_F(RunnerTest, SaveLogAfterAnUnfinishedLineStartsOnItsOwn) {
  const fs::path log = dir_.Path() / "save.log";
  // There is no newline at the end, which is what makes the line unfinished. The temporary stream
  // closes at the end of the statement, so the text is on the disk before the game starts.
  std::ofstream(log) << "done\npending Coin=int=1";
  const RunResult r = RunGame(Flags("--save-log " + log.string()));
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The two lines written above, and at least one pending line and its "done" from the run.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "pending Coin=int=1");
  for (size_t i = 2; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i] == "done" || lines[i].rfind("pending ", 0) == 0) << lines[i];
    // Searching from position 1 skips a line's own start and finds a second entry glued onto it.
    EXPECT_EQ(lines[i].find("pending ", 1), std::string::npos) << lines[i];
  }
  EXPECT_EQ(lines.back(), "done") << "the quit landed";
}

// Another program reading the save for as long as the game tries to quit: the quit waits,
// gives up, says so in one line and exits non-zero; the save keeps what it had.
TEST_F(RunnerTest, QuitThatCannotBeSavedSaysSoAndExitsNonZero) {
  // A first run makes the save that the failing quit must leave alone.
  ASSERT_EQ(RunGame(Flags()).status, 0);
  const fs::path file = SaveDir() / "Pebblecove.db";
  // Opens and reads the file anew on each call, so the same lambda serves for before and after.
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Read before the reader opens: closing any handle on the file drops this process's locks.
  const std::string before = bytes();
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
  // In SQLite a plain BEGIN takes no lock yet; the SELECT takes the read lock, and the open
  // transaction holds it until the COMMIT after the run.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM kv;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const RunResult r = RunGame(Flags());
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  // Status 1 tells a failed save from the 2 that refused flags give.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("the game could not be saved (database is locked)"), std::string::npos)
      << r.output;
  // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
  EXPECT_TRUE(bytes() == before) << "the save changed";
}

// Exactly one game plays on a save: a second start on the folder says so in one line and
// exits 2, having read, written and moved nothing of it, not even a file it would have moved
// aside as unreadable.
TEST_F(RunnerTest, ASecondGameOnTheSaveFolderIsRefusedAndTouchesNothing) {
  fs::create_directories(SaveDir());
  const fs::path file = SaveDir() / "Pebblecove.db";
  const std::string garbage(4096, 'x');
  std::ofstream(file, std::ios::binary) << garbage;
  std::unique_ptr<pc::SaveFolderLock> running;  // the claim of the game that plays on it
  std::string why;
  ASSERT_EQ(pc::SaveFolderLock::Acquire(SaveDir(), &running, &why),
            pc::SaveFolderLock::Outcome::Held)
      << why;
  const RunResult r = RunGame(Flags());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "pebblecove: the save in " + SaveDir().string() +
                          " is in use by another running game\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SaveDir())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Pebblecove.db", pc::SaveFolderLock::kFileName}));
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
  EXPECT_FALSE(fs::exists(Dump()));
}

// The claim goes with its game however the game ends: beside a running game a second start is
// refused, and once the first is killed (kill -9, no quit) the next start plays and saves.
TEST_F(RunnerTest, TheSaveFolderIsFreeAgainOnceItsGameIsKilled) {
  pctest::RunningGame first("--headless --seconds 100000 --stats-every 1 --save-dir " +
                            SaveDir().string());
  ASSERT_EQ(first.ReadLine().rfind("stats:", 0), 0u) << "the first game plays";
  const RunResult second = RunGame(Flags());
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.output.find("is in use by another running game"), std::string::npos)
      << second.output;
  const int ended = first.Kill(SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL);
  EXPECT_TRUE(fs::exists(SaveDir() / pc::SaveFolderLock::kFileName)) << "the file stays";

  const RunResult next = RunGame(Flags());
  EXPECT_EQ(next.status, 0) << next.output;
  std::string error;
  auto save = pc::SaveStore::Open(SaveDir(), &error);
  ASSERT_TRUE(save) << error;
  EXPECT_EQ(save->GetInt("CurrentLevelIndex"), 0) << "the next start's quit landed";
}

// A save folder the game may not make its journal in, while the save file in it is writable:
// no checkpoint and no quit is claimed saved, the save log says each one failed, the quit says
// why and exits 1, and the file keeps the save it had. Root makes journals anywhere, so the game
// runs as a user who cannot.
TEST_F(RunnerTest, ReadOnlySaveFolderFailsEverySaveAndTheQuitExitsOne) {
  ASSERT_EQ(RunGame(Flags()).status, 0);
  const fs::path file = SaveDir() / "Pebblecove.db";
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string before = bytes();
  // The log and the dump go to a folder of their own that the game may write.
  const fs::path out = dir_.Path() / "out";
  fs::create_directories(out);
  fs::permissions(out, fs::perms::all);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
  fs::permissions(SaveDir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
  const fs::path log = out / "save.log";
  // The game and its content are copied beside the log: the checkout may lie in a folder only
  // its owner may enter (a clone in a fresh temporary folder), which the other user cannot read.
  const fs::path game = out / "pebblecove";
  const fs::path content = out / "content";
  fs::copy_file(PEBBLECOVE_BINARY, game);
  fs::copy(PEBBLECOVE_CONTENT_DIR, content, fs::copy_options::recursive);
  const RunResult r = pctest::RunShell(pctest::UnprivilegedCommandPrefix() + game.string() +
                                       " --headless --seconds 2 --autoplay --content " +
                                       content.string() + " --save-dir " + SaveDir().string() +
                                       " --save-log " + log.string() + " 2>&1");
  fs::permissions(SaveDir(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Save batch not committed (attempt to write a readonly database)"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("the game could not be saved (attempt to write a readonly database)"),
            std::string::npos)
      << r.output;
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u) << "at least the quit, pending and then told";
  int failed = 0;
  for (const std::string& line : lines) {
    EXPECT_NE(line, "done");
    failed += line == "failed" ? 1 : 0;
  }
  EXPECT_EQ(lines.back(), "failed") << "the quit";
  EXPECT_EQ(failed * 2, static_cast<int>(lines.size())) << "each pending save failed";
  EXPECT_TRUE(bytes() == before) << "the save changed";
}

TEST_F(RunnerTest, UnreadableScriptOrContentFailsBeforeTheSave) {
  RunResult r = RunGame(Flags("--script " + (dir_.Path() / "missing.jsonl").string()));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("cannot read script"), std::string::npos) << r.output;
  r = RunGame(Flags("--content " + (dir_.Path() / "nowhere").string()));
  EXPECT_NE(r.status, 0);
  // Covers both runs above, as neither may have made the folder.
  EXPECT_FALSE(fs::exists(SaveDir()));
}

TEST_F(RunnerTest, BrokenContentNamesTheFileAndPathAndLosesNothing) {
  const fs::path content = dir_.Path() / "content";
  // Works on a copy, so the content that other tests use stays as it is.
  fs::copy(PEBBLECOVE_CONTENT_DIR, content, fs::copy_options::recursive);
  {
    // Opening the stream empties the copied file, and the block closes it before the game reads
    // it. With no save the game starts on Level0, so an error in Level1 shows that islands not
    // about to be played are checked too.
    std::ofstream level(content / "Resources/Levels/Level1.json");
    level << R"({"name": "Level1", "components": [{"type": "LevelBase", "bogus": 3}]})";
  }
  const RunResult r = RunGame(Flags("--content " + content.string()));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(
      r.output.find("Level1.json: $.components[0].bogus: unknown field \"bogus\" of LevelBase"),
      std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(SaveDir()));
}

// Every file of the folder and its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders themselves are not recorded, so an empty subfolder makes no difference to the
    // comparison.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Keyed by the path within the folder, so comparing two maps finds a file added, removed,
    // renamed or changed.
    files[fs::relative(entry.path(), folder).string()] =
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST_F(RunnerTest, BrokenIslandIsRefusedBeforeAnySaveIsTouched) {
  const fs::path content = dir_.Path() / "content";
  fs::copy(PEBBLECOVE_CONTENT_DIR, content, fs::copy_options::recursive);
  const fs::path island = content / "Resources/Levels/Level2.json";
  nlohmann::json level = ReadJson(island);
  ASSERT_FALSE(level.is_discarded());
  bool cut = false;
  // A std::function because the lambda calls itself for each child, which an auto variable could
  // not do while it is being defined.
  std::function<void(nlohmann::json&)> cutShopLabel = [&](nlohmann::json& node) {
    if (node["name"] == "SellFishCollider") {
      for (auto& component : node["components"]) {
        // erase by key returns how many fields it removed, so cut is true only if the label was
        // there. The ASSERT on it keeps the test from going on with content that was never broken.
        if (component["type"] == "SellFishArea") cut = component.erase("textUnLock") == 1;
      }
    }
    if (node.contains("children")) {
      for (auto& child : node["children"]) cutShopLabel(child);
    }
  };
  cutShopLabel(level);
  ASSERT_TRUE(cut);
  std::ofstream(island) << level.dump();
  const std::string refusal =
      "Resources/Levels/Level2.json: Level2/Areas/FishShop3/SellFishCollider: SellFishArea has "
      "no price label (textUnLock)";

  // A player's save from an earlier run on the sound islands stays as it was, to the byte.
  ASSERT_EQ(RunGame(Flags()).status, 0);
  const std::map<std::string, std::string> before = FolderBytes(SaveDir());
  // Two empty maps would also be equal, so make sure there is a save to compare.
  ASSERT_NE(before.find("Pebblecove.db"), before.end());
  RunResult r = RunGame(Flags("--content " + content.string()));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find(refusal), std::string::npos) << r.output;
  EXPECT_EQ(FolderBytes(SaveDir()), before);

  // Where there was no save, none is made.
  fs::remove_all(SaveDir());
  r = RunGame(Flags("--content " + content.string()));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find(refusal), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(SaveDir()));
}

// The templates the game makes by name are content too: one deleted stops the start.
TEST_F(RunnerTest, AMissingTemplateTheGameMakesByNameIsRefused) {
  for (const char* name : {"UI/CharacterDataPanel", "Prop/GlassFish"}) {
    SCOPED_TRACE(name);
    const fs::path content = dir_.Path() / "content";
    // The second round starts from a full copy again, so that only one template is missing at a
    // time.
    fs::remove_all(content);
    fs::copy(PEBBLECOVE_CONTENT_DIR, content, fs::copy_options::recursive);
    // remove returns false if there was no such file, so a template that has been moved or renamed
    // stops the test here.
    ASSERT_TRUE(fs::remove(content / "Resources/Prefabs" / (std::string(name) + ".json")));
    const RunResult r = RunGame(Flags("--content " + content.string()));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(std::string("Resources/Prefabs/") + name +
                            ".json: missing; the game makes it by name"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(SaveDir()));
  }
}

// Content the start refuses as a whole, before the save is opened: a second scene file with
// the game scene's build index (which of the two boots would follow the folder's listing
// order), and a clip file no character could play. Each is one line and status 2, and a
// player's save stays as it was, to the byte.
TEST_F(RunnerTest, ContentTheStartRefusesLeavesTheSaveAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    std::function<std::string(const fs::path&)> says;
  };
  const Case cases[] = {
      {"second game scene",
       [](const fs::path& content) {
         fs::copy_file(content / "Scenes/1-Game.json", content / "Scenes/1-Copy.json");
       },
       [](const fs::path& content) {
         return (content / "Scenes").string() +
                ": 1-Copy.json and 1-Game.json both have build index 1; a scene needs an index "
                "of its own";
       }},
      {"clip nested too deep",
       [](const fs::path& content) {
         std::ofstream(content / "Resources/Clips/idle.json") << std::string(3'000'000, '[');
       },
       [](const fs::path& content) {
         return (content / "Resources/Clips/idle.json").string() + ": nested deeper than 64 levels";
       }},
      {"clip without a length",
       [](const fs::path& content) {
         std::ofstream(content / "Resources/Clips/run.json") << R"({"loop": true, "tracks": []})";
       },
       [](const fs::path& content) {
         return (content / "Resources/Clips/run.json").string() +
                ": length: expected the clip's length in seconds, above 0";
       }},
  };
  ASSERT_EQ(RunGame(Flags()).status, 0);
  const std::map<std::string, std::string> before = FolderBytes(SaveDir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path content = dir_.Path() / "content";
    fs::remove_all(content);
    fs::copy(PEBBLECOVE_CONTENT_DIR, content, fs::copy_options::recursive);
    c.spoil(content);
    const RunResult r = RunGame(Flags("--content " + content.string()));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says(content)), std::string::npos) << r.output;
    EXPECT_EQ(FolderBytes(SaveDir()), before);
  }
}

TEST_F(RunnerTest, CorruptSaveIsMovedAsideAndTheGameStartsFresh) {
  fs::create_directories(SaveDir());
  const std::string garbage = "this is not a save file, just words\n";
  { std::ofstream(SaveDir() / "Pebblecove.db") << garbage; }
  const RunResult r = RunGame(Flags());
  ASSERT_EQ(r.status, 0) << r.output;
  int moved = 0;
  for (const auto& entry : fs::directory_iterator(SaveDir())) {
    // Only the start of the name is checked, as what follows the dash is not fixed here.
    if (entry.path().filename().string().rfind("Pebblecove.db.corrupt-", 0) == 0) {
      ++moved;
      std::ifstream in(entry.path());
      std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The unreadable file is kept byte for byte, not merely replaced.
      EXPECT_EQ(kept, garbage);
    }
  }
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(ReadJson(Dump())["save"]["CurrentLevelIndex"]["value"], 0);
}

// Something other than a file where the save should be: the start is refused in one line with
// status 2, at once (a named pipe once held it for good, past SIGTERM), and the thing is left.
TEST_F(RunnerTest, SavePathThatIsNotARegularFileIsRefusedAtOnce) {
  struct Kind {
    std::string name;
    std::string says;
    std::function<void(const fs::path&)> make;
  };
  const fs::path spare = dir_.Path() / "spare";
  const auto fifo = [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << at; };
  const Kind kinds[] = {
      {"fifo", "a named pipe", fifo},
      {"folder", "a folder", [](const fs::path& at) { fs::create_directory(at); }},
      {"link to a fifo", "a link to a named pipe",
       [&](const fs::path& at) {
         fifo(spare);
         fs::create_symlink(spare, at);
       }},
      {"link to /dev/null", "a link to a character device",
       [](const fs::path& at) { fs::create_symlink("/dev/null", at); }},
  };
  for (const Kind& kind : kinds) {
    fs::remove_all(SaveDir());
    fs::remove_all(spare);
    fs::create_directories(SaveDir());
    const fs::path file = SaveDir() / "Pebblecove.db";
    kind.make(file);
    const RunResult r = pctest::RunGameKilledAfter(60, Flags());
    EXPECT_EQ(r.status, 2) << kind.name << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1)
        << kind.name << ": " << r.output;
    EXPECT_NE(r.output.find("pebblecove: Cannot use the save file \"" + file.string() +
                            "\": it is " + kind.says + ", not a regular file"),
              std::string::npos)
        << kind.name << ": " << r.output;
    struct stat left {};
    EXPECT_EQ(::lstat(file.c_str(), &left), 0) << kind.name;
    // Beside it only the folder's lock, which the game holds before it looks at the save.
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(SaveDir())) {
      const std::string name = entry.path().filename().string();
      if (name != file.filename().string() && name != pc::SaveFolderLock::kFileName) {
        beside.push_back(name);
      }
    }
    EXPECT_TRUE(beside.empty()) << kind.name << ": made beside it: " << beside.front();
    EXPECT_FALSE(fs::exists(Dump())) << kind.name;
  }
}

// Text a tool left in the save, neither the game's nor UTF-8, and ten megabytes of it: the
// game starts, quits, and dumps it with replacement characters beside its own keys.
TEST_F(RunnerTest, OddTextInTheSaveIsDumpedNotFatal) {
  {
    auto save = pc::SaveStore::Open(SaveDir(), nullptr);
    ASSERT_TRUE(save);
    save->SetBool("IsFirstEnterGame", true);
    // The literal is split because a hex escape takes in every hex digit after it, and the A would
    // become part of \xff. The length 3 counts the bytes 0xff, A and 0xfe.
    save->SetString("Note", std::string("\xff"
                                        "A\xfe",
                                        3));
    save->SetString("Long", std::string(10u << 20, 'x'));
  }
  const RunResult r = RunGame(Flags());
  ASSERT_EQ(r.status, 0) << r.output;
  const nlohmann::json dump = ReadJson(Dump());
  ASSERT_FALSE(dump.is_discarded());
  // Each of the two bad bytes becomes one three-byte replacement character and the A stays, so 3
  // bytes turn into 7.
  EXPECT_EQ(dump["save"]["Note"]["value"],
            "\xef\xbf\xbd"
            "A\xef\xbf\xbd");
  // 10u << 20 is 10485760 bytes; the length shows that the long text was not cut on its way
  // through the save and the dump.
  EXPECT_EQ(dump["save"]["Long"]["value"].get<std::string>().size(), 10u << 20);
  EXPECT_EQ(dump["save"]["CurrentLevelIndex"]["value"], 0);
}

}  // namespace
