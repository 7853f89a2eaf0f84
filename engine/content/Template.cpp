/*
 * Turns a JSON document into a tree of template nodes and that tree into scene objects. Parse has
 * NodeReader check the shape and fill the nodes, then runs Validate over the component fields once
 * the whole tree stands. Build later makes objects from the finished nodes and runs the same field
 * readers again, this time writing into the new components. Both passes rely on a component's
 * `readers` list running in step with its `fields`. The first fault met while parsing ends it with
 * an error line and no template.
 */
#include "engine/content/Template.h"

#include <unordered_map>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace pc {
namespace {

using nlohmann::json;

// Reads one node and its subtree; only the shape of the JSON is checked here, the fields of
// components are checked once the whole tree exists (they may refer to any node). The
// component entries are moved out of the document, which is thrown away after, and a key's
// JSON path is only spelled out where it is kept or named in an error.
class NodeReader {
 public:
  // Both references are kept, so the registry and the error string must outlive the reader.
  NodeReader(const ComponentRegistry& registry, std::string& error)
      : registry_(registry), error_(error) {}

  // Calls itself for each child, extending the path as it goes, as in
  // "$.children[0].components[1]". Any failure below returns null all the way up, so a half-read
  // tree never leaves here. `j` is spent afterwards, since component values are moved out of it.
  std::unique_ptr<TemplateNode> Read(json& j, const std::string& path) {
    if (!j.is_object()) return Fail(path, "expected an object");
    auto node = std::make_unique<TemplateNode>();
    node->jsonPath = path;
    for (auto& [key, value] : j.items()) {
      // `key` is a structured binding, so it is captured through a reference of its own, which
      // C++17 requires.
      const auto at = [&path, &key = key] { return path + "." + key; };
      if (key == "name") {
        if (!value.is_string()) return Fail(at(), "expected a string");
        node->name = value.get<std::string>();
      } else if (key == "tag") {
        if (!value.is_string()) return Fail(at(), "expected a string");
        node->tag = value.get<std::string>();
      } else if (key == "layer") {
        if (!value.is_number_integer()) return Fail(at(), "expected a whole number");
        node->layer = value.get<int>();
      } else if (key == "active") {
        if (!value.is_boolean()) return Fail(at(), "expected true or false");
        node->active = value.get<bool>();
      } else if (key == "transform") {
        // Gets the node's path rather than at(), because ReadTransform adds ".transform" itself.
        if (!ReadTransform(value, path, *node)) return nullptr;
      } else if (key == "rect") {
        // A UI rectangle is the "UIRect" component written in a shorter way.
        json entry = std::move(value);
        if (!entry.is_object()) return Fail(at(), "expected an object");
        // Overwrites any "type" written inside the rectangle.
        entry["type"] = "UIRect";
        // Placed in front because JSON object keys are visited in sorted order: "components" comes
        // before "rect", so appending would put the rectangle last.
        if (!ReadComponent(entry, at(), *node, true)) return nullptr;
      } else if (key == "components") {
        if (!value.is_array()) return Fail(at(), "expected a list");
        const std::string list = at();
        for (size_t i = 0; i < value.size(); ++i) {
          if (!ReadComponent(value[i], list + "[" + std::to_string(i) + "]", *node, false)) {
            return nullptr;
          }
        }
      } else if (key == "children") {
        if (!value.is_array()) return Fail(at(), "expected a list");
        const std::string list = at();
        for (size_t i = 0; i < value.size(); ++i) {
          auto child = Read(value[i], list + "[" + std::to_string(i) + "]");
          if (!child) return nullptr;
          node->children.push_back(std::move(child));
        }
      } else {
        return Fail(at(), "unknown key \"" + key + "\"");
      }
    }
    // Tested after the loop, since the name may come after other keys. A missing name and an empty
    // one are refused alike.
    if (node->name.empty()) return Fail(path, "an object needs a \"name\"");
    return node;
  }

 private:
  // The null return lets Read fail in one statement; the helpers that return bool ignore it and
  // return false themselves.
  std::unique_ptr<TemplateNode> Fail(const std::string& path, const std::string& message) {
    error_ = path + ": " + message;
    return nullptr;
  }

  template <class PathFn>
  bool ReadVec3(const json& j, const PathFn& path, Vec3& out) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number()) {
      Fail(path(), "expected [x, y, z]");
      return false;
    }
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
  }

  // `nodePath` is the path of the node the transform belongs to.
  bool ReadTransform(const json& j, const std::string& nodePath, TemplateNode& node) {
    const auto path = [&nodePath] { return nodePath + ".transform"; };
    if (!j.is_object()) {
      Fail(path(), "expected an object");
      return false;
    }
    for (const auto& [key, value] : j.items()) {
      const auto at = [&path, &key = key] { return path() + "." + key; };
      Vec3* target = key == "position"   ? &node.position
                     : key == "rotation" ? &node.euler
                     : key == "scale"    ? &node.scale
                                         : nullptr;
      if (target == nullptr) {
        Fail(at(), "unknown key \"" + key + "\" (position, rotation, scale)");
        return false;
      }
      // A lone number is accepted for scale only; position and rotation need all three values.
      if (value.is_number() && key == "scale") {
        node.scale = Vec3(value.get<float>());
      } else if (!ReadVec3(value, at, *target)) {
        return false;
      }
    }
    return true;
  }

  // The type is looked up first because the other keys are checked against its fields. "type" and
  // "enabled" are handled here, and what remains goes into c.fields. `node` gains the component
  // only when all of it was accepted.
  bool ReadComponent(json& j, const std::string& path, TemplateNode& node, bool front) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      Fail(path, "a component is an object with a \"type\"");
      return false;
    }
    TemplateComponent c;
    const std::string typeName = j["type"].get<std::string>();
    c.type = registry_.Find(typeName);
    c.jsonPath = path;
    if (c.type == nullptr) {
      Fail(path + ".type", "unknown component type \"" + typeName + "\"");
      return false;
    }
    for (auto& [key, value] : j.items()) {
      if (key == "type") continue;
      if (key == "enabled") {
        if (!value.is_boolean()) {
          Fail(path + ".enabled", "expected true or false");
          return false;
        }
        c.enabled = value.get<bool>();
        continue;
      }
      // Refusing unknown keys here also ensures that the readers gathered below are not null.
      if (c.type->FindField(key) == nullptr) {
        Fail(path + "." + key, "unknown field \"" + key + "\" of " + typeName);
        return false;
      }
      c.fields[key] = std::move(value);
    }
    // The readers of the fields, in the order the fields are kept, so that checking and
    // building look none of them up by name again.
    for (const auto& [key, value] : c.fields.items()) c.readers.push_back(c.type->FindField(key));
    if (front) {
      node.components.insert(node.components.begin(), std::move(c));
    } else {
      node.components.push_back(std::move(c));
    }
    return true;
  }

  const ComponentRegistry& registry_;
  std::string& error_;
};

// "<component's path>.<key>" written over the last one, in place.
void SetFieldPath(std::string& path, const std::string& component, const std::string& key) {
  path.assign(component);
  path += '.';
  path += key;
}

// Visits a node before its children. `fn` has no way to stop the walk.
template <class Fn>
void ForEachNode(const TemplateNode& node, const Fn& fn) {
  fn(node);
  for (const auto& child : node.children) ForEachNode(*child, fn);
}

}  // namespace

// A friend of SceneObject: builds the tree while it is still outside the scene.
std::unique_ptr<SceneObject> Template::BuildNode(World& world, const TemplateNode& node,
                                                 BuiltMap& built) {
  auto object = std::make_unique<SceneObject>(world, node.name);
  object->SetTag(node.tag);
  object->SetLayer(node.layer);
  Transform& t = object->GetTransform();
  t.SetLocalPosition(node.position);
  t.SetLocalEulerAngles(node.euler);
  t.SetLocalScale(node.scale);
  // The node's address is the key by which references find their object in Build's second pass.
  built[&node] = object.get();
  // Components are added in node order with their fields still unread. Build pairs them with the
  // node's entries by index, so this order must be kept.
  for (const TemplateComponent& c : node.components) {
    Component& component = object->AddComponent(c.type->create());
    component.SetEnabled(c.enabled);
  }
  object->activeSelf_ = node.active;
  for (const auto& child : node.children) {
    std::unique_ptr<SceneObject> builtChild = BuildNode(world, *child, built);
    // The child holds a plain pointer to its parent. It stays good when `object` is returned,
    // because moving a unique_ptr does not move the object.
    builtChild->parent_ = object.get();
    // The child was set up without a parent, so a world transform worked out before this link
    // would no longer hold.
    builtChild->GetTransform().MarkWorldStale();
    object->children_.push_back(std::move(builtChild));
  }
  return object;
}

// Leaves the caller's document intact by parsing a copy. The std::move matters: passing `copy` as
// an lvalue would pick this overload again and recurse without end.
std::shared_ptr<Template> Template::Parse(const json& json, std::string sourceName, bool isScene,
                                          ContentLibrary& content,
                                          const ComponentRegistry& registry, std::string& error) {
  nlohmann::json copy = json;
  return Parse(std::move(copy), std::move(sourceName), isScene, content, registry, error);
}

// Consumes `json`. Errors read "<source>: <JSON path>: <message>", with the source name added here
// because NodeReader and Validate know only the path.
std::shared_ptr<Template> Template::Parse(json&& json, std::string sourceName, bool isScene,
                                          ContentLibrary& content,
                                          const ComponentRegistry& registry, std::string& error) {
  auto tmpl = std::make_shared<Template>();
  tmpl->sourceName_ = std::move(sourceName);
  tmpl->isScene_ = isScene;
  // The content library and the registry are kept as plain pointers and used again by Build, so
  // both must outlive the template.
  tmpl->content_ = &content;
  tmpl->registry_ = &registry;
  NodeReader reader(registry, error);
  if (isScene) {
    if (!json.is_object() || !json.contains("roots") || !json["roots"].is_array()) {
      error = tmpl->sourceName_ + ": $: a scene is an object with a \"roots\" list";
      return nullptr;
    }
    tmpl->name_ = json.value("name", std::string());
    auto& roots = json["roots"];
    for (size_t i = 0; i < roots.size(); ++i) {
      auto node = reader.Read(roots[i], "$.roots[" + std::to_string(i) + "]");
      if (!node) {
        error = tmpl->sourceName_ + ": " + error;
        return nullptr;
      }
      tmpl->roots_.push_back(std::move(node));
    }
  } else {
    // Outside a scene the whole document is the one root node, and its name becomes the
    // template's.
    auto node = reader.Read(json, "$");
    if (!node) {
      error = tmpl->sourceName_ + ": " + error;
      return nullptr;
    }
    tmpl->name_ = node->name;
    tmpl->roots_.push_back(std::move(node));
  }
  // Must come after roots_ is filled, since references are resolved through the template's roots.
  if (!tmpl->Validate(error)) {
    error = tmpl->sourceName_ + ": " + error;
    return nullptr;
  }
  return tmpl;
}

// ctx.built stays null, which makes the readers check without writing. Only the first fault is
// reported.
bool Template::Validate(std::string& error) const {
  BindContext ctx;
  ctx.tmpl = this;
  ctx.content = content_;
  ctx.registry = registry_;
  bool ok = true;
  for (const auto& root : roots_) {
    ForEachNode(*root, [&](const TemplateNode& node) {
      for (const TemplateComponent& c : node.components) {
        size_t field = 0;
        for (const auto& [key, value] : c.fields.items()) {
          // Leaves the lambda for this node only; the walk still visits the remaining nodes, and
          // this test keeps them from replacing the first error.
          if (!ok) return;
          SetFieldPath(ctx.path, c.jsonPath, key);
          // `field` must advance exactly once per key, because readers[n] belongs to the n-th
          // entry of c.fields.
          if (!c.readers[field++]->read(nullptr, value, ctx)) {
            error = ctx.error;
            ok = false;
          }
        }
      }
    });
  }
  return ok;
}

// Works in two passes, objects first and fields second, because a reference may name a node that
// comes later in the tree or under another root. The template itself is not changed, so it can be
// built from repeatedly. The caller owns the returned roots.
std::vector<std::unique_ptr<SceneObject>> Template::Build(World& world) const {
  BuiltMap built;
  std::vector<std::unique_ptr<SceneObject>> roots;
  for (const auto& node : roots_) roots.push_back(BuildNode(world, *node, built));

  BindContext ctx;
  ctx.tmpl = this;
  ctx.content = content_;
  ctx.registry = registry_;
  ctx.built = &built;
  // The map is unordered, so nodes get their fields in no fixed order; a field reader must not
  // count on another node's fields being set already.
  for (const auto& [node, object] : built) {
    for (size_t i = 0; i < node->components.size(); ++i) {
      const TemplateComponent& c = node->components[i];
      Component* component = object->Components()[i].get();
      size_t field = 0;
      for (const auto& [key, value] : c.fields.items()) {
        SetFieldPath(ctx.path, c.jsonPath, key);
        // Validated when the file was read; a failure here is a fault in the engine.
        if (!c.readers[field++]->read(component, value, ctx)) {
          // A failed field is logged and the build carries on with the next one.
          Log::Error(sourceName_ + ": " + ctx.error);
        }
      }
    }
  }
  return roots;
}

}  // namespace pc
