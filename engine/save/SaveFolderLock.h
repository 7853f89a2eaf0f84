#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace pc {

// One running game per save folder: a lock on a file beside the save, held for as long as the
// game runs. The system lets go of it when the process ends however it ends (a kill
// included), so a lock left behind never blocks the next start; the file itself stays.
class SaveFolderLock {
 public:
  static constexpr const char* kFileName = "pebblecove.lock";

  enum class Outcome {
    Held,   // this process holds the folder
    InUse,  // another running process does; nothing of the save was touched
    // The folder cannot be locked at all (it cannot be made, or takes no lock file): the game
    // plays without the guard, and the save store says what is wrong with the folder.
    Unguarded,
  };

  // Never waits. *lock is set when Held; *why says why in one line when InUse, and when
  // Unguarded unless the folder itself cannot be made (opening the save tells that).
  static Outcome Acquire(const std::filesystem::path& folder, std::unique_ptr<SaveFolderLock>* lock,
                         std::string* why);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

 private:
  explicit SaveFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace pc
