#include "engine/app/Runner.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace pc {
namespace {

std::atomic<bool> g_quitSignal{false};

void OnSignal(int /*signal*/) { g_quitSignal = true; }

int Fail(const std::string& message) {
  std::fprintf(stderr, "pebblecove: %s\n", message.c_str());
  return 2;
}

// Everything a flag names must be usable before the save file is touched.
std::string CheckFiles(const Options& options) {
  std::error_code ec;
  if (!options.script.empty() && !std::filesystem::is_regular_file(options.script, ec)) {
    return "cannot read script " + options.script.string();
  }
  if (!options.script.empty() && !std::ifstream(options.script)) {
    return "cannot read script " + options.script.string();
  }
  if (!options.dumpState.empty()) {
    const auto dir = std::filesystem::absolute(options.dumpState, ec).parent_path();
    if (!std::filesystem::is_directory(dir, ec)) {
      return "cannot write state dump " + options.dumpState.string() + ": no folder " +
             dir.string();
    }
  }
  if (!std::filesystem::is_directory(options.contentDir, ec)) {
    return "cannot read content folder " + options.contentDir.string();
  }
  return {};
}

bool WriteDump(GameSession& session, const std::filesystem::path& file) {
  std::ofstream out(file);
  if (!out) return false;
  out << session.DumpState().dump(2) << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int RunGame(int argc, char** argv, const std::filesystem::path& defaultContent,
            const GameHooks& hooks) {
  std::string error;
  bool exitNow = false;
  std::optional<Options> options = ParseOptions(argc, argv, defaultContent, error, exitNow);
  if (exitNow) {
    std::printf("%s", error.c_str());
    return 0;
  }
  if (!options) return Fail(error);
  if (std::string problem = CheckFiles(*options); !problem.empty()) return Fail(problem);
  if (!options->headless) {
    // The window arrives with the renderer; until then the game plays headless.
    Log::Warning("No renderer in this build yet; running headless");
    options->headless = true;
  }

  std::unique_ptr<GameSession> session = GameSession::Create(*options, hooks, error);
  if (!session) return Fail(error);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!session->Boot())
    return Fail("cannot load the boot scene from " + options->contentDir.string());

  const double limit = options->seconds.value_or(1e300);
  session->RunFor(limit, [] { return g_quitSignal.load(); });
  session->Quit();

  int status = 0;
  if (!options->dumpState.empty() && !WriteDump(*session, options->dumpState)) {
    std::fprintf(stderr, "pebblecove: cannot write state dump %s\n",
                 options->dumpState.string().c_str());
    status = 1;
  }
  session.reset();
  return status;
}

}  // namespace pc
