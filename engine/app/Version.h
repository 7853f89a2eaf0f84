#pragma once

#include <string>
#include <vector>

namespace pc {

// A library the game is built with, as --version lists it.
struct LibraryVersion {
  std::string name;      // as THIRD_PARTY_NOTICES.md heads its licence
  std::string compiled;  // the headers' version at build time; empty where they state none
  std::string running;   // the linked library's own version; empty where it reports none
  bool linked = false;   // a library linked in, rather than headers compiled into the game
};

// The game's version (CMake's project version).
std::string GameVersion();

// The git revision the game was built from, "-dirty" appended when it had changes not
// committed; empty when built outside a git checkout.
std::string SourceRevision();

// Every library the game links or compiles in, in the order --version prints them.
std::vector<LibraryVersion> LibraryVersions();

// What --version prints: the name and version, the revision, then a line per library.
std::string VersionText();

}  // namespace pc
