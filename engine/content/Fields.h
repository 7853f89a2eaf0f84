#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace pc {

// Declared rather than included: ComponentRegistry.h itself includes this header, so including it
// here would form a circle.
class Component;
class ComponentRegistry;
class ContentLibrary;
class SceneObject;
class Template;
struct TemplateNode;

// A field that names another template by resource path ("Prefabs/Prop/Money"). Read from
// the content when first looked at, not when the owning template is copied: templates may
// name each other freely, and a list of islands builds without reading every island in it.
class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(std::string path, std::shared_ptr<const Template> tmpl)
      : path_(std::move(path)), template_(std::move(tmpl)) {}
  // Read from `content` (which outlives it) when first looked at.
  TemplateRef(std::string path, ContentLibrary* content)
      : path_(std::move(path)), content_(content) {}

  const std::string& Path() const { return path_; }
  const Template* Get() const { return Shared().get(); }
  const std::shared_ptr<const Template>& Shared() const;
  explicit operator bool() const { return Shared() != nullptr; }
  friend bool operator==(const TemplateRef& a, const TemplateRef& b) {
    return a.Shared() == b.Shared();
  }

 private:
  std::string path_;
  // Set while the template is still to be read.
  mutable ContentLibrary* content_ = nullptr;
  mutable std::shared_ptr<const Template> template_;
};

// What a field reader needs: the template being read, and while copying, the objects built
// for its nodes. Without `built` the reader only checks (content validation).
struct BindContext {
  const Template* tmpl = nullptr;
  ContentLibrary* content = nullptr;
  const ComponentRegistry* registry = nullptr;
  // Not owned. This pointer decides the mode: null means checking, set means copying.
  const std::unordered_map<const TemplateNode*, SceneObject*>* built = nullptr;
  // Put in front of each error message, as in "points[2]: expected a number".
  std::string path;
  std::string error;

  bool Validating() const { return built == nullptr; }
  // The result is false so that a reader can report and leave in one statement. A later failure
  // replaces the earlier message.
  bool Fail(std::string message) {
    error = path + ": " + std::move(message);
    return false;
  }
  // Node named by a path inside the template, or nullptr.
  const TemplateNode* ResolveNode(std::string_view refPath) const;
  // Call only while copying: `built` is dereferenced without a null check. A node with no entry in
  // the map gives nullptr.
  SceneObject* BuiltObject(const TemplateNode* node) const;
  // Component kinds are checked against the registry's prototypes while validating.
  bool NodeHasComponent(const TemplateNode* node, bool (*isA)(const Component*)) const;
  Component* BuiltComponent(const TemplateNode* node, bool (*isA)(const Component*)) const;
};

// Left undefined on purpose of the type check: a field type with no specialisation fails to
// compile. The second parameter lets a specialisation apply to a whole group of types, such as
// enums.
template <class T, class = void>
struct FieldTraits;

namespace detail {
inline bool ReadFloat(const nlohmann::json& j, BindContext& ctx, float* out) {
  if (!j.is_number()) return ctx.Fail("expected a number");
  if (out != nullptr) *out = j.get<float>();
  return true;
}
// Writes each number as it goes, so a failure can leave `out` partly filled. The vector readers
// below therefore pass a local array and assign their target only after success.
template <int N>
bool ReadFloats(const nlohmann::json& j, BindContext& ctx, float* out) {
  if (!j.is_array() || j.size() != N) {
    return ctx.Fail("expected an array of " + std::to_string(N) + " numbers");
  }
  for (int i = 0; i < N; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) return ctx.Fail("expected numbers");
    if (out != nullptr) out[i] = j[static_cast<size_t>(i)].get<float>();
  }
  return true;
}
}  // namespace detail

template <>
struct FieldTraits<int> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, int* out) {
    // Judged by how the number is written: 2 passes, 2.0 does not.
    if (!j.is_number_integer()) return ctx.Fail("expected a whole number");
    if (out != nullptr) *out = j.get<int>();
    return true;
  }
};

template <>
struct FieldTraits<float> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, float* out) {
    return detail::ReadFloat(j, ctx, out);
  }
};

template <>
struct FieldTraits<bool> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, bool* out) {
    // The numbers 0 and 1 are refused.
    if (!j.is_boolean()) return ctx.Fail("expected true or false");
    if (out != nullptr) *out = j.get<bool>();
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, std::string* out) {
    if (!j.is_string()) return ctx.Fail("expected a string");
    if (out != nullptr) *out = j.get<std::string>();
    return true;
  }
};

template <>
struct FieldTraits<Vec2> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, Vec2* out) {
    float v[2] = {};
    if (!detail::ReadFloats<2>(j, ctx, v)) return false;
    if (out != nullptr) *out = Vec2(v[0], v[1]);
    return true;
  }
};

template <>
struct FieldTraits<Vec3> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, Vec3* out) {
    float v[3] = {};
    if (!detail::ReadFloats<3>(j, ctx, v)) return false;
    if (out != nullptr) *out = Vec3(v[0], v[1], v[2]);
    return true;
  }
};

template <>
struct FieldTraits<Vec4> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, Vec4* out) {
    float v[4] = {};
    if (!detail::ReadFloats<4>(j, ctx, v)) return false;
    if (out != nullptr) *out = Vec4(v[0], v[1], v[2], v[3]);
    return true;
  }
};

// [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, Color* out);
};

// [[time, value, inTangent, outTangent], ...]
template <>
struct FieldTraits<Curve> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, Curve* out);
};

template <>
struct FieldTraits<TemplateRef> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, TemplateRef* out);
};

// Content stores an enum as its number, so renumbering the enumerators changes what existing
// content means.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, E* out) {
    if (!j.is_number_integer()) return ctx.Fail("expected a whole number");
    if (out != nullptr) *out = static_cast<E>(j.get<int>());
    return true;
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, std::vector<T>* out) {
    if (!j.is_array()) return ctx.Fail("expected a list");
    if (out != nullptr) out->assign(j.size(), T{});
    // The element's path is written over the end of the list's, in place: no string made
    // per element.
    const size_t base = ctx.path.size();
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.path.resize(base);
      ctx.path += '[';
      ctx.path += std::to_string(i);
      ctx.path += ']';
      if (!FieldTraits<T>::Read(j[i], ctx, out != nullptr ? &(*out)[i] : nullptr)) return false;
    }
    ctx.path.resize(base);
    return true;
  }
};

// References inside the template: "path/from/root" (or {"ref": "..."}), "." for the root,
// null for none. The field's type says what is wanted: an object, its transform, or the
// first component of that kind on it.
bool ReadRefPath(const nlohmann::json& j, BindContext& ctx, std::string& path);

template <class T>
struct FieldTraits<Ref<T>> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, Ref<T>* out) {
    // Null clears the reference and is accepted in both modes, before any path is resolved.
    if (j.is_null()) {
      if (out != nullptr) out->Reset();
      return true;
    }
    std::string refPath;
    if (!ReadRefPath(j, ctx, refPath)) return false;
    const TemplateNode* node = ctx.ResolveNode(refPath);
    if (node == nullptr) return ctx.Fail("no object \"" + refPath + "\" in this template");
    if constexpr (std::is_same_v<T, SceneObject>) {
      if (out != nullptr) *out = Ref<T>(ctx.BuiltObject(node));
    } else if constexpr (std::is_same_v<T, Transform>) {
      // No component search is needed here, but the node must have a built object, because the
      // result is dereferenced at once.
      if (out != nullptr) *out = Ref<T>(&ctx.BuiltObject(node)->GetTransform());
    } else {
      // Captures nothing, so it converts to the plain function pointer that the BindContext
      // methods take. The dynamic_cast also accepts components derived from T.
      auto isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
      // While checking, a node without a fitting component is an error. While copying, the same
      // case gives a reference made from a null pointer.
      if (ctx.Validating()) {
        if (!ctx.NodeHasComponent(node, isA)) {
          return ctx.Fail("object \"" + refPath + "\" has no component of the field's type");
        }
      } else if (out != nullptr) {
        *out = Ref<T>(dynamic_cast<T*>(ctx.BuiltComponent(node, isA)));
      }
    }
    return true;
  }
};

}  // namespace pc
