/*
 * Holds one scene node's state and reports its changes to the World, which runs the hooks and
 * keeps the indexes. SetTag, SetActive and AddComponent store the new state first and call the
 * World last, because the World reads it back through the object.
 */
#include "engine/core/SceneObject.h"

#include <cassert>
#include <utility>

#include "engine/core/World.h"

namespace pc {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

// The body runs before the members are destroyed, so the tag and the components can still be read
// while the world drops its pointers to them.
SceneObject::~SceneObject() {
  world_->ForgetTag(*this);
  for (const auto& component : components_) world_->ForgetComponent(*component);
}

void SceneObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  const std::string old = std::exchange(tag_, std::move(tag));
  world_->OnTagChanged(*this, old);
}

int SceneObject::SceneIndex() const {
  const SceneObject* at = this;
  while (at->parent_ != nullptr) at = at->parent_;
  return at->sceneIndex_;
}

std::string SceneObject::Path() const {
  std::string path = name_;
  for (const SceneObject* at = parent_; at != nullptr; at = at->parent_) {
    path.insert(0, at->name_ + "/");
  }
  return path;
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* at = this; at != nullptr; at = at->parent_) {
    if (!at->activeSelf_) return false;
  }
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->OnActiveChanged(*this);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  assert(component && component->object_ == nullptr);
  component->object_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  world_->OnComponentAdded(ref);
  return ref;
}

}  // namespace pc
