/*
 * Records plays of the real game and checks that the files replay to the same end. Most tests run
 * the game in a child process with --record and --dump-state, feed the recording to a second,
 * headless run through ReplayHeadless, and compare the two state dumps as text. The first run has
 * to end before its recording and dump are read, and each test works in a temporary folder of its
 * own. The float and fingerprint tests call the library directly, since a replay depends on both:
 * numbers must read back exactly, and the header names the content it was made with.
 */
#include "engine/app/Recording.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/JsonLimits.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which the byte-for-byte comparison of dumps relies on.
// A file that cannot be opened gives an empty string, not an error, so callers check the exit
// status before they compare.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Line ends are dropped, and the newline that ends the file adds no empty last entry, so back() is
// the last line written. Entry i is line i + 1 of the file, the number the game's messages use.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Counts lines, not occurrences: a line that holds the part twice adds one.
int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(part) != std::string::npos ? 1 : 0;
  return count;
}

// The replay of a recording, headless, into a fresh save: the state dump and what it said.
struct Replay {
  pctest::RunResult run;
  std::string dump;
};

Replay ReplayHeadless(const fs::path& recording, const fs::path& folder,
                      const std::string& more = "") {
  // Makes the folder that the dump goes into, but not "save" inside it: that is left to the game,
  // so a test can tell from its absence that a run was refused early. Calling twice with one
  // folder makes the second run find the first one's save.
  fs::create_directories(folder);
  Replay replay;
  replay.run = pctest::RunGame("--headless --script " + recording.string() + " --save-dir " +
                               (folder / "save").string() + " --dump-state " +
                               (folder / "state.json").string() + " " + more);
  // Stays empty when the run was refused and wrote no dump.
  replay.dump = ReadText(folder / "state.json");
  return replay;
}

TEST(ShortFloatTest, WritesTheShortestTextThatReadsBackAsTheSameFloat) {
  for (const float value : {0.0f, 1.0f, -1.0f, 1.0f / 60.0f, 0.70710677f, -0.41120654f, 1e-7f,
                            1080.0f, 0.016683439f}) {
    // The text is read as a double and then narrowed, and the comparison is exact: a replay that
    // is off by one bit in a step or a direction could drift away from its recording.
    const std::string text = pc::ShortFloat(value);
    EXPECT_EQ(static_cast<float>(std::stod(text)), value) << text;
  }
  // The round trip above would accept "0.500000" as well; these two pin down the short form.
  EXPECT_EQ(pc::ShortFloat(0.5f), "0.5");
  EXPECT_EQ(pc::ShortFloat(1080.0f), "1080");
}

TEST(ContentFingerprintTest, ChangesWithAnyFileOfTheFolderAndOnlyThen) {
  pctest::TempDir dir;
  fs::create_directories(dir.Path() / "a/Scenes");
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the folder is fingerprinted. The same holds for the other one-line writes here.
  std::ofstream(dir.Path() / "a/Scenes/0-Boot.json") << "{}";
  std::ofstream(dir.Path() / "a/islands.json") << "[1, 2]";
  const std::string first = pc::ContentFingerprint(dir.Path() / "a");
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(pc::ContentFingerprint(dir.Path() / "a"), first);
  fs::copy(dir.Path() / "a", dir.Path() / "b", fs::copy_options::recursive);
  EXPECT_EQ(pc::ContentFingerprint(dir.Path() / "b"), first) << "where it lies does not count";
  std::ofstream(dir.Path() / "b/islands.json") << "[1, 3]";
  EXPECT_NE(pc::ContentFingerprint(dir.Path() / "b"), first);
  // The bytes stay the same and just the name changes, so the names of files must go into the
  // fingerprint along with their contents.
  fs::rename(dir.Path() / "a/islands.json", dir.Path() / "a/isles.json");
  EXPECT_NE(pc::ContentFingerprint(dir.Path() / "a"), first) << "a renamed file counts";
}

// The web page packs its JSON without the spacing between tokens: the same content, the same
// fingerprint. Spacing inside a string (an escaped quote does not end it) still counts, and
// outside JSON files every byte does.
TEST(ContentFingerprintTest, SpacingBetweenJsonTokensDoesNotCount) {
  pctest::TempDir dir;
  int folders = 0;
  // Each call writes its one file into a new numbered folder, so no earlier file gets into the
  // fingerprint and two calls differ by name and text alone.
  const auto fingerprint = [&](const std::string& name, const std::string& text) {
    const fs::path folder = dir.Path() / std::to_string(folders++);
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << text;
    return pc::ContentFingerprint(folder);
  };
  const std::string packed = fingerprint("x.json", R"({"name":"a \" b","at":[1,2]})");
  EXPECT_EQ(fingerprint("x.json", "{\n \"name\": \"a \\\" b\",\r\n\t\"at\": [ 1, 2 ]\n}\n"), packed);
  // Two spaces instead of one, after an escaped quote. A scanner that took \" for the end of the
  // string would drop these spaces as if they lay between tokens and return the packed
  // fingerprint.
  EXPECT_NE(fingerprint("x.json", R"({"name":"a \"  b","at":[1,2]})"), packed)
      << "spacing in a string counts, past an escaped quote too";
  // Without its comma [1,2] becomes [12]: what is ignored is the spacing, not the separators.
  EXPECT_NE(fingerprint("x.json", R"({"name":"a \" b","at":[12]})"), packed);
  EXPECT_NE(fingerprint("x.txt", "[1, 2]"), fingerprint("x.txt", "[1,2]"))
      << "a file that is not JSON keeps every byte";
}

// The built-in player's run becomes a file: the recording holds the seed and the player's
// stick and presses, and its replay, with no built-in player, ends in the same state, byte for
// byte.
TEST(Recording, AHeadlessAutoplayRunReplaysToTheSameStateDump) {
  pctest::TempDir dir;
  const fs::path recording = dir.Path() / "autoplay.script";
  const pctest::RunResult made = pctest::RunGame(
      "--headless --autoplay --seed 3 --seconds 90 --save-dir " + (dir.Path() / "save").string() +
      " --record " + recording.string() + " --dump-state " + (dir.Path() / "state.json").string());
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string original = ReadText(dir.Path() / "state.json");
  const std::vector<std::string> lines = ReadLines(recording);
  ASSERT_GT(lines.size(), 10u);
  // With exceptions turned off, a bad header gives a discarded value that is not an object, so the
  // next assertion fails and prints the line.
  const nlohmann::json header = nlohmann::json::parse(lines.front(), nullptr, false);
  ASSERT_TRUE(header.is_object()) << lines.front();
  // rfind with position 0 can match at the start alone, so this asks whether the line begins with
  // the text.
  EXPECT_EQ(lines.front().rfind("{\"recording\":1,", 0), 0u) << lines.front();
  EXPECT_EQ(header["seed"], 3);
  EXPECT_EQ(header["menus"], false);
  EXPECT_EQ(header["content"], pc::ContentFingerprint(fs::path(PEBBLECOVE_TEST_DATA) / "../../content"));
  EXPECT_GT(CountContaining(lines, "\"joystick\":"), 20) << "the player walked";
  EXPECT_EQ(CountContaining(lines, "\"check\":"), 90) << "one a second";
  // 90 seconds at 60 frames a second are 5400 frames, and the closing quit names the last of them.
  EXPECT_EQ(lines.back(), "{\"f\":5400,\"quit\":true}");

  const Replay replay = ReplayHeadless(recording, dir.Path() / "replay");
  ASSERT_EQ(replay.run.status, 0) << replay.run.output;
  // A replay that stops at a failed check still exits with 0, as the cases of
  // BadRecordingsReplayAsFarAsTheyCanAndSaySo show, so the output has to be searched too.
  EXPECT_EQ(replay.run.output.find("[warning]"), std::string::npos) << replay.run.output;
  EXPECT_EQ(replay.dump, original);
  const nlohmann::json state = nlohmann::json::parse(replay.dump, nullptr, false);
  EXPECT_EQ(state["frames"], 5400);
  // Guards against two dumps that agree because nothing happened: the player must have left the
  // origin.
  EXPECT_NE(state["player"]["position"], nlohmann::json::array({0.0, 0.0, 0.0}));
}

// A person's window: variable frame times, focus going and coming, a key, a click on the
// status panel, a teleport. The window's recording replays headless to the same dump; the
// window is drawn by Mesa's software renderer on Xvfb (or SDL's offscreen driver without it).
TEST(Recording, AScriptedWindowedRunReplaysHeadlessToTheSameStateDump) {
  pctest::TempDir dir;
  const fs::path script = dir.Path() / "play.script";
  std::ofstream(script) << R"({"t":0.2,"joystick":[0,1]}
{"t":0.6,"key":"A"}
{"t":0.8,"app":"focus-lost"}
{"t":0.8,"app":"focus-gained"}
{"t":1.0,"joystick":[1,0]}
{"t":1.2,"click":"UIRoot/CharacterDataPanel(Clone)/CarryMode"}
{"t":1.5,"teleport":"Levels/Level0/Areas/FishPond1"}
{"t":1.6,"joystick":[0,0]}
)";
  const fs::path recording = dir.Path() / "window.script";
  const bool xvfb = fs::exists("/usr/bin/xvfb-run");
  const std::string display =
      xvfb ? "/usr/bin/xvfb-run -a -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 "
           : "env SDL_VIDEODRIVER=offscreen ";
  // Three seconds leave time after the last script line at 1.6 s. Standard error is joined to
  // standard output because the skip below looks for the game's message in this text.
  const std::string command = display + PEBBLECOVE_BINARY + " --seconds 3 --script " +
                              script.string() + " --save-dir " + (dir.Path() / "save").string() +
                              " --record " + recording.string() + " --dump-state " +
                              (dir.Path() / "state.json").string() + " 2>&1";
  pctest::RunResult made;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) made.output += buffer;
    const int raw = pclose(pipe);
    // pclose returns a wait status, not an exit code. A game killed by a signal becomes -1, which
    // neither the skip nor the assertion below takes for a normal end.
    made.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // Both parts are needed: status 2 is also what a refused recording returns, so the message must
  // speak of something that cannot be done before the test is skipped.
  if (made.status == 2 && made.output.find("cannot") != std::string::npos) {
    GTEST_SKIP() << "no display to open a window on: " << made.output;
  }
  ASSERT_EQ(made.status, 0) << made.output;
  const std::vector<std::string> lines = ReadLines(recording);
  ASSERT_GT(lines.size(), 10u);
  // The window's frames took what the wall clock gave them: many different steps.
  EXPECT_GT(CountContaining(lines, "\"step\":"), 10);
  EXPECT_EQ(CountContaining(lines, "\"screen\":"), 1) << "the header's: the window kept its size";
  EXPECT_NE(lines.front().find("\"screen\":[540.0,960.0]"), std::string::npos) << lines.front();
  // The script's one "key" line comes back as a raw keydown and keyup, and its "click" as a
  // pointer going down and up. Each part must be there exactly once: a second copy would make the
  // replay act twice.
  for (const char* part : {"\"keydown\":\"A\"", "\"keyup\":\"A\"", "\"app\":\"focus-lost\"",
                           "\"pointer\":\"down\"", "\"pointer\":\"up\"",
                           "\"teleport\":\"Levels/Level0/Areas/FishPond1\"",
                           "\"joystick\":[1,0]"}) {
    EXPECT_EQ(CountContaining(lines, part), 1) << part;
  }
  const std::string original = ReadText(dir.Path() / "state.json");
  const Replay replay = ReplayHeadless(recording, dir.Path() / "replay");
  ASSERT_EQ(replay.run.status, 0) << replay.run.output;
  EXPECT_EQ(replay.run.output.find("[warning]"), std::string::npos) << replay.run.output;
  EXPECT_EQ(replay.dump, original);
  const nlohmann::json state = nlohmann::json::parse(original, nullptr, false);
  EXPECT_EQ(state["player"]["carryType"], "NonCreel") << "A, then the button: back in jars";
}

// Bad recordings: each replays as far as it can and says where it stopped in one line, or is
// refused as a script would be.
TEST(Recording, BadRecordingsReplayAsFarAsTheyCanAndSaySo) {
  pctest::TempDir dir;
  const fs::path recording = dir.Path() / "good.script";
  const pctest::RunResult made = pctest::RunGame(
      "--headless --autoplay --seconds 30 --save-dir " + (dir.Path() / "save").string() +
      " --record " + recording.string() + " --dump-state " + (dir.Path() / "state.json").string());
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string original = ReadText(dir.Path() / "state.json");
  const std::vector<std::string> lines = ReadLines(recording);
  ASSERT_GT(lines.size(), 40u);
  // The line of the check at frame 600, and a line halfway.
  size_t check600 = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("{\"f\":600,\"check\":", 0) == 0) check600 = i;
  }
  ASSERT_NE(check600, 0u);
  const size_t half = lines.size() / 2;
  const nlohmann::json halfLine = nlohmann::json::parse(lines[half - 1]);

  // The text is a function, so each file is put together when its case runs. The functions capture
  // the lines by reference, which outlive the table.
  struct Case {
    const char* name;
    std::function<std::string()> text;
    int status;
    std::string says;     // a line the replay writes
    int64_t frames;       // where the replay's dump stands; 0: refused, no dump
    bool sameDump;
  };
  // Takes the lines from "from" up to but not including "to" and gives each its newline back. The
  // tail gets none, so it can be an unfinished line.
  auto joined = [&](size_t from, size_t to, const std::string& tail = "") {
    std::string text;
    for (size_t i = from; i < to; ++i) text += lines[i] + "\n";
    return text + tail;
  };
  std::string otherContent = lines.front();
  // 11 is the length of "content":" with its quotes, so this overwrites the 16 characters of the
  // fingerprint and leaves the rest of the header valid. The check below does the same with 9 for
  // "check":".
  otherContent.replace(otherContent.find("\"content\":\"") + 11, 16, "0123456789abcdef");
  std::string wrongCheck = lines[check600];
  wrongCheck.replace(wrongCheck.find("\"check\":\"") + 9, 16, "ffffffffffffffff");
  const Case cases[] = {
      {"another content version", [&] { return otherContent + "\n" + joined(1, lines.size()); },
       0,
       ":1: recorded with content 0123456789abcdef, this content is " +
           pc::ContentFingerprint(fs::path(PEBBLECOVE_TEST_DATA) / "../../content") +
           "; replaying as far as the game follows the recording",
       1800, true},
      {"cut short between lines", [&] { return joined(0, half); }, 0,
       ":" + std::to_string(half) + ": the recording stops here, at frame " +
           std::to_string(halfLine["f"].get<int64_t>()) +
           ", without its closing quit (cut short); replay stopped there",
       halfLine["f"].get<int64_t>(), false},
      {"cut short inside a line", [&] { return joined(0, half) + lines[half].substr(0, 9); }, 0,
       ":" + std::to_string(half + 1) + ": not a JSON object; line skipped",
       halfLine["f"].get<int64_t>(), false},
      {"a check the game does not meet",
       [&] { return joined(0, check600) + wrongCheck + "\n" + joined(check600 + 1, lines.size()); },
       0,
       ":" + std::to_string(check600 + 1) +
           ": the game no longer follows the recording at frame 600 (its check differs); "
           "replay stopped there",
       600, false},
      {"over 1 MiB",
       [&] {
         // Blank lines after a complete recording change nothing but the size, so the size must be
         // the reason for the refusal. The loop stops one byte over the limit.
         std::string text = joined(0, lines.size());
         while (text.size() <= pc::kMaxScriptFileBytes) text += "\n";
         return text;
       },
       2, "more than the 1 MiB", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index names its folder. The loop variable has to stay a reference, since a copy
    // would not lie in the array.
    const fs::path folder = dir.Path() / std::to_string(&c - cases);
    fs::create_directories(folder);
    std::ofstream(folder / "bad.script", std::ios::binary) << c.text();
    const Replay replay = ReplayHeadless(folder / "bad.script", folder);
    EXPECT_EQ(replay.run.status, c.status) << replay.run.output;
    EXPECT_NE(replay.run.output.find(c.says), std::string::npos) << replay.run.output;
    if (c.frames == 0) {
      EXPECT_FALSE(fs::exists(folder / "save")) << "refused before the save is touched";
      continue;
    }
    const nlohmann::json state = nlohmann::json::parse(replay.dump, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["frames"], c.frames);
    // Compared as a yes or no, because the replays that stop early must end in a different state
    // from the full run.
    EXPECT_EQ(replay.dump == original, c.sameDump);
  }
}

// A recording keeps the save the game started from; its replay into an empty save folder
// starts from that save, and one into a folder that holds another save says so.
TEST(Recording, TheStartSaveTravelsWithTheRecording) {
  pctest::TempDir dir;
  const fs::path save = dir.Path() / "save";
  // This run is there for the save it leaves, so that the recorded run starts from progress
  // already made.
  ASSERT_EQ(pctest::RunGame("--headless --autoplay --seconds 40 --save-dir " + save.string())
                .status,
            0);
  const fs::path recording = dir.Path() / "later.script";
  const pctest::RunResult made =
      pctest::RunGame("--headless --autoplay --seconds 20 --save-dir " + save.string() +
                      " --record " + recording.string() + " --dump-state " +
                      (dir.Path() / "state.json").string());
  ASSERT_EQ(made.status, 0) << made.output;
  const nlohmann::json header = nlohmann::json::parse(ReadLines(recording).front());
  EXPECT_TRUE(header["save"].contains("Coin")) << header.dump();

  // The folder holds no save, so the progress from before the recording can reach this replay
  // through the header alone.
  const Replay replay = ReplayHeadless(recording, dir.Path() / "fresh");
  ASSERT_EQ(replay.run.status, 0) << replay.run.output;
  EXPECT_EQ(replay.dump, ReadText(dir.Path() / "state.json"));

  // The result is not looked at; the run fills "other" with a save.
  ReplayHeadless(recording, dir.Path() / "other");
  // The folder now holds that replay's own end, which is not the recording's start.
  const Replay again = ReplayHeadless(recording, dir.Path() / "other");
  EXPECT_NE(again.run.output.find("is not the one the recording started from"), std::string::npos)
      << again.run.output;
}

TEST(Recording, AFileThatCannotBeWrittenIsRefusedBeforeTheSave) {
  pctest::TempDir dir;
  // The missing parent folders make the file impossible to create, whatever rights the test runs
  // with.
  const pctest::RunResult r =
      pctest::RunGame("--headless --seconds 1 --save-dir " + (dir.Path() / "save").string() +
                      " --record " + (dir.Path() / "no/such/folder/x.script").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("cannot write recording"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir.Path() / "save"));
}

}  // namespace
