/*
 * Connects clicks described in JSON to C++ operations by name. The registry lives as an extension
 * of the ComponentRegistry; reading a binding looks up its operation and resolves its target, and
 * Invoke later runs the one on the other. Operations must be registered before a template naming
 * them is read, or the read fails.
 */
#include "engine/ui/ClickRegistry.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace pc {

ClickRegistry& ClickRegistry::Of(ComponentRegistry& registry) {
  return registry.Extension<ClickRegistry>();
}

const ClickRegistry* ClickRegistry::Find(const ComponentRegistry& registry) {
  return registry.FindExtension<ClickRegistry>();
}

std::shared_ptr<const ClickOperation> ClickRegistry::Find(std::string_view name) const {
  auto it = operations_.find(name);
  return it == operations_.end() ? nullptr : it->second;
}

// The target is looked up on each call, since it may be destroyed after the binding was read. A
// binding that was never filled in has no operation and ends in the same warning.
void ClickBinding::Invoke() const {
  Component* component = target.Get();
  if (operation == nullptr || component == nullptr) {
    Log::Warning(source + ": the target of " + operationName + " is gone; click ignored");
    return;
  }
  operation->invoke(*component);
}

bool FieldTraits<ClickBinding>::Read(const nlohmann::json& j, BindContext& ctx, ClickBinding* out) {
  if (!j.is_object()) {
    return ctx.Fail("expected {\"target\": path, \"component\": type, \"method\": name}");
  }
  std::string targetPath = ".";
  std::string component;
  std::string method;
  // An unknown key is an error rather than ignored, so a misspelt one is reported when the
  // template is read.
  for (const auto& [key, value] : j.items()) {
    std::string* slot = key == "target"      ? &targetPath
                        : key == "component" ? &component
                        : key == "method"    ? &method
                                             : nullptr;
    if (slot == nullptr) return ctx.Fail("unknown key \"" + key + "\" (target, component, method)");
    if (!value.is_string()) return ctx.Fail("\"" + key + "\" expects a string");
    *slot = value.get<std::string>();
  }
  if (component.empty() || method.empty())
    return ctx.Fail("a click binding names a component and a method");

  const std::string name = component + "." + method;
  // A missing registry or extension ends in the same error as an unregistered name.
  const ClickRegistry* clicks =
      ctx.registry != nullptr ? ClickRegistry::Find(*ctx.registry) : nullptr;
  std::shared_ptr<const ClickOperation> operation =
      clicks != nullptr ? clicks->Find(name) : nullptr;
  if (operation == nullptr) return ctx.Fail("no click operation \"" + name + "\"");
  const TemplateNode* node = ctx.ResolveNode(targetPath);
  if (node == nullptr) return ctx.Fail("no object \"" + targetPath + "\" in this template");
  // Validation checks the template's node for a matching component and leaves out untouched.
  if (ctx.Validating()) {
    if (!ctx.NodeHasComponent(node, operation->isA)) {
      return ctx.Fail("object \"" + targetPath + "\" has no " + component + " for " + name);
    }
    return true;
  }
  if (out != nullptr) {
    // This line still needs operation->isA, so it must come before the move below. The same isA
    // test is what makes the static_cast inside invoke valid for this component.
    out->target = Ref<Component>(ctx.BuiltComponent(node, operation->isA));
    out->operation = std::move(operation);
    out->operationName = name;
    out->source =
        (ctx.tmpl != nullptr ? ctx.tmpl->SourceName() : std::string("?")) + ": " + ctx.path;
  }
  return true;
}

}  // namespace pc
