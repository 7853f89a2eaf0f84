/*
 * Fetches templates and texts from the attached world's content library and can remember each
 * answer, misses included. Load looks in hashtable first and goes to LookUp only for a path not
 * kept there; CreateSceneObject builds on Load. ReadConfigFile bypasses both the cache and the
 * lookup count.
 */
#include "game/managers/ResourceMgr.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Mgr {

// Only the pointer is kept, so the world has to outlive its use here. Entries cached earlier stay
// when another world is attached.
void ResourceMgr::Attach(pc::World& world) { world_ = &world; }

ResourceMgr::Entry ResourceMgr::LookUp(std::string_view path, bool wantTemplate) {
  ++lookups_;
  pc::ContentLibrary* content = world_ != nullptr ? world_->Content() : nullptr;
  if (content == nullptr) return std::monostate{};
  if (wantTemplate) {
    if (auto tmpl = content->LoadTemplate(path)) return tmpl;
    return std::monostate{};
  }
  if (auto text = content->ReadText(path)) {
    return std::make_shared<const TextResource>(TextResource{std::move(*text)});
  }
  return std::monostate{};
}

template <class T>
std::shared_ptr<const T> ResourceMgr::Load(std::string_view path, bool cache) {
  const std::string key(path);
  if (auto it = hashtable.find(key); it != hashtable.end()) {
    // Cached: the resource system is not asked again, even when it found nothing.
    if (auto* hit = std::get_if<std::shared_ptr<const T>>(&it->second)) return *hit;
    // Either a remembered miss or an entry of the other type: a path has one entry, so one cached
    // as a text gives null when asked for as a template.
    return nullptr;
  }
  Entry result = LookUp(path, std::is_same_v<T, pc::Template>);
  auto* typed = std::get_if<std::shared_ptr<const T>>(&result);
  std::shared_ptr<const T> found = typed != nullptr ? *typed : nullptr;
  if (!found) pc::Log::Warning("No resource at " + key);
  // The flag governs keeping only; an entry already kept is used either way. An uncached miss is
  // looked up again next time.
  if (cache) {
    hashtable[key] = found ? Entry(found) : Entry(std::monostate{});
    pc::Log::Debug("Resource kept in the cache: " + key);
  }
  return found;
}

// The body of Load is in this file, so other files can link only against the types instantiated
// here.
template std::shared_ptr<const pc::Template> ResourceMgr::Load<pc::Template>(std::string_view,
                                                                             bool);
template std::shared_ptr<const TextResource> ResourceMgr::Load<TextResource>(std::string_view,
                                                                             bool);

pc::SceneObject* ResourceMgr::CreateSceneObject(std::string_view path, pc::Transform* parent,
                                                bool cache) {
  std::shared_ptr<const pc::Template> tmpl = Load<pc::Template>(path, cache);
  pc::SceneObject* object = nullptr;
  if (tmpl && world_ != nullptr) object = world_->Instantiate(*tmpl, parent);
  if (object == nullptr)
    pc::Log::Warning("Could not create an object from the resource at " + std::string(path));
  return object;
}

std::optional<std::string> ResourceMgr::ReadConfigFile(std::string_view filename) {
  pc::ContentLibrary* content = world_ != nullptr ? world_->Content() : nullptr;
  if (content == nullptr) return std::nullopt;
  return content->ReadText("Config/" + std::string(filename));
}

}  // namespace Mgr
