#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"

namespace pc {

class ContentLibrary;

// The clips of a run, read on first use from "Resources/Clips/<name>.json" and kept. The
// start-up check has read every clip file already (ContentLibrary::ValidateAll); one that is
// missing or broken all the same (named by no file, changed since) is warned about once,
// naming the clip or its file, and then reads as null: the players that ask for it play
// nothing for it and carry on.
class ClipLibrary {
 public:
  explicit ClipLibrary(const ContentLibrary* content) : content_(content) {}

  std::shared_ptr<const AnimationClip> Find(std::string_view name);

  // Clips made in code or in memory (tests, tools); they take precedence over files.
  void Add(AnimationClip clip);
  // Parses `json` as the clip `name`; a broken one is warned about and stored as null.
  void AddJson(const std::string& name, const nlohmann::json& json);

  static std::string ResourcePath(std::string_view name) {
    return "Clips/" + std::string(name) + ".json";
  }

 private:
  std::shared_ptr<const AnimationClip> Load(const std::string& name);
  std::shared_ptr<const AnimationClip> Parse(const std::string& name, const nlohmann::json& json,
                                             const std::string& fileName);

  const ContentLibrary* content_;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

}  // namespace pc
