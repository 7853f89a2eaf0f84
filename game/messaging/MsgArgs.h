#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace Msg {

// The argument array of a message: 32-bit ints, 32-bit floats, references to scene objects
// or components, and templates (the coin a shop hands to the status panel). Receivers read
// each element by position through the accessor of the kind they expect. The first four
// elements, as many as any message has, live in the array itself, so building one for a send
// allocates nothing, and each has a kind byte beside the count: reading one of them is a single
// comparison of that byte and a load, with the warning kept out of line.
class MsgArgs {
 public:
  using Value = std::variant<int32_t, float, pc::Ref<pc::SceneObject>, pc::Ref<pc::Component>,
                             pc::TemplateRef>;

  MsgArgs() = default;
  MsgArgs(const MsgArgs& other) : MsgArgs() {
    for (size_t i = 0; i < other.size_; ++i) Append(other.At(i));
  }
  MsgArgs(MsgArgs&& other) noexcept { Take(other); }
  MsgArgs& operator=(const MsgArgs& other) {
    if (this != &other) {
      Clear();
      for (size_t i = 0; i < other.size_; ++i) Append(other.At(i));
    }
    return *this;
  }
  MsgArgs& operator=(MsgArgs&& other) noexcept {
    if (this != &other) {
      Clear();
      Take(other);
    }
    return *this;
  }
  ~MsgArgs() { Clear(); }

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

  // The inline elements are built only when pushed: an array for a send costs no zeroing.
  Value* InlineSlots() { return std::launder(reinterpret_cast<Value*>(inline_)); }
  const Value* InlineSlots() const { return std::launder(reinterpret_cast<const Value*>(inline_)); }
  Value& At(size_t index) {
    return index < kInline ? InlineSlots()[index] : overflow_[index - kInline];
  }
  const Value& At(size_t index) const {
    return index < kInline ? InlineSlots()[index] : overflow_[index - kInline];
  }
  // The kind byte of an alternative: its place in Value plus one; 0 marks a slot not built.
  template <class T, size_t I = 0>
  static constexpr uint8_t KindOf() {
    if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Value>>) {
      return static_cast<uint8_t>(I + 1);
    } else {
      return KindOf<T, I + 1>();
    }
  }
  template <class T>
  const T* Peek(size_t index) const {
    if (index < kInline) {
      // The byte says which alternative the slot holds, so the variant's own check is dropped.
      if (kinds_[index] != KindOf<T>()) return nullptr;
      const T* v = std::get_if<T>(&InlineSlots()[index]);
      assert(v != nullptr && "a kind byte out of step with its element");
      if (v == nullptr) __builtin_unreachable();
      return v;
    }
    return index < size_ ? std::get_if<T>(&overflow_[index - kInline]) : nullptr;
  }
  template <class... A>
  MsgArgs& Emplace(A&&... value) {
    if (size_ < kInline) {
      const Value* slot =
          ::new (static_cast<void*>(InlineSlots() + size_)) Value(std::forward<A>(value)...);
      kinds_[size_] = static_cast<uint8_t>(slot->index() + 1);
    } else {
      overflow_.emplace_back(std::forward<A>(value)...);
    }
    ++size_;
    return *this;
  }
  template <class T, class A>
  MsgArgs& Add(A&& value) {
    return Emplace(std::in_place_type<T>, std::forward<A>(value));
  }
  template <class V>
  void Append(V&& value) {
    Emplace(std::forward<V>(value));
  }
  // Moves `other`'s elements into this empty array and leaves `other` empty.
  void Take(MsgArgs& other) noexcept {
    const size_t built = other.size_ < kInline ? other.size_ : kInline;
    for (size_t i = 0; i < built; ++i) {
      ::new (static_cast<void*>(InlineSlots() + i)) Value(std::move(other.InlineSlots()[i]));
      kinds_[i] = other.kinds_[i];
    }
    overflow_ = std::move(other.overflow_);
    size_ = other.size_;
    other.Clear();
  }
  void Clear() {
    const size_t built = size_ < kInline ? size_ : kInline;
    for (size_t i = 0; i < built; ++i) InlineSlots()[i].~Value();
    kinds_ = {};
    overflow_.clear();
    size_ = 0;
  }
  // Logs why element `index` cannot be read as `kind`; kept out of line, off the read path.
  [[gnu::cold]] void Mismatch(size_t index, std::string_view kind) const;

  // What a read looks at comes first: the kind bytes and the first element sit together.
  std::array<uint8_t, kInline> kinds_{};
  size_t size_ = 0;
  alignas(Value) unsigned char inline_[kInline * sizeof(Value)];
  std::vector<Value> overflow_;
};

}  // namespace Msg
