/*
 * Answers clip names from one map of shared, read-only clips. A name not yet in the map goes
 * through Load, which reads the file, and Parse, which converts its JSON; the result, null
 * included, is stored under that name. Add and AddJson write to the same map, so a name they
 * filled is answered without reading a file.
 */
#include "engine/animation/ClipLibrary.h"

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"

namespace pc {

std::shared_ptr<const AnimationClip> ClipLibrary::Find(std::string_view name) {
  auto it = clips_.find(name);
  // A stored null is a hit too, so a broken clip is neither read nor warned about again.
  if (it != clips_.end()) return it->second;
  std::string key(name);
  auto clip = Load(key);
  clips_[key] = clip;
  return clip;
}

void ClipLibrary::Add(AnimationClip clip) {
  // Copied out first, because the move below takes the clip's name along with the rest.
  std::string name = clip.name;
  clips_[name] = std::make_shared<const AnimationClip>(std::move(clip));
}

void ClipLibrary::AddJson(const std::string& name, const nlohmann::json& json) {
  std::string error;
  auto clip = AnimationClip::FromJson(name, json, &error);
  if (!clip) {
    Log::Warning("Animation clip \"" + name + "\": " + error + "; the clip plays nothing");
    clips_[name] = nullptr;
    return;
  }
  Add(std::move(*clip));
}

std::shared_ptr<const AnimationClip> ClipLibrary::Load(const std::string& name) {
  const std::string path = ResourcePath(name);
  // An empty name would still give a path, "Clips/.json", so it is refused separately.
  if (name.empty() || !ContentLibrary::IsSafeResourcePath(path)) {
    Log::Warning("Animation clip \"" + name + "\" is not a usable clip name; it plays nothing");
    return nullptr;
  }
  std::optional<nlohmann::json> json;
  std::string problem;
  std::string fileName = "Resources/" + path;
  // With no content library, json and problem both stay empty and the name ends in the
  // unknown-clip warning below.
  if (content_ != nullptr) {
    fileName = (content_->Root() / "Resources" / path).string();
    json = content_->ReadJson(path, &problem);
  }
  if (!json) {
    if (!problem.empty()) {
      // Too big, too deep or not JSON: the same limits as every other content file.
      Log::Warning("Animation clip file " + problem + "; the clip \"" + name + "\" plays nothing");
    } else {
      Log::Warning("Unknown animation clip \"" + name + "\" (no file " + fileName +
                   "); it plays nothing");
    }
    return nullptr;
  }
  return Parse(name, *json, fileName);
}

std::shared_ptr<const AnimationClip> ClipLibrary::Parse(const std::string& name,
                                                        const nlohmann::json& json,
                                                        const std::string& fileName) {
  std::string error;
  auto clip = AnimationClip::FromJson(name, json, &error);
  if (!clip) {
    Log::Warning("Animation clip file " + fileName + ": " + error + "; the clip \"" + name +
                 "\" plays nothing");
    return nullptr;
  }
  return std::make_shared<const AnimationClip>(std::move(*clip));
}

}  // namespace pc
