#include "game/messaging/MsgArgs.h"

#include <string>

#include "engine/core/Log.h"

namespace Msg {
namespace {

std::string_view KindName(const MsgArgs::Value& v) {
  switch (v.index()) {
    case 0: return "an int";
    case 1: return "a float";
    case 2: return "a scene object";
    case 3: return "a component";
    default: return "a template";
  }
}

}  // namespace

MsgArgs& MsgArgs::Push(int32_t v) {
  values_.emplace_back(v);
  return *this;
}
MsgArgs& MsgArgs::Push(float v) {
  values_.emplace_back(v);
  return *this;
}
MsgArgs& MsgArgs::Push(pc::SceneObject* v) {
  values_.emplace_back(pc::Ref<pc::SceneObject>(v));
  return *this;
}
MsgArgs& MsgArgs::Push(pc::Component* v) {
  values_.emplace_back(pc::Ref<pc::Component>(v));
  return *this;
}
MsgArgs& MsgArgs::Push(pc::TemplateRef v) {
  values_.emplace_back(std::move(v));
  return *this;
}

template <class T>
const T* MsgArgs::Typed(size_t index, std::string_view kind) const {
  if (index >= values_.size()) {
    pc::Log::Warning("Message argument " + std::to_string(index) + " is missing (" +
                     std::to_string(values_.size()) + " given); reading it as empty");
    return nullptr;
  }
  const T* value = std::get_if<T>(&values_[index]);
  if (value == nullptr) {
    pc::Log::Warning("Message argument " + std::to_string(index) + " is " +
                     std::string(KindName(values_[index])) + ", not " + std::string(kind) +
                     "; reading it as empty");
  }
  return value;
}

int32_t MsgArgs::Int(size_t index) const {
  const int32_t* v = Typed<int32_t>(index, "an int");
  return v != nullptr ? *v : 0;
}

float MsgArgs::Float(size_t index) const {
  const float* v = Typed<float>(index, "a float");
  return v != nullptr ? *v : 0.0f;
}

pc::SceneObject* MsgArgs::Object(size_t index) const {
  const auto* v = Typed<pc::Ref<pc::SceneObject>>(index, "a scene object");
  return v != nullptr ? v->Get() : nullptr;
}

pc::Component* MsgArgs::ComponentAt(size_t index) const {
  const auto* v = Typed<pc::Ref<pc::Component>>(index, "a component");
  return v != nullptr ? v->Get() : nullptr;
}

pc::TemplateRef MsgArgs::Template(size_t index) const {
  const auto* v = Typed<pc::TemplateRef>(index, "a template");
  return v != nullptr ? *v : pc::TemplateRef();
}

}  // namespace Msg
