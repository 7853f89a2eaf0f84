#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace pc {

struct FieldInfo {
  std::string name;
  // Reads the JSON value into the component's field; with a null component, only checks.
  std::function<bool(Component*, const nlohmann::json&, BindContext&)> read;
};

struct ComponentTypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  // A default-made instance: lets content validation ask "is this a T?" of a type name.
  std::unique_ptr<Component> prototype;
  std::vector<FieldInfo> fields;

  const FieldInfo* FindField(std::string_view fieldName) const;
};

template <class C>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentTypeInfo& info) : info_(&info) {}

  // `member` may belong to a base class of C, so derived types list inherited fields too.
  template <class F, class B>
  ComponentTypeBuilder& Field(std::string name, F B::*member) {
    static_assert(std::is_base_of_v<B, C>);
    info_->fields.push_back(
        {std::move(name), [member](Component* c, const nlohmann::json& j, BindContext& ctx) {
           F* out = c != nullptr ? &(static_cast<C*>(c)->*member) : nullptr;
           return FieldTraits<F>::Read(j, ctx, out);
         }});
    return *this;
  }

  // A field kept behind a getter and a setter, so that the component hears of what content
  // writes: the value read is handed to the setter, never written past it.
  template <class G, class B, class S, class BS>
  ComponentTypeBuilder& Field(std::string name, G (B::*getter)() const, void (BS::*setter)(S)) {
    static_assert(std::is_base_of_v<B, C> && std::is_base_of_v<BS, C>);
    using F = std::remove_cvref_t<G>;
    info_->fields.push_back(
        {std::move(name),
         [getter, setter](Component* c, const nlohmann::json& j, BindContext& ctx) {
           if (c == nullptr) return FieldTraits<F>::Read(j, ctx, nullptr);
           C& component = *static_cast<C*>(c);
           F value = (component.*getter)();
           if (!FieldTraits<F>::Read(j, ctx, &value)) return false;
           (component.*setter)(std::move(value));
           return true;
         }});
    return *this;
  }

 private:
  ComponentTypeInfo* info_;
};

// Component types that content files may name, with the fields each binds by name.
class ComponentRegistry {
 public:
  template <class C>
  ComponentTypeBuilder<C> Register(std::string name) {
    auto info = std::make_unique<ComponentTypeInfo>();
    info->name = name;
    info->create = [] { return std::make_unique<C>(); };
    info->prototype = std::make_unique<C>();
    ComponentTypeInfo& ref = *info;
    byType_[std::type_index(typeid(C))] = &ref;
    byName_[std::move(name)] = std::move(info);
    return ComponentTypeBuilder<C>(ref);
  }

  const ComponentTypeInfo* Find(std::string_view name) const;
  template <class C>
  const ComponentTypeInfo* FindType() const {
    auto it = byType_.find(std::type_index(typeid(C)));
    return it == byType_.end() ? nullptr : it->second;
  }
  // Registered name of a live component's type, or "" if it was never registered.
  std::string NameOf(const Component& component) const;

  // Tables other modules keep beside the component types, so that content validation can
  // reach them (the UI's click operations). Made on first use; lives with the registry.
  template <class T>
  T& Extension() {
    auto& slot = extensions_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  template <class T>
  const T* FindExtension() const {
    auto it = extensions_.find(std::type_index(typeid(T)));
    return it == extensions_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }

 private:
  std::unordered_map<std::string, std::unique_ptr<ComponentTypeInfo>> byName_;
  std::unordered_map<std::type_index, ComponentTypeInfo*> byType_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
};

}  // namespace pc
