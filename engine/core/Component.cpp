/*
 * Forwards a component's transform and world lookups to its owning object, and tells the world
 * when the enabled flag really changes.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace pc {

Transform& Component::GetTransform() const { return object_->GetTransform(); }

World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an object there is no world to tell, so only the flag is stored.
  if (object_ != nullptr) object_->GetWorld().OnEnabledChanged(*this);
}

}  // namespace pc
