#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pc {

class ComponentRegistry;

// A public operation a button may run: "UpgradePanel.OnCloseClick".
struct ClickOperation {
  std::string name;
  // Whether a component is of the operation's type (or derived from it).
  bool (*isA)(const Component*) = nullptr;
  std::function<void(Component&)> invoke;
};

// The click operations that templates may name, kept beside the component types so that a
// template naming an unknown one is refused when it is read. Game code registers its
// panels' operations with the components.
class ClickRegistry {
 public:
  static ClickRegistry& Of(ComponentRegistry& registry);
  static const ClickRegistry* Find(const ComponentRegistry& registry);

  template <class T>
  void Register(const std::string& typeName, const std::string& method, void (T::*fn)()) {
    Register<T>(typeName, method, std::function<void(T&)>([fn](T& t) { (t.*fn)(); }));
  }
  template <class T>
  void Register(const std::string& typeName, const std::string& method,
                std::function<void(T&)> fn) {
    auto op = std::make_shared<ClickOperation>();
    op->name = typeName + "." + method;
    op->isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    op->invoke = [fn = std::move(fn)](Component& c) { fn(static_cast<T&>(c)); };
    operations_[op->name] = std::move(op);
  }

  // By "Type.Method"; nullptr if none.
  std::shared_ptr<const ClickOperation> Find(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<const ClickOperation>, std::less<>> operations_;
};

// One entry of a button's `onClick` list in a template:
//   {"target": "Panel", "component": "UpgradePanel", "method": "OnCloseClick"}
// `target` is a path inside the template ("." or absent for its root). The operation and a
// component of its type on the target are checked when the template is read.
struct ClickBinding {
  Ref<Component> target;
  std::shared_ptr<const ClickOperation> operation;
  std::string operationName;
  // "<file>: <json path>", for the warning when the binding cannot run.
  std::string source;

  // Runs the operation on the target; a binding whose target is gone warns and does nothing.
  void Invoke() const;
};

template <>
struct FieldTraits<ClickBinding> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, ClickBinding* out);
};

}  // namespace pc
