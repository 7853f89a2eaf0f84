#pragma once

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
// each element by position through the accessor of the kind they expect.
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

  size_t Size() const { return values_.size(); }
  bool Empty() const { return values_.empty(); }

  MsgArgs& Push(int32_t v);
  MsgArgs& Push(float v);
  MsgArgs& Push(pc::SceneObject* v);
  MsgArgs& Push(pc::Component* v);
  MsgArgs& Push(pc::TemplateRef v);

  // A missing element or one of another kind logs a warning and reads as 0 / none.
  int32_t Int(size_t index) const;
  float Float(size_t index) const;
  pc::SceneObject* Object(size_t index) const;
  pc::Component* ComponentAt(size_t index) const;
  template <class T>
  T* Get(size_t index) const {
    return dynamic_cast<T*>(ComponentAt(index));
  }
  pc::TemplateRef Template(size_t index) const;

 private:
  template <class T>
  const T* Typed(size_t index, std::string_view kind) const;

  std::vector<Value> values_;
};

}  // namespace Msg
