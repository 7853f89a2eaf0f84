/*
 * Turns resource paths and scene build indexes into parsed templates, raw JSON or text from under
 * one content root. JSON handed over in memory is looked up before the folder, and parsed
 * templates and scenes, broken ones included, stay in caches that AddTemplateJson and AddSceneJson
 * clear entry by entry. Validation works by loading: ValidateAllBut collects what the loaders log
 * as errors and sets aside paths under given prefixes, then ValidateLater works through those in
 * slices, picking up at laterRead_. ValidateAllBut must therefore come before ValidateLater.
 */
#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/animation/AnimationClip.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/JsonLimits.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTimes.h"

namespace pc {
namespace fs = std::filesystem;

// The registry is kept by address, not copied, so it must outlive the library.
ContentLibrary::ContentLibrary(fs::path root, const ComponentRegistry& registry)
    : root_(std::move(root)), registry_(&registry) {}

ContentLibrary::~ContentLibrary() = default;

// Accepts relative, slash-separated paths whose segments are all real names, so that joining one
// to the root cannot climb out through "..". The empty path is refused.
bool ContentLibrary::IsSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  // The bound is <=, so that a trailing slash is caught: for "a/" the second pass starts at 2,
  // equal to the size, finds an empty segment and refuses the path.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view segment = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<int> ContentLibrary::SceneIndexOf(const fs::path& file) {
  // "<index>-<name>.json", the index a small decimal number; anything else is not a scene of
  // the build.
  const std::string name = file.filename().string();
  const size_t dash = name.find('-');
  // A leading dash leaves no digits before it, so "-1-Shop.json" is refused here.
  if (dash == 0 || dash == std::string::npos || file.extension() != ".json") return std::nullopt;
  int index = 0;
  const char* end = name.data() + dash;
  const auto [stop, failure] = std::from_chars(name.data(), end, index);
  // The number must fill everything before the dash: "12-Dock.json" gives 12, while
  // "12a-Dock.json" stops early and a number too big for an int fails. Leading zeros pass, so
  // "03-Dock.json" and "3-Dock.json" share index 3.
  if (failure != std::errc() || stop != end) return std::nullopt;
  if (index < 0 || index >= kMaxScenes) return std::nullopt;
  return index;
}

bool ContentLibrary::TemplateExists(std::string_view resourcePath) const {
  if (!IsSafeResourcePath(resourcePath)) return false;
  if (memoryTemplates_.find(resourcePath) != memoryTemplates_.end()) return true;
  std::error_code ec;
  // The extension is appended to the text; replacing it on a path would cut a name such as
  // "door.v2" down to "door.json".
  return fs::is_regular_file(root_ / "Resources" / (std::string(resourcePath) + ".json"), ec);
}

// Logs a failure to read or to parse, and leaves its text in `error`, which must not be null here.
std::shared_ptr<const Template> ContentLibrary::ParseFile(const fs::path& file,
                                                          std::string sourceName, bool isScene,
                                                          std::string* error) {
  std::optional<nlohmann::json> json = ReadContentJson(file, sourceName, error);
  if (!json) {
    Log::Error(*error);
    return nullptr;
  }
  auto tmpl = Template::Parse(std::move(*json), sourceName, isScene, *this, *registry_, *error);
  if (!tmpl) Log::Error(*error);
  return tmpl;
}

// Unlike LoadTemplate, takes the path with its extension and looks only in the folder. A refused
// path or an absent file gives nullopt with `error` left empty, which sets them apart from a file
// that could not be read.
std::optional<nlohmann::json> ContentLibrary::ReadJson(std::string_view resourcePath,
                                                       std::string* error) const {
  if (error != nullptr) error->clear();
  if (!IsSafeResourcePath(resourcePath)) return std::nullopt;
  const fs::path file = root_ / "Resources" / std::string(resourcePath);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return ReadContentJson(file, file.string(), error);
}

std::shared_ptr<const Template> ContentLibrary::LoadTemplate(std::string_view resourcePath) {
  // A hit may be null: that is a template already found broken, and it is not parsed again.
  if (auto it = templates_.find(resourcePath); it != templates_.end()) return it->second;
  if (!IsSafeResourcePath(resourcePath)) {
    // Built by appending: "\"" + std::string(...) trips a false -Wrestrict in g++ 12 -O2.
    std::string message = "\"";
    message.append(resourcePath);
    message.append("\" is not a resource path inside the content folder");
    Log::Warning(message);
    return nullptr;
  }
  std::shared_ptr<const Template> tmpl;
  const std::string key(resourcePath);
  std::string error;
  if (auto mem = memoryTemplates_.find(resourcePath); mem != memoryTemplates_.end()) {
    tmpl = Template::Parse(mem->second, key, false, *this, *registry_, error);
    if (!tmpl) Log::Error(error);
  } else {
    const fs::path file = root_ / "Resources" / (key + ".json");
    std::error_code ec;
    // An absent file is neither logged nor remembered, so a later call looks again and finds it if
    // it has been added since.
    if (!fs::is_regular_file(file, ec)) return nullptr;
    tmpl = ParseFile(file, file.string(), false, &error);
  }
  // Broken ones are remembered too, so their error is logged once.
  if (!tmpl) templateErrors_[key] = error;
  templates_[key] = tmpl;
  return tmpl;
}

std::optional<fs::path> ContentLibrary::SceneFile(int buildIndex) const {
  std::error_code ec;
  const fs::path dir = root_ / "Scenes";
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  const std::string prefix = std::to_string(buildIndex) + "-";
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // A file that is not a scene gives nullopt, which equals no index, so it is passed over.
    if (SceneIndexOf(entry.path()) == buildIndex) return entry.path();
  }
  return std::nullopt;
}

std::shared_ptr<const Template> ContentLibrary::LoadScene(int buildIndex) {
  if (auto it = scenes_.find(buildIndex); it != scenes_.end()) return it->second;
  std::shared_ptr<const Template> scene;
  if (auto mem = memoryScenes_.find(buildIndex); mem != memoryScenes_.end()) {
    std::string error;
    scene = Template::Parse(mem->second, "scene " + std::to_string(buildIndex), true, *this,
                            *registry_, error);
    if (!scene) Log::Error(error);
  } else if (auto file = SceneFile(buildIndex)) {
    std::string error;
    scene = ParseFile(*file, file->string(), true, &error);
  } else {
    // Unlike an absent template, an absent scene is an error and its null is cached, so it is
    // logged once, until AddSceneJson clears the entry.
    Log::Error("No scene with build index " + std::to_string(buildIndex) + " in " +
               (root_ / "Scenes").string());
  }
  scenes_[buildIndex] = scene;
  return scene;
}

// One more than the highest index, not the number of scenes: files 0 and 4 give 5, gaps included.
int ContentLibrary::SceneCountInBuild() const {
  int count = 0;
  for (const auto& [index, json] : memoryScenes_) count = std::max(count, index + 1);
  std::error_code ec;
  const fs::path dir = root_ / "Scenes";
  if (!fs::is_directory(dir, ec)) return count;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (const std::optional<int> index = SceneIndexOf(entry.path())) {
      count = std::max(count, *index + 1);
    }
  }
  return count;
}

std::optional<std::string> ContentLibrary::ReadText(std::string_view resourcePath) const {
  if (!IsSafeResourcePath(resourcePath)) return std::nullopt;
  const fs::path base = root_ / "Resources" / std::string(resourcePath);
  std::error_code ec;
  fs::path file = base;
  // An exact file name wins; only without one is the folder searched by stem.
  if (!fs::is_regular_file(file, ec)) {
    // Named without its extension: take the first file of that name.
    file.clear();
    const fs::path dir = base.parent_path();
    if (fs::is_directory(dir, ec)) {
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        // The stem drops just the last extension, so "notes" matches "notes.txt" but not
        // "notes.en.txt".
        if (entry.is_regular_file(ec) && entry.path().stem() == base.filename()) {
          file = entry.path();
          break;
        }
      }
    }
    if (file.empty()) return std::nullopt;
  }
  std::string problem;
  std::optional<std::string> text =
      ReadCappedFile(file, kMaxContentFileBytes, file.string(), &problem);
  // Logged as a warning, which the error sink in ValidateAllBut does not collect.
  if (!text) Log::Warning(problem);
  return text;
}

void ContentLibrary::AddTemplateJson(std::string resourcePath, nlohmann::json json) {
  // Erased before the path is moved from on the next line. Holders of the old template keep it;
  // the next LoadTemplate parses the new JSON.
  templates_.erase(resourcePath);
  memoryTemplates_[std::move(resourcePath)] = std::move(json);
}

void ContentLibrary::AddSceneJson(int buildIndex, nlohmann::json json) {
  // Also forgets a null remembered from an earlier failed load.
  scenes_.erase(buildIndex);
  memoryScenes_[buildIndex] = std::move(json);
}

std::vector<std::string> ContentLibrary::SceneIndicesTakenTwice() const {
  // An ordered map, so the messages come out in index order.
  std::map<int, std::vector<std::string>> files;
  std::error_code ec;
  const fs::path dir = root_ / "Scenes";
  if (!fs::is_directory(dir, ec)) return {};
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (const std::optional<int> index = SceneIndexOf(entry.path())) {
      files[*index].push_back(entry.path().filename().string());
    }
  }
  // Which of two files with one index is loaded would follow the folder's listing order, so
  // a build would boot on one machine and not on another: neither is taken.
  std::vector<std::string> lines;
  for (auto& [index, names] : files) {
    if (names.size() < 2) continue;
    // Sorted so that the message reads the same whatever order the folder lists its files in.
    std::sort(names.begin(), names.end());
    std::string line = dir.string() + ": ";
    for (size_t i = 0; i < names.size(); ++i) {
      // Joins two names as "a and b" and three as "a, b and c".
      if (i > 0) line += i + 1 == names.size() ? " and " : ", ";
      line += names[i];
    }
    line += names.size() == 2 ? " both" : " all";
    line += " have build index " + std::to_string(index) + "; a scene needs an index of its own";
    lines.push_back(std::move(line));
  }
  return lines;
}

bool ContentLibrary::IsClip(std::string_view path) { return path.rfind("Clips/", 0) == 0; }

// Returns the fault instead of logging it, so callers add it to their list themselves. The path
// must already have passed IsClip.
std::optional<std::string> ContentLibrary::ClipFault(const std::string& path) const {
  // Clips are read by the animation module on first play; they are read here the same way, so
  // a broken one stops the start instead of a character standing still.
  const std::string file = path + ".json";
  std::string problem;
  std::optional<nlohmann::json> json = ReadJson(file, &problem);
  if (!json) return problem;
  std::string clipError;
  // Drops the six characters of "Clips/", so the clip is named by the rest of its path.
  if (!AnimationClip::FromJson(path.substr(6), *json, &clipError)) {
    return (root_ / "Resources" / file).string() + ": " + clipError;
  }
  return std::nullopt;
}

std::vector<std::string> ContentLibrary::ValidateAll() {
  // With no prefixes nothing is set aside, so the whole check happens in this call.
  std::vector<std::string> errors = ValidateAllBut({});
  bool done = false;
  for (std::string& line : ValidateLater(later_.size(), &done)) errors.push_back(std::move(line));
  return errors;
}

// Checks at most `most` of the paths set aside and returns only the faults of this slice; `done`
// may be null.
std::vector<std::string> ContentLibrary::ValidateLater(size_t most, bool* done) {
  std::vector<std::string> errors;
  for (; most > 0 && laterRead_ < later_.size(); --most) {
    const std::string& path = later_[laterRead_++];
    if (IsClip(path)) {
      if (std::optional<std::string> fault = ClipFault(path)) errors.push_back(*fault);
    } else if (LoadTemplate(path) == nullptr) {
      // Read now, or earlier by whoever asked for it: its error was logged then, and is kept.
      auto error = templateErrors_.find(path);
      // No kept error means the file has gone since it was listed, and nothing is reported.
      if (error != templateErrors_.end()) errors.push_back(error->second);
    }
  }
  if (done != nullptr) *done = laterRead_ == later_.size();
  return errors;
}

std::vector<std::string> ContentLibrary::ValidateAllBut(const std::vector<std::string>& later) {
  // A new run drops whatever an earlier one had set aside and not yet read.
  later_.clear();
  laterRead_ = 0;
  std::vector<std::string> errors;
  // LoadScene and LoadTemplate return only null on failure, so their messages are caught from the
  // log. The sink writes to a local list and must be removed before this function returns.
  const int sink = Log::AddSink([&](const LogLine& line) {
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  });
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) {
    errors.push_back(root_.string() + ": not a content folder");
  } else {
    for (std::string& line : SceneIndicesTakenTwice()) errors.push_back(std::move(line));
    const int scenes = SceneCountInBuild();
    // Runs over gaps too, so with files 0 and 2 the missing scene 1 is reported.
    for (int i = 0; i < scenes; ++i) LoadScene(i);
    const fs::path resources = root_ / "Resources";
    if (fs::is_directory(resources, ec)) {
      for (const auto& entry : fs::recursive_directory_iterator(resources, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
        fs::path rel = fs::relative(entry.path(), resources, ec);
        rel.replace_extension();
        // Forward slashes on every platform: the prefix tests rely on them, and IsSafeResourcePath
        // refuses backslashes. "Resources/UI/Shop.json" becomes "UI/Shop".
        const std::string path = rel.generic_string();
        // Config texts are read as text, not as templates.
        if (path.rfind("Config/", 0) == 0) continue;
        if (std::any_of(later.begin(), later.end(),
                        [&](const std::string& prefix) { return path.rfind(prefix, 0) == 0; })) {
          // Tested before IsClip, so clips can be put off as well as templates.
          later_.push_back(path);
          continue;
        }
        if (IsClip(path)) {
          if (std::optional<std::string> fault = ClipFault(path)) errors.push_back(*fault);
          continue;
        }
        LoadTemplate(path);
      }
    }
  }
  Log::RemoveSink(sink);
  return errors;
}

}  // namespace pc
