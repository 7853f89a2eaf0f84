#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "game/managers/SingleBase.h"

namespace pc {
class ContentLibrary;
class SceneObject;
class Template;
class Transform;
class World;
}  // namespace pc

namespace Mgr {

// The props the game makes by name from "Prefabs/Prop/".
inline constexpr std::array<std::string_view, 5> kPropTemplates = {
    "Prefabs/Prop/Fish", "Prefabs/Prop/Insect", "Prefabs/Prop/GlassFish",
    "Prefabs/Prop/GlassInsect", "Prefabs/Prop/Money"};

// A text resource under "Config/".
struct TextResource {
  std::string text;
};

// Loads templates and texts by resource path, optionally keeping what it found (or that it
// found nothing) for the rest of the run.
class ResourceMgr : public SingleBase<ResourceMgr> {
 public:
  // The world new objects are built in and whose content folder is read.
  void Attach(pc::World& world);

  // T is pc::Template or TextResource.
  template <class T>
  std::shared_ptr<const T> Load(std::string_view path, bool cache);
  pc::SceneObject* CreateSceneObject(std::string_view path, pc::Transform* parent, bool cache);
  // nullopt when there is no such text.
  std::optional<std::string> ReadConfigFile(std::string_view filename);

  // How often the resource system was asked (the cache exists to keep this low).
  int LookupCount() const { return lookups_; }

 private:
  friend class SingleBase<ResourceMgr>;
  ResourceMgr() = default;

  using Entry = std::variant<std::monostate, std::shared_ptr<const pc::Template>,
                             std::shared_ptr<const TextResource>>;
  Entry LookUp(std::string_view path, bool wantTemplate);

  pc::World* world_ = nullptr;
  std::unordered_map<std::string, Entry> hashtable;
  int lookups_ = 0;
};

}  // namespace Mgr
