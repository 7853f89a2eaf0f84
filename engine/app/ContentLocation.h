#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// Where the game's content was looked for, and the folder the game reads unless --content
// names another.
struct ContentSearch {
  // The first folder of `looked` that exists; the first of `looked` when none does (so that
  // --help still names a default).
  std::filesystem::path dir;
  std::vector<std::filesystem::path> looked;
  bool found = false;

  // One line for a game that found no content: every place it looked, in order.
  std::string Problem() const;
};

// The running program's own file (/proc/self/exe); nullopt where the system does not say.
std::optional<std::filesystem::path> OwnExecutable();

// The places the content may be, in order. An installed game keeps it at `installedRelative`
// from its own folder (../share/pebblecove), so a whole installed tree can move anywhere. A
// program still in its build tree (CMakeCache.txt beside it) may read the checkout's content
// folder, `buildTreeContent`, as well; an installed one never does, so that an installed game
// whose content went missing says so instead of quietly playing a developer's checkout.
std::vector<std::filesystem::path> ContentCandidates(
    const std::optional<std::filesystem::path>& executable,
    const std::filesystem::path& installedRelative, const std::filesystem::path& buildTreeContent);

// Tries the candidates in order; a folder counts when it exists and is a folder.
ContentSearch FindContent(const std::vector<std::filesystem::path>& candidates);

}  // namespace pc
