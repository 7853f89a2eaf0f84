#include "engine/save/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace pc {

namespace fs = std::filesystem;

SaveFolderLock::Outcome SaveFolderLock::Acquire(const fs::path& folder,
                                                std::unique_ptr<SaveFolderLock>* lock,
                                                std::string* why) {
  std::error_code failure;
  fs::create_directories(folder, failure);
  // Opening the save says what is wrong with such a folder.
  if (failure) return Outcome::Unguarded;
  const fs::path file = folder / kFileName;
  // The lock file holds nothing; opening it never changes the save beside it.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = "cannot open " + file.string() + ": " + std::strerror(errno);
    return Outcome::Unguarded;
  }
  // flock belongs to this open file, not to the process's other handles on it, and goes with
  // the last of them: at exit, or a kill.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock->reset(new SaveFolderLock(fd));
    return Outcome::Held;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) {
    *why = "the save in " + folder.string() + " is in use by another running game";
    return Outcome::InUse;
  }
  *why = "cannot lock " + file.string() + ": " + std::strerror(error);
  return Outcome::Unguarded;
}

SaveFolderLock::~SaveFolderLock() { ::close(fd_); }

}  // namespace pc
