#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Version.h"
#include "engine/render/FontAtlas.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Version, PrintsTheNameTheRevisionAndEveryLibraryThenExits) {
  // Other flags beside it, a bad value among them, change nothing: the build is all it says.
  for (const std::string& others :
       {std::string(""), std::string("--headless --seconds 5 --autoplay"),
        std::string("--seed not-a-number")}) {
    pctest::TempDir save;
    const pctest::RunResult run =
        pctest::RunGame("--version --save-dir " + save.Path().string() + " " + others);
    ASSERT_EQ(run.status, 0) << others << "\n" << run.output;
    const std::vector<std::string> lines = Lines(run.output);
    const std::vector<pc::LibraryVersion> libraries = pc::LibraryVersions();
    ASSERT_EQ(lines.size(), 3 + libraries.size()) << run.output;
    EXPECT_EQ(lines[0], std::string("Pebblecove ") + PEBBLECOVE_VERSION);
    EXPECT_EQ(lines[1], pc::SourceRevision().empty()
                            ? "revision unknown (not built from a git checkout)"
                            : "revision " + pc::SourceRevision());
    EXPECT_EQ(lines[2], "libraries:");
    for (size_t i = 0; i < libraries.size(); ++i) {
      EXPECT_EQ(lines[3 + i].rfind("  " + libraries[i].name + " " +
                                       (libraries[i].running.empty() ? libraries[i].compiled
                                                                     : libraries[i].running),
                                   0),
                0)
          << lines[3 + i];
    }
    // Nothing of a game was started: the save folder is as it was given.
    EXPECT_TRUE(fs::is_empty(save.Path())) << others;
  }
}

TEST(Version, AnalyticsLineNamesTheVersionThatVersionPrints) {
  pctest::TempDir save;
  const pctest::RunResult run =
      pctest::RunGame("--headless --seconds 0.1 --save-dir " + save.Path().string());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> lines = Lines(ReadFile(save.Path() / "analytics.log"));
  ASSERT_EQ(lines.size(), 1u) << run.output;
  // "<UTC time> <version>", the version as --version's first line names it.
  const std::string printed = Lines(pctest::RunGame("--version").output).at(0);
  const size_t space = lines[0].rfind(' ');
  ASSERT_NE(space, std::string::npos) << lines[0];
  EXPECT_EQ("Pebblecove " + lines[0].substr(space + 1), printed) << lines[0];
  EXPECT_EQ(lines[0].substr(space + 1), pc::GameVersion());
  EXPECT_GT(space, 0u) << lines[0];
}

TEST(Version, NamesTheLibrariesTheGameIsBuiltWithAndTheirVersions) {
  std::map<std::string, pc::LibraryVersion> byName;
  for (const pc::LibraryVersion& library : pc::LibraryVersions()) byName[library.name] = library;
  for (const char* name :
       {"SDL2", "SDL2_mixer", "Bullet", "SQLite", "nlohmann-json", "glm", "CLI11", "stb"}) {
    ASSERT_TRUE(byName.count(name)) << name;
    // Debian 12's headers state each one's version (stb's in its headers' first lines).
    EXPECT_FALSE(byName[name].compiled.empty()) << name;
  }
  // The libraries loaded at run time say their own, which a mismatch would show apart.
  for (const char* linked : {"SDL2", "SDL2_mixer", "SQLite"}) {
    EXPECT_TRUE(byName[linked].linked) << linked;
    EXPECT_FALSE(byName[linked].running.empty()) << linked;
  }
  EXPECT_FALSE(byName["glm"].linked);
  EXPECT_NE(byName["stb"].compiled.find("stb_truetype "), std::string::npos)
      << byName["stb"].compiled;
  const std::string text = pc::VersionText();
  EXPECT_NE(text.find("  SQLite " + byName["SQLite"].running + " (linked; built against " +
                      byName["SQLite"].compiled + ")"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  glm " + byName["glm"].compiled + " (compiled in)"), std::string::npos)
      << text;
}

TEST(Version, RevisionIsTheCheckoutsHead) {
  const pctest::RunResult head = pctest::RunShell(std::string("git -C ") + PEBBLECOVE_SOURCE_DIR +
                                                  " rev-parse --short=12 HEAD 2>/dev/null");
  if (head.status != 0 || head.output.empty()) GTEST_SKIP() << "the source is no git checkout";
  const std::string hash = head.output.substr(0, head.output.find('\n'));
  const std::string revision = pc::SourceRevision();
  EXPECT_TRUE(revision == hash || revision == hash + "-dirty")
      << "built from " << revision << ", the checkout is at " << hash << " (build again)";
}

// What cmake/SourceRevision.cmake captures in `folder`, with `environment` before the call.
std::string CapturedRevision(const fs::path& folder, const std::string& environment = "") {
  const fs::path header = folder.parent_path() / (folder.filename().string() + "-revision.h");
  const pctest::RunResult run =
      pctest::RunShell("env -u PEBBLECOVE_SOURCE_REVISION " + environment + " " + PEBBLECOVE_CMAKE +
                       " -DSOURCE_DIR=" + folder.string() + " -DOUTPUT=" + header.string() +
                       " -P " + PEBBLECOVE_REVISION_SCRIPT + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string text = ReadFile(header);
  const size_t open = text.find("PEBBLECOVE_SOURCE_REVISION \"");
  if (open == std::string::npos) return "(no define in: " + text + ")";
  const size_t start = open + std::string("PEBBLECOVE_SOURCE_REVISION \"").size();
  return text.substr(start, text.find('"', start) - start);
}

TEST(SourceRevision, CapturesTheHeadOfItsOwnCheckoutAndFallsBackOutsideOne) {
  pctest::TempDir scratch;
  const fs::path plain = scratch.Path() / "archive";
  fs::create_directories(plain);
  // A tree unpacked from an archive: no revision, unless the packager names one.
  EXPECT_EQ(CapturedRevision(plain), "");
  EXPECT_EQ(CapturedRevision(plain, "PEBBLECOVE_SOURCE_REVISION=1a2b3c"), "1a2b3c");
  // Marks a shell or the C string could choke on are left out.
  EXPECT_EQ(CapturedRevision(plain, "PEBBLECOVE_SOURCE_REVISION='v1\"; x'"), "v1x");

  const fs::path repo = scratch.Path() / "checkout";
  fs::create_directories(repo);
  const std::string git =
      "git -C " + repo.string() + " -c user.name=Pebblecove -c user.email=dev@pebblecove.invalid";
  std::ofstream(repo / "island.txt") << "one\n";
  ASSERT_EQ(pctest::RunShell(git + " init -q && " + git + " add island.txt && " + git +
                             " commit -q -m first 2>&1")
                .status,
            0);
  const pctest::RunResult head = pctest::RunShell(git + " rev-parse --short=12 HEAD");
  ASSERT_EQ(head.status, 0);
  const std::string hash = head.output.substr(0, head.output.find('\n'));
  ASSERT_EQ(hash.size(), 12u) << head.output;
  // The checkout's own head wins over the environment.
  EXPECT_EQ(CapturedRevision(repo, "PEBBLECOVE_SOURCE_REVISION=1a2b3c"), hash);
  // A file never committed is no change to what was built; a changed committed one is.
  std::ofstream(repo / "notes.txt") << "new\n";
  EXPECT_EQ(CapturedRevision(repo), hash);
  std::ofstream(repo / "island.txt") << "two\n";
  EXPECT_EQ(CapturedRevision(repo), hash + "-dirty");
  // A tree unpacked inside someone else's checkout is not that checkout.
  const fs::path inside = repo / "unpacked";
  fs::create_directories(inside);
  EXPECT_EQ(CapturedRevision(inside), "");
}

// THIRD_PARTY_NOTICES.md split at its "## " headings: heading to the text under it.
std::map<std::string, std::string> NoticeSections() {
  std::map<std::string, std::string> sections;
  std::string* current = nullptr;
  for (const std::string& line : Lines(ReadFile(PEBBLECOVE_NOTICES_FILE))) {
    if (line.rfind("## ", 0) == 0) {
      current = &sections[line.substr(3)];
    } else if (current != nullptr) {
      *current += line + "\n";
    }
  }
  return sections;
}

// A notice is a licence: its copyright holders and the terms, quoted whole.
void ExpectALicence(const std::map<std::string, std::string>& sections, const std::string& name,
                    const std::string& why) {
  const auto found = sections.find(name);
  ASSERT_NE(found, sections.end())
      << name << " (" << why << ") has no notice in " << PEBBLECOVE_NOTICES_FILE;
  const std::string& text = found->second;
  EXPECT_NE(text.find("````text\n"), std::string::npos) << name;
  EXPECT_NE(text.find("Copyright"), std::string::npos) << name;
  EXPECT_NE(text.find("License:"), std::string::npos) << name;
  EXPECT_GT(Lines(text).size(), 10u) << name;
}

TEST(Notices, EveryLibraryTheVersionListsHasItsLicence) {
  const auto sections = NoticeSections();
  for (const pc::LibraryVersion& library : pc::LibraryVersions()) {
    ExpectALicence(sections, library.name, "listed by --version");
  }
}

TEST(Notices, EveryLibraryTheEngineLinksHasItsLicence) {
  // The build's link targets, by the notice each one ships under; empty for the system's own
  // (the OpenGL ES driver, the C library's threads), which the game does not ship.
  const std::map<std::string, std::string> noticeOf = {
      {"SDL2::SDL2", "SDL2"},
      {"SDL2_mixer::SDL2_mixer", "SDL2_mixer"},
      {"PkgConfig::BULLET", "Bullet"},
      {"SQLite::SQLite3", "SQLite"},
      {"nlohmann_json::nlohmann_json", "nlohmann-json"},
      {"glm::glm", "glm"},
      {"CLI11::CLI11", "CLI11"},
      {"PkgConfig::STB", "stb"},
      {"PkgConfig::GLESV2", ""},
      {"Threads::Threads", ""},
  };
  const auto sections = NoticeSections();
  std::string links = PEBBLECOVE_ENGINE_LINKS;
  ASSERT_FALSE(links.empty());
  std::istringstream in(links);
  int checked = 0;
  for (std::string target; std::getline(in, target, ',');) {
    const auto known = noticeOf.find(target);
    ASSERT_NE(known, noticeOf.end())
        << "the engine links " << target << ": give it a notice in THIRD_PARTY_NOTICES.md "
        << "(tools/notices/build_notices.py) and name it here";
    if (known->second.empty()) continue;
    ExpectALicence(sections, known->second, "linked as " + target);
    ++checked;
  }
  EXPECT_GE(checked, 8) << links;
}

TEST(Notices, TheFontTheGameDrawsWithHasItsLicence) {
  const auto sections = NoticeSections();
  ExpectALicence(sections, "DejaVu Sans", "the labels' font");
  const std::string file = fs::path(pc::kDefaultFontPath).filename().string();
  EXPECT_NE(sections.at("DejaVu Sans").find(file), std::string::npos) << file;
}

}  // namespace
