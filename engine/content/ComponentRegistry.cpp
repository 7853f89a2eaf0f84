/*
 * Finds registered component types by name or by a live object's type.
 */
#include "engine/content/ComponentRegistry.h"

namespace pc {

const FieldInfo* ComponentTypeInfo::FindField(std::string_view fieldName) const {
  for (const FieldInfo& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

std::string ComponentRegistry::NameOf(const Component& component) const {
  // The lookup uses the object's most derived type, so an unregistered subclass is not found under
  // its base.
  auto it = byType_.find(std::type_index(typeid(component)));
  return it == byType_.end() ? std::string() : it->second->name;
}

}  // namespace pc
