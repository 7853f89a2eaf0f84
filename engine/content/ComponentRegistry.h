#pragma once

#include <cstddef>
#include <cstring>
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

// A field's reader is a plain function, handed back the member it binds from `member`: a
// wrapped closure per field would carry its own type record, and there are hundreds of fields.
struct FieldInfo {
  using Reader = bool (*)(const FieldInfo& field, Component* component, const nlohmann::json& j,
                          BindContext& ctx);

  std::string name;
  Reader reader = nullptr;
  // The member pointer (or the getter and setter) the reader binds, as bytes.
  alignas(std::max_align_t) unsigned char member[4 * sizeof(void*)] = {};

  // Reads the JSON value into the component's field; with a null component, only checks.
  bool read(Component* component, const nlohmann::json& j, BindContext& ctx) const {
    return reader(*this, component, j, ctx);
  }

  template <class M>
  void Keep(const M& m) {
    static_assert(sizeof(M) <= sizeof(member) && std::is_trivially_copyable_v<M>);
    std::memcpy(member, &m, sizeof(M));
  }
  template <class M>
  M Kept() const {
    M m;
    std::memcpy(&m, member, sizeof(M));
    return m;
  }
};

struct ComponentTypeInfo {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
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
    using Member = F B::*;
    FieldInfo field;
    field.name = std::move(name);
    field.Keep(member);
    field.reader = [](const FieldInfo& self, Component* c, const nlohmann::json& j,
                      BindContext& ctx) {
      F* out = c != nullptr ? &(static_cast<C*>(c)->*self.Kept<Member>()) : nullptr;
      return FieldTraits<F>::Read(j, ctx, out);
    };
    info_->fields.push_back(std::move(field));
    return *this;
  }

  // A field kept behind a getter and a setter, so that the component hears of what content
  // writes: the value read is handed to the setter, never written past it.
  template <class G, class B, class S, class BS>
  ComponentTypeBuilder& Field(std::string name, G (B::*getter)() const, void (BS::*setter)(S)) {
    static_assert(std::is_base_of_v<B, C> && std::is_base_of_v<BS, C>);
    using F = std::remove_cvref_t<G>;
    struct Accessors {
      G (B::*getter)() const;
      void (BS::*setter)(S);
    };
    FieldInfo field;
    field.name = std::move(name);
    field.Keep(Accessors{getter, setter});
    field.reader = [](const FieldInfo& self, Component* c, const nlohmann::json& j,
                      BindContext& ctx) {
      if (c == nullptr) return FieldTraits<F>::Read(j, ctx, nullptr);
      const auto accessors = self.Kept<Accessors>();
      C& component = *static_cast<C*>(c);
      F value = (component.*accessors.getter)();
      if (!FieldTraits<F>::Read(j, ctx, &value)) return false;
      (component.*accessors.setter)(std::move(value));
      return true;
    };
    info_->fields.push_back(std::move(field));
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
    info->create = []() -> std::unique_ptr<Component> { return std::make_unique<C>(); };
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
