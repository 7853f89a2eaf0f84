/*
 * Works out where the content folder may be from the place of the program's own file, then picks
 * the first candidate that is a folder. The search result keeps the whole list, so that a failed
 * search can name each place tried. File system errors are taken as "not there" and do not throw.
 */
#include "engine/app/ContentLocation.h"

#include <system_error>

namespace pc {

std::string ContentSearch::Problem() const {
  std::string line = "cannot find the game's content: looked in ";
  for (size_t i = 0; i < looked.size(); ++i) {
    // Three places read "a, b and c": ", " before the second, " and " before the last.
    if (i > 0) line += i + 1 == looked.size() ? " and " : ", ";
    line += looked[i].string();
  }
  if (looked.empty()) line += "no folder at all";
  return line;
}

std::optional<std::filesystem::path> OwnExecutable() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  std::error_code ec;
  std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && own.is_absolute()) return own;
#endif
  return std::nullopt;
}

std::vector<std::filesystem::path> ContentCandidates(
    const std::optional<std::filesystem::path>& executable,
    const std::filesystem::path& installedRelative, const std::filesystem::path& buildTreeContent) {
  std::vector<std::filesystem::path> candidates;
  // With no known executable there is no folder to start from, so only the build tree's content
  // can be offered.
  bool inBuildTree = !executable;
  if (executable) {
    const std::filesystem::path folder = executable->parent_path();
    if (!installedRelative.empty()) {
      // Normalized as text: "/opt/bin" with "../share/x" gives "/opt/share/x", whether or not it
      // exists.
      candidates.push_back((folder / installedRelative).lexically_normal());
    }
    std::error_code ec;
    inBuildTree = std::filesystem::is_regular_file(folder / "CMakeCache.txt", ec);
  }
  if (inBuildTree && !buildTreeContent.empty()) candidates.push_back(buildTreeContent);
  return candidates;
}

ContentSearch FindContent(const std::vector<std::filesystem::path>& candidates) {
  ContentSearch search;
  search.looked = candidates;
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) {
      search.dir = candidate;
      search.found = true;
      return search;
    }
  }
  if (!candidates.empty()) search.dir = candidates.front();
  return search;
}

}  // namespace pc
