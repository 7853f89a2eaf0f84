// The start-up check of a content folder (ContentLibrary::ValidateAll): every scene, template
// and clip file is read within the same limits, and a build index claimed by two scene files
// is refused, so that which one boots never follows the folder's listing order.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kGoodClip = R"({"length": 1, "loop": true, "tracks": []})";

class ContentLibraryTest : public testing::Test {
 protected:
  ContentLibraryTest() {
    fs::create_directories(dir_.Path() / "Scenes");
    fs::create_directories(dir_.Path() / "Resources" / "Clips");
    Write("Scenes/0-Boot.json", R"({"name": "Boot", "roots": []})");
  }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = dir_.Path() / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  Lines Validate() {
    pc::ContentLibrary content(dir_.Path(), registry_);
    return content.ValidateAll();
  }

  pctest::TempDir dir_;
  pc::ComponentRegistry registry_;
};

TEST_F(ContentLibraryTest, ASoundFolderHasNothingToSay) {
  Write("Scenes/1-Game.json", R"({"name": "Game", "roots": []})");
  Write("Resources/Clips/wave.json", kGoodClip);
  EXPECT_EQ(Validate(), Lines{});
}

// Both files are sound scenes: the start would boot on whichever the folder lists first.
TEST_F(ContentLibraryTest, ABuildIndexClaimedTwiceIsRefusedNamingEveryFile) {
  struct Case {
    std::vector<const char*> files;
    std::string says;  // after "<folder>/Scenes: "
  };
  const Case cases[] = {
      {{"1-Game.json", "1-Copy.json"},
       "1-Copy.json and 1-Game.json both have build index 1; a scene needs an index of its own"},
      {{"1-Game.json", "2-C.json", "2-A.json", "2-B.json"},
       "2-A.json, 2-B.json and 2-C.json all have build index 2; a scene needs an index of its "
       "own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    fs::remove_all(dir_.Path() / "Scenes");
    fs::create_directories(dir_.Path() / "Scenes");
    Write("Scenes/0-Boot.json", R"({"name": "Boot", "roots": []})");
    for (const char* file : c.files) {
      Write(std::string("Scenes/") + file, R"({"name": "Game", "roots": []})");
    }
    const Lines lines = Validate();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], (dir_.Path() / "Scenes").string() + ": " + c.says);
  }
}

// A clip file is content like any other: too big, nested too deep, not JSON or not a clip,
// it stops the start with one line naming it, instead of being found out when a character
// first plays it.
TEST_F(ContentLibraryTest, ABrokenClipFileIsRefusedNamingTheFile) {
  struct Case {
    const char* name;
    std::string text;
    std::string says;  // after the file's path
  };
  const std::string deep = std::string(3'000'000, '[') + std::string(3'000'000, ']');
  const std::string big = R"({"length": 1, "pad": ")" + std::string(17u << 20, 'x') + "\"}";
  const Case cases[] = {
      {"deep", deep, ": nested deeper than 64 levels"},
      {"big", big,
       ": " + std::to_string(big.size()) + " bytes, more than the 16 MiB such a file may have"},
      {"torn", R"({"length": 1, "tracks": [)", ": not valid JSON"},
      {"still", R"({"length": 0})", ": length: expected the clip's length in seconds, above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.Path() / "Resources" / "Clips");
    fs::create_directories(dir_.Path() / "Resources" / "Clips");
    Write("Resources/Clips/wave.json", kGoodClip);
    const fs::path file = Write(std::string("Resources/Clips/") + c.name + ".json", c.text);
    const Lines lines = Validate();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], file.string() + c.says);
  }
}

// The animation module reads its clips through the same reader: inside the content folder,
// within the limits, and a missing file told apart from a broken one. A file beside the clips
// that is not a .json file is no clip, and the start-up check leaves it be.
TEST_F(ContentLibraryTest, ReadJsonKeepsToTheContentFolderAndItsLimits) {
  const fs::path deep = Write("Resources/Clips/deep.json", std::string(100, '['));
  Write("Resources/Clips/wave.json", kGoodClip);
  pc::ContentLibrary content(dir_.Path(), registry_);
  std::string error = "left over";
  EXPECT_FALSE(content.ReadJson("Clips/missing.json", &error));
  EXPECT_EQ(error, "") << "a missing file is no fault of the file";
  EXPECT_FALSE(content.ReadJson("../Scenes/0-Boot.json", &error));
  EXPECT_EQ(error, "");
  EXPECT_FALSE(content.ReadJson("Clips/deep.json", &error));
  EXPECT_EQ(error, deep.string() + ": nested deeper than 64 levels");
  const std::optional<nlohmann::json> wave = content.ReadJson("Clips/wave.json", &error);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->at("length"), 1);
  EXPECT_EQ(error, "");

  fs::remove(deep);
  Write("Resources/Clips/notes.txt", std::string(100, '['));
  EXPECT_EQ(Validate(), Lines{});
}

// What a first frame can do without ("Levels/") is left for later: a broken file there says
// nothing before and is told after, once, in the words of its first warning, whether the later
// check reads it or the game asked for it in between. Every other broken file is told before.
TEST_F(ContentLibraryTest, TemplatesLeftForLaterAreToldAfterOnceEach) {
  fs::create_directories(dir_.Path() / "Resources" / "Levels");
  fs::create_directories(dir_.Path() / "Resources" / "Prefabs");
  Write("Resources/Levels/Good.json", R"({"name": "Good"})");
  const fs::path island = Write("Resources/Levels/Broken.json", R"({"name": )");
  const fs::path prefab = Write("Resources/Prefabs/Broken.json", "[");
  for (const bool askedBefore : {false, true}) {
    SCOPED_TRACE(askedBefore ? "asked for in between" : "read by the later check");
    pc::LogCapture log;
    pc::ContentLibrary content(dir_.Path(), registry_);
    EXPECT_EQ(content.ValidateAllBut({"Levels/"}), Lines{prefab.string() + ": not valid JSON"});
    if (askedBefore) {
      EXPECT_EQ(content.LoadTemplate("Levels/Broken"), nullptr);
    }
    Lines later;
    bool done = false;
    int calls = 0;
    while (!done && calls < 5) {
      for (std::string& line : content.ValidateLater(1, &done)) later.push_back(std::move(line));
      ++calls;
    }
    EXPECT_EQ(calls, 2);  // a file a call
    EXPECT_EQ(later, Lines{island.string() + ": not valid JSON"});
    EXPECT_NE(content.LoadTemplate("Levels/Good"), nullptr);
    Lines errors;
    for (const pc::LogLine& line : log.Lines()) {
      if (line.level == pc::LogLevel::Error) errors.push_back(line.text);
    }
    EXPECT_EQ(errors,
              (Lines{prefab.string() + ": not valid JSON", island.string() + ": not valid JSON"}));
  }
}

}  // namespace
