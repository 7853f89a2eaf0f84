#pragma once

// Checks of what the game does with a file or folder it may not write. Root writes those
// anyway, and the tests run as root on CI, so under root the check runs in a child process
// that has dropped to nobody and nogroup first; under any other user the child keeps it.

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pctest {

// Whom the unprivileged child runs as.
struct Unprivileged {
  uid_t uid = 0;
  gid_t gid = 0;
  bool dropping = false;  // the tests run as root, so the child drops to nobody
};

// False (with *why) when the tests run as root and there is no nobody or nogroup to drop to.
inline bool FindUnprivileged(Unprivileged* who, std::string* why) {
  who->uid = geteuid();
  who->gid = getegid();
  who->dropping = who->uid == 0;
  if (!who->dropping) return true;
  const passwd* user = getpwnam("nobody");
  const group* team = getgrnam("nogroup");
  if (user == nullptr || team == nullptr) {
    *why = "running as root, and there is no user nobody or group nogroup to drop to";
    return false;
  }
  who->uid = user->pw_uid;
  who->gid = team->gr_gid;
  return true;
}

// What the check said, one entry per line; `ran` is false (with `problem`) when it could not run.
struct ChildAnswer {
  bool ran = false;
  std::vector<std::string> lines;
  std::string problem;
};

// Runs `check` in a forked child as the unprivileged user and hands back its lines. The child
// ends with _exit, so nothing of this process (its folders, its open files) is torn down twice.
inline ChildAnswer RunUnprivileged(const std::function<std::vector<std::string>()>& check) {
  ChildAnswer answer;
  Unprivileged who;
  if (!FindUnprivileged(&who, &answer.problem)) return answer;
  int ends[2] = {-1, -1};
  if (pipe(ends) != 0) {
    answer.problem = "no pipe to the child";
    return answer;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    answer.problem = "cannot fork";
    return answer;
  }
  constexpr int kCannotDrop = 90;
  if (child == 0) {
    close(ends[0]);
    if (who.dropping && (setgroups(0, nullptr) != 0 || setresgid(who.gid, who.gid, who.gid) != 0 ||
                         setresuid(who.uid, who.uid, who.uid) != 0)) {
      _exit(kCannotDrop);
    }
    std::string text;
    for (const std::string& line : check()) text += line + '\n';
    size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t n = write(ends[1], text.data() + sent, text.size() - sent);
      if (n <= 0) _exit(1);
      sent += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    answer.problem = WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop
                         ? "the child could not drop to nobody"
                         : "the child did not end well (status " + std::to_string(status) + ")";
    return answer;
  }
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    answer.lines.push_back(text.substr(start, end - start));
  }
  answer.ran = true;
  return answer;
}

// Put before a command run through the shell, so that it too runs as the unprivileged user.
inline std::string UnprivilegedCommandPrefix() {
  return geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
}

}  // namespace pctest
