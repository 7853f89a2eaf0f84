/*
 * Builds the text that names the game's version, its source revision and its libraries.
 * VersionText walks the table from LibraryVersions and words each row by its linked flag and by
 * which version strings are empty, so an empty string here means "not stated" and is never an
 * error. Nothing is cached: each call asks the libraries again.
 */
#include "engine/app/Version.h"

#include <LinearMath/btScalar.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/app/SourceRevision.h"

namespace pc {

namespace {

std::string Dotted(const SDL_version& version) {
  // The SDL_version fields are bytes; std::to_string promotes them to int, so they come out as
  // digits, not characters.
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

// Bullet numbers its versions as 100 * major + minor (324 is 3.24). Its library reports none
// of its own: btGetVersion is inline, the headers' number again.
std::string BulletDotted(int version) {
  // The minor part keeps two digits: 305 gives minor 5 and "3.05", where "3.5" could be taken for
  // 350.
  const int minor = version % 100;
  return std::to_string(version / 100) + "." + (minor < 10 ? "0" : "") + std::to_string(minor);
}

}  // namespace

std::string GameVersion() { return PEBBLECOVE_VERSION; }

std::string SourceRevision() { return PEBBLECOVE_SOURCE_REVISION; }

std::vector<LibraryVersion> LibraryVersions() {
  SDL_version sdlCompiled;
  SDL_VERSION(&sdlCompiled);
  // The macro fills in the headers' numbers, the call asks the library actually loaded; with a
  // shared library the two can differ.
  SDL_version sdlRunning;
  SDL_GetVersion(&sdlRunning);
  SDL_version mixerCompiled;
  SDL_MIXER_VERSION(&mixerCompiled);
  const SDL_version* mixerRunning = Mix_Linked_Version();
  std::string stb;
  for (const auto& [header, version] :
       {std::pair{"stb_image", PEBBLECOVE_STB_IMAGE_VERSION},
        std::pair{"stb_image_write", PEBBLECOVE_STB_IMAGE_WRITE_VERSION},
        std::pair{"stb_truetype", PEBBLECOVE_STB_TRUETYPE_VERSION}}) {
    // A header with an empty version is left out, and the separator depends on what stb already
    // holds, so no stray comma appears.
    if (*version == '\0') continue;
    stb += (stb.empty() ? "" : ", ") + std::string(header) + " " + version;
  }
  return {
      {"SDL2", Dotted(sdlCompiled), Dotted(sdlRunning), true},
      {"SDL2_mixer", Dotted(mixerCompiled), mixerRunning ? Dotted(*mixerRunning) : "", true},
      {"Bullet", BulletDotted(BT_BULLET_VERSION), "", true},
      {"SQLite", SQLITE_VERSION, sqlite3_libversion(), true},
      {"nlohmann-json",
       std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
           std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
           std::to_string(NLOHMANN_JSON_VERSION_PATCH),
       "", false},
      {"glm",
       std::to_string(GLM_VERSION_MAJOR) + "." + std::to_string(GLM_VERSION_MINOR) + "." +
           std::to_string(GLM_VERSION_PATCH) + "." + std::to_string(GLM_VERSION_REVISION),
       "", false},
      {"CLI11", CLI11_VERSION, "", false},
      {"stb", stb, "", false},
  };
}

std::string VersionText() {
  std::string text = "Pebblecove " + GameVersion() + "\n";
  const std::string revision = SourceRevision();
  text += revision.empty() ? "revision unknown (not built from a git checkout)\n"
                           : "revision " + revision + "\n";
  text += "libraries:\n";
  for (const LibraryVersion& library : LibraryVersions()) {
    text += "  " + library.name + " ";
    // The stb row has an empty compiled version when all three of its headers were skipped.
    if (!library.linked) {
      text += (library.compiled.empty() ? "(its headers state no version)" : library.compiled) +
              std::string(" (compiled in)");
    } else if (library.running.empty()) {
      // Bullet always lands here, and SDL2_mixer does if Mix_Linked_Version returned null.
      text += library.compiled + " (linked; the version of its headers, the library states none)";
    } else {
      text += library.running + " (linked; built against " + library.compiled + ")";
    }
    text += "\n";
  }
  return text;
}

}  // namespace pc
