// One running game per save folder: the lock on a file beside the save.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/save/SaveFolderLock.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using pc::SaveFolderLock;
using Outcome = SaveFolderLock::Outcome;

// Two claims in one process are two open files, as two games' are: the second is refused.
TEST(SaveFolderLock, ASecondClaimIsRefusedUntilTheFirstLetsGo) {
  pctest::TempDir dir;
  const fs::path folder = dir.Path() / "save";
  std::unique_ptr<SaveFolderLock> first;
  std::string why;
  ASSERT_EQ(SaveFolderLock::Acquire(folder, &first, &why), Outcome::Held) << why;
  ASSERT_NE(first, nullptr);

  std::unique_ptr<SaveFolderLock> second;
  EXPECT_EQ(SaveFolderLock::Acquire(folder, &second, &why), Outcome::InUse);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(why, "the save in " + folder.string() + " is in use by another running game");

  first.reset();
  EXPECT_EQ(SaveFolderLock::Acquire(folder, &second, &why), Outcome::Held) << why;
  // The file stays; only the lock goes.
  EXPECT_TRUE(fs::is_regular_file(folder / SaveFolderLock::kFileName));
}

// The claim makes the folder and its lock file, and nothing else: no save is made or read.
TEST(SaveFolderLock, TheClaimTouchesNothingButItsOwnFile) {
  pctest::TempDir dir;
  const fs::path folder = dir.Path() / "save";
  fs::create_directories(folder);
  const std::string garbage = "not a save at all";
  std::ofstream(folder / "Pebblecove.db", std::ios::binary) << garbage;
  std::unique_ptr<SaveFolderLock> lock;
  std::string why;
  ASSERT_EQ(SaveFolderLock::Acquire(folder, &lock, &why), Outcome::Held) << why;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Pebblecove.db", SaveFolderLock::kFileName}));
  std::ifstream in(folder / "Pebblecove.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// A folder that cannot be guarded leaves the game unguarded rather than refused; where the
// folder itself cannot be made, opening the save tells why, so the claim says nothing.
TEST(SaveFolderLock, AFolderThatTakesNoLockIsPlayedUnguarded) {
  pctest::TempDir dir;
  struct Case {
    const char* name;
    fs::path folder;
    bool told;
  };
  const fs::path file = dir.Path() / "a-file";
  std::ofstream(file) << "x";
  const fs::path blocked = dir.Path() / "blocked";
  fs::create_directories(blocked / SaveFolderLock::kFileName);  // a folder where the file goes
  for (const Case& c : {Case{"the folder is a file", file, false},
                        Case{"the lock file is a folder", blocked, true}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SaveFolderLock> lock;
    std::string why;
    EXPECT_EQ(SaveFolderLock::Acquire(c.folder, &lock, &why), Outcome::Unguarded);
    EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(!why.empty(), c.told) << why;
    if (c.told) {
      EXPECT_NE(why.find(SaveFolderLock::kFileName), std::string::npos) << why;
    }
  }
}

}  // namespace
