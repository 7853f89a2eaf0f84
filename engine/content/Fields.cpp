/*
 * Turns JSON values into typed component fields and finds the template nodes that reference fields
 * name. The same readers serve two passes: while BindContext has no `built` map they check a
 * value, and once the objects exist they store it through `out`. A reader tests `out` before
 * writing, since the checking pass hands it null. Failures go through ctx.Fail, which puts the
 * field's path in front of the message and returns false, so a reader can report and stop in one
 * statement.
 */
#include "engine/content/Fields.h"

#include <cstdio>
#include <utility>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"

namespace pc {
namespace {

// Looks at direct children only and needs an exact match; the first of several siblings with the
// same name wins.
const TemplateNode* ChildByName(const TemplateNode& node, std::string_view name) {
  for (const auto& child : node.children) {
    if (child->name == name) return child.get();
  }
  return nullptr;
}

// Each pass takes two digits from offset 1 + 2i. "#ff8000" has 7 characters, so i runs 0 to 2 and
// gives 255, 128, 0 while alpha keeps its preset 255; 9 characters allow a fourth pass that
// replaces alpha. `out` is untouched on failure.
bool ParseHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    unsigned byte = 0;
    if (std::sscanf(text.c_str() + 1 + i * 2, "%2x", &byte) != 1) return false;
    v[i] = byte;
  }
  out = {static_cast<float>(v[0]) / 255.0f, static_cast<float>(v[1]) / 255.0f,
         static_cast<float>(v[2]) / 255.0f, static_cast<float>(v[3]) / 255.0f};
  return true;
}

}  // namespace

// In a template with a single root, "a/b" starts below that root: its child "a", then that one's
// child "b". In a scene the same path means root object "a" and its child "b".
const TemplateNode* BindContext::ResolveNode(std::string_view refPath) const {
  if (tmpl == nullptr || tmpl->Roots().empty()) return nullptr;
  if (refPath.empty() || refPath == ".") {
    // A scene has no single root for "." to stand for, so there it names nothing.
    return tmpl->IsScene() ? nullptr : tmpl->Roots().front().get();
  }
  const TemplateNode* at = nullptr;
  if (tmpl->IsScene()) {
    // In a scene the first name is that of a root object.
    const size_t slash = refPath.find('/');
    const std::string_view rootName = refPath.substr(0, slash);
    for (const auto& root : tmpl->Roots()) {
      if (root->name == rootName) at = root.get();
    }
    refPath = slash == std::string_view::npos ? std::string_view{} : refPath.substr(slash + 1);
  } else {
    at = tmpl->Roots().front().get();
  }
  // Each turn uses up one name. A missing child makes `at` null and ends the walk, so the result
  // is the full path's node or nothing, never a node part of the way.
  while (at != nullptr && !refPath.empty()) {
    const size_t slash = refPath.find('/');
    at = ChildByName(*at, refPath.substr(0, slash));
    refPath = slash == std::string_view::npos ? std::string_view{} : refPath.substr(slash + 1);
  }
  return at;
}

// Reads `built` unchecked, so call it only while building, not while validating.
SceneObject* BindContext::BuiltObject(const TemplateNode* node) const {
  auto it = built->find(node);
  return it == built->end() ? nullptr : it->second;
}

bool BindContext::NodeHasComponent(const TemplateNode* node, bool (*isA)(const Component*)) const {
  for (const TemplateComponent& c : node->components) {
    if (c.type != nullptr && isA(c.type->prototype.get())) return true;
  }
  return false;
}

// Takes the first match in the object's component order, so a reference by type cannot reach a
// second component of the same kind.
Component* BindContext::BuiltComponent(const TemplateNode* node,
                                       bool (*isA)(const Component*)) const {
  SceneObject* object = BuiltObject(node);
  if (object == nullptr) return nullptr;
  for (const auto& c : object->Components()) {
    if (isA(c.get())) return c.get();
  }
  return nullptr;
}

bool ReadRefPath(const nlohmann::json& j, BindContext& ctx, std::string& path) {
  if (j.is_string()) {
    path = j.get<std::string>();
    return true;
  }
  // An object with further keys beside "ref" is refused. contains() must come before the lookup,
  // because operator[] on a const JSON object requires the key to exist.
  if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) {
    path = j["ref"].get<std::string>();
    return true;
  }
  return ctx.Fail("expected a path inside the template (\"a/b\" or {\"ref\": \"a/b\"})");
}

bool FieldTraits<Color>::Read(const nlohmann::json& j, BindContext& ctx, Color* out) {
  Color c;
  if (j.is_string()) {
    if (!ParseHexColor(j.get<std::string>(), c))
      return ctx.Fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // The preset 1 is the alpha of a three-channel array. Array channels are stored as written,
    // whereas hex digits are divided by 255.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return ctx.Fail("expected colour channels as numbers");
      v[i] = j[i].get<float>();
    }
    c = {v[0], v[1], v[2], v[3]};
  } else {
    return ctx.Fail("expected a colour [r, g, b(, a)] or \"#rrggbb\"");
  }
  if (out != nullptr) *out = c;
  return true;
}

bool FieldTraits<Curve>::Read(const nlohmann::json& j, BindContext& ctx, Curve* out) {
  if (!j.is_array())
    return ctx.Fail("expected a curve [[time, value, inTangent, outTangent], ...]");
  std::vector<CurveKey> keys;
  for (const auto& k : j) {
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
      return ctx.Fail("a curve key is [time, value] or [time, value, inTangent, outTangent]");
    }
    for (const auto& n : k) {
      if (!n.is_number()) return ctx.Fail("curve keys hold numbers");
    }
    // A two-number key gets flat tangents: [1, 5] becomes time 1, value 5 and both tangents 0.
    // Keys go to the curve in file order.
    CurveKey key{k[0].get<float>(), k[1].get<float>(), 0.0f, 0.0f};
    if (k.size() == 4) {
      key.inTangent = k[2].get<float>();
      key.outTangent = k[3].get<float>();
    }
    keys.push_back(key);
  }
  if (out != nullptr) *out = Curve(std::move(keys));
  return true;
}

bool FieldTraits<TemplateRef>::Read(const nlohmann::json& j, BindContext& ctx, TemplateRef* out) {
  if (j.is_null()) {
    if (out != nullptr) *out = TemplateRef();
    return true;
  }
  if (!j.is_string()) return ctx.Fail("expected a resource path");
  const std::string path = j.get<std::string>();
  if (!ContentLibrary::IsSafeResourcePath(path)) {
    return ctx.Fail("\"" + path + "\" is not a resource path inside the content folder");
  }
  // Checking asks whether the template exists without loading it; otherwise two templates that
  // name each other would keep loading one another.
  if (ctx.Validating()) {
    if (!ctx.content->TemplateExists(path)) return ctx.Fail("no template \"" + path + "\"");
    return true;
  }
  if (out != nullptr) *out = TemplateRef(path, ctx.content);
  return true;
}

const std::shared_ptr<const Template>& TemplateRef::Shared() const {
  // content_ is cleared before LoadTemplate runs, so this reference asks at most once and a null
  // answer is kept as well.
  if (content_ != nullptr) template_ = std::exchange(content_, nullptr)->LoadTemplate(path_);
  return template_;
}

}  // namespace pc
