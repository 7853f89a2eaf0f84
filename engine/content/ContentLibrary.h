#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class ComponentRegistry;
class Template;

// The content folder: scenes "Scenes/<index>-<name>.json" and resources
// "Resources/<path>.json" (templates) or "Resources/<path>[.ext]" (texts). Parsed templates
// are kept for the whole run.
class ContentLibrary {
 public:
  ContentLibrary(std::filesystem::path root, const ComponentRegistry& registry);
  ~ContentLibrary();

  const std::filesystem::path& Root() const { return root_; }
  const ComponentRegistry& Registry() const { return *registry_; }

  // nullptr when there is no such template (quietly) or when it is broken (logged once).
  std::shared_ptr<const Template> LoadTemplate(std::string_view resourcePath);
  bool TemplateExists(std::string_view resourcePath) const;
  std::shared_ptr<const Template> LoadScene(int buildIndex);
  // Highest build index + 1 of the scene files present.
  int SceneCountInBuild() const;
  // A text resource; the name may carry its extension or not.
  std::optional<std::string> ReadText(std::string_view resourcePath) const;
  // A JSON resource named with its extension, read within the content file limits. Nothing
  // with *error empty when there is no such file, or with *error naming the file and what is
  // wrong when it cannot be used.
  std::optional<nlohmann::json> ReadJson(std::string_view resourcePath, std::string* error) const;

  // In-memory content for tests and tools; takes precedence over files.
  void AddTemplateJson(std::string resourcePath, nlohmann::json json);
  void AddSceneJson(int buildIndex, nlohmann::json json);

  // Reads every scene, template and clip; returns one line per broken file, and one per
  // build index that more than one scene file claims.
  std::vector<std::string> ValidateAll();
  // The same, but the templates and clips whose resource paths start with one of `later`
  // (such as "Levels/") are only listed, for ValidateLater: what a start needs before its first
  // frame is checked first.
  std::vector<std::string> ValidateAllBut(const std::vector<std::string>& later);
  // Reads up to `most` of the files ValidateAllBut left, in its order; one line per broken
  // one, whether it is read here or was asked for (and warned about) since. `*done` is true
  // once none is left.
  std::vector<std::string> ValidateLater(size_t most, bool* done);

  // Resource paths are relative, with no "..", no backslash and no empty segment, so that
  // content can never name a file outside the content folder.
  static bool IsSafeResourcePath(std::string_view path);

  // Scenes are numbered from 0 to kMaxScenes - 1 by the start of their file names.
  static constexpr int kMaxScenes = 1000;
  static std::optional<int> SceneIndexOf(const std::filesystem::path& file);

 private:
  std::optional<std::filesystem::path> SceneFile(int buildIndex) const;
  std::vector<std::string> SceneIndicesTakenTwice() const;
  // "Clips/<name>": read as a clip, not as a template.
  static bool IsClip(std::string_view path);
  // The line a broken clip is refused with; nothing for a sound one.
  std::optional<std::string> ClipFault(const std::string& path) const;
  std::shared_ptr<const Template> ParseFile(const std::filesystem::path& file,
                                            std::string sourceName, bool isScene,
                                            std::string* error);

  std::filesystem::path root_;
  const ComponentRegistry* registry_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
  std::map<int, std::shared_ptr<const Template>> scenes_;
  std::map<std::string, nlohmann::json, std::less<>> memoryTemplates_;
  std::map<int, nlohmann::json> memoryScenes_;
  // The line each broken template was refused with (it is logged once, when first asked for).
  std::map<std::string, std::string, std::less<>> templateErrors_;
  // Templates ValidateAllBut left for ValidateLater, and how many of them it has read.
  std::vector<std::string> later_;
  size_t laterRead_ = 0;
};

}  // namespace pc
