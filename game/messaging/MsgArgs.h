#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace Msg {

// The argument array of a message: 32-bit ints, 32-bit floats, references to scene objects
// or components, and templates (the coin a shop hands to the status panel). Receivers read
// each element by position through the accessor of the kind they expect. Reads are inline (a
// bounds check and a kind check); the first four elements, as many as any message has, live in
// the array itself so building one for a send allocates nothing.
class MsgArgs {
 public:
  using Value = std::variant<int32_t, float, pc::Ref<pc::SceneObject>, pc::Ref<pc::Component>,
                             pc::TemplateRef>;

  MsgArgs() = default;
  template <class... Ts>
  static MsgArgs Of(Ts&&... values) {
    MsgArgs args;
    (args.Push(std::forward<Ts>(values)), ...);
    return args;
  }

  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  MsgArgs& Push(int32_t v) { return Add<int32_t>(v); }
  MsgArgs& Push(float v) { return Add<float>(v); }
  MsgArgs& Push(pc::SceneObject* v) { return Add<pc::Ref<pc::SceneObject>>(v); }
  MsgArgs& Push(pc::Component* v) { return Add<pc::Ref<pc::Component>>(v); }
  MsgArgs& Push(pc::TemplateRef v) { return Add<pc::TemplateRef>(std::move(v)); }

  // A missing element or one of another kind logs a warning and reads as 0 / none.
  int32_t Int(size_t index) const {
    if (const auto* v = Peek<int32_t>(index)) [[likely]]
      return *v;
    Mismatch(index, "an int");
    return 0;
  }
  float Float(size_t index) const {
    if (const auto* v = Peek<float>(index)) [[likely]]
      return *v;
    Mismatch(index, "a float");
    return 0.0f;
  }
  pc::SceneObject* Object(size_t index) const {
    if (const auto* v = Peek<pc::Ref<pc::SceneObject>>(index)) [[likely]]
      return v->Get();
    Mismatch(index, "a scene object");
    return nullptr;
  }
  pc::Component* ComponentAt(size_t index) const {
    if (const auto* v = Peek<pc::Ref<pc::Component>>(index)) [[likely]]
      return v->Get();
    Mismatch(index, "a component");
    return nullptr;
  }
  template <class T>
  T* Get(size_t index) const {
    return dynamic_cast<T*>(ComponentAt(index));
  }
  pc::TemplateRef Template(size_t index) const {
    if (const auto* v = Peek<pc::TemplateRef>(index)) [[likely]]
      return *v;
    Mismatch(index, "a template");
    return pc::TemplateRef();
  }

 private:
  static constexpr size_t kInline = 4;

  const Value& At(size_t index) const {
    return index < kInline ? inline_[index] : overflow_[index - kInline];
  }
  template <class T>
  const T* Peek(size_t index) const {
    return index < size_ ? std::get_if<T>(&At(index)) : nullptr;
  }
  template <class T, class A>
  MsgArgs& Add(A&& value) {
    if (size_ < kInline) {
      inline_[size_].template emplace<T>(std::forward<A>(value));
    } else {
      overflow_.emplace_back(std::in_place_type<T>, std::forward<A>(value));
    }
    ++size_;
    return *this;
  }
  // Logs why element `index` cannot be read as `kind`; kept out of line, off the read path.
  [[gnu::cold]] void Mismatch(size_t index, std::string_view kind) const;

  std::array<Value, kInline> inline_{};
  std::vector<Value> overflow_;
  size_t size_ = 0;
};

}  // namespace Msg
