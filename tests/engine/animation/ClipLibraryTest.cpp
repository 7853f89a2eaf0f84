/*
 * Looks clips up by name and checks where they come from and what happens when they can't be used.
 * The fixture tests build a temporary content folder, ask ClipLibrary::Find for a name and judge
 * the returned pointer, often together with the captured log. A LogCapture has to exist before the
 * Find whose warning it counts. An unusable clip comes back as null with a warning, so both halves
 * are checked. The last test leaves the fixture and loads the game's own clips from
 * PEBBLECOVE_CONTENT_DIR.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/animation/ClipLibrary.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

class ClipLibraryTest : public testing::Test {
 protected:
  // The members are initialised in the order they are declared: content_ needs the folder and the
  // registry, and clips_ keeps to content_, so clips_ comes last and is destroyed first.
  ClipLibraryTest() : content_(dir_.Path(), registry_), clips_(&content_) {
    std::filesystem::create_directories(dir_.Path() / "Resources" / "Clips");
  }

  // Returns the path in the form the warnings quote. The stream is a temporary, so the file is
  // flushed and closed before the caller can look the clip up.
  std::string Write(const std::string& name, const std::string& text) {
    const auto file = dir_.Path() / "Resources" / "Clips" / (name + ".json");
    std::ofstream(file) << text;
    return file.string();
  }

  pctest::TempDir dir_;
  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
  pc::ClipLibrary clips_;
};

TEST_F(ClipLibraryTest, ReadsAClipFileOnceAndKeepsIt) {
  Write("wave", R"({"length": 2, "loop": true, "tracks": []})");
  auto clip = clips_.Find("wave");
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->length, 2.0f);
  // With the file gone, the second lookup can only answer from what the library kept. Equal
  // pointers show it is the same clip.
  std::filesystem::remove(dir_.Path() / "Resources" / "Clips" / "wave.json");
  EXPECT_EQ(clips_.Find("wave"), clip);
}

TEST_F(ClipLibraryTest, BadClipFileWarnsOnceNamingTheFile) {
  struct Case {
    const char* text;
    const char* problem;
  };
  // Row order matters: the loop names the files bad0, bad1 and bad2 by position, and each expected
  // text contains that name.
  const Case cases[] = {
      {"{ not json", ": not valid JSON; the clip \"bad0\" plays nothing"},
      {R"({"length": -1})",
       ": length: expected the clip's length in seconds, above 0; the clip \"bad1\" plays nothing"},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "rotation", "keys": [[0, "up"]]}]})",
       ": tracks[0].keys[0][1]: expected an array of 3 numbers; the clip \"bad2\" plays nothing"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "bad" + std::to_string(i++);
    const std::string file = Write(name, c.text);
    pc::LogCapture log;
    EXPECT_EQ(clips_.Find(name), nullptr);
    // The second lookup must fail again without adding a line, so the failure has to be remembered
    // too.
    EXPECT_EQ(clips_.Find(name), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u) << name;
    EXPECT_EQ(log.Lines()[0].level, pc::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Animation clip file " + file + c.problem);
  }
}

// A clip file is held to the limits of every content file before its JSON is read: a file
// of three million brackets would otherwise take a quarter of a gigabyte to read.
TEST_F(ClipLibraryTest, ClipFilesPastTheContentLimitsAreNotRead) {
  struct Case {
    const char* name;
    std::string text;
    std::string problem;
  };
  // 17u << 20 is 17 MiB of padding, 1 MiB over the limit, inside otherwise valid JSON, so only the
  // size can refuse it. The three million brackets stay below 16 MiB and meet the depth limit
  // instead.
  const std::string big = R"({"length": 1, "pad": ")" + std::string(17u << 20, 'x') + "\"}";
  const Case cases[] = {
      {"deep", std::string(3'000'000, '['), ": nested deeper than 64 levels"},
      {"big", big,
       ": " + std::to_string(big.size()) + " bytes, more than the 16 MiB such a file may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Write(c.name, c.text);
    pc::LogCapture log;
    EXPECT_EQ(clips_.Find(c.name), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, pc::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Animation clip file " + file + c.problem + "; the clip \"" +
                                       c.name + "\" plays nothing");
  }
}

TEST_F(ClipLibraryTest, NamesThatCouldLeaveTheContentFolderAreRefused) {
  pc::LogCapture log;
  EXPECT_EQ(clips_.Find("../../etc/passwd"), nullptr);
  EXPECT_TRUE(log.Contains(
      "Animation clip \"../../etc/passwd\" is not a usable clip name; it plays nothing"));
}

TEST_F(ClipLibraryTest, ClipsAddedInMemoryTakePrecedenceOverFiles) {
  Write("wave", R"({"length": 2})");
  pc::AnimationClip clip;
  clip.name = "wave";
  clip.length = 0.5f;
  // The two lengths differ, 2 s in the file and 0.5 s in memory, so the result tells which source
  // answered.
  clips_.Add(clip);
  EXPECT_FLOAT_EQ(clips_.Find("wave")->length, 0.5f);
}

// The clips the character plays, as shipped with the game.
TEST(ShippedClipsTest, EveryCharacterClipLoadsAndMovesTheModel) {
  struct Case {
    const char* name;
    bool loop;
    float minLength;
    float maxLength;
  };
  const Case cases[] = {
      {"idle", true, 1.5f, 2.5f},      {"run", true, 0.5f, 0.9f},
      {"womanRun", true, 0.5f, 1.0f},  {"fishing", true, 1.2f, 1.8f},
      {"Insecring", true, 0.8f, 1.2f}, {"climb", true, 0.5f, 1.2f},
      {"climb2", false, 0.8f, 1.2f},
  };
  pc::ComponentRegistry registry;
  pc::ContentLibrary content(PEBBLECOVE_CONTENT_DIR, registry);
  pc::ClipLibrary clips(&content);
  pc::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = clips.Find(c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->loop, c.loop);
    EXPECT_GE(clip->length, c.minLength);
    EXPECT_LE(clip->length, c.maxLength);
    bool movesALimb = false;
    for (const pc::ClipTrack& track : clip->tracks) {
      // One track for either arm is enough. This looks at the part's name, not at whether its
      // values change.
      movesALimb = movesALimb || track.part == "ArmL" || track.part == "ArmR";
      // A looping clip ends where it began, so its passes join without a jump.
      if (c.loop) {
        const pc::Vec3 start = track.Sample(0.0f, clip->length);
        // The end is read 1e-4 s early, inside the pass, so the check doesn't depend on how a time
        // equal to the length is sampled.
        const pc::Vec3 end = track.Sample(clip->length - 1e-4f, clip->length);
        EXPECT_NEAR(glm::length(start - end), 0.0f, 0.05f) << track.part;
      }
    }
    EXPECT_TRUE(movesALimb);
  }
  // The capture began before the first lookup, so a warning about a clip fails the test even if
  // that clip loaded.
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
