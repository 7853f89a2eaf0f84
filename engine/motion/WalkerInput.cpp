#include "engine/motion/WalkerInput.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/motion/DirectionSource.h"

namespace pc {

const DirectionSource* WalkerInput::Source() const {
  const Component* named = joystick.Get();
  if (named == nullptr) return nullptr;
  const auto* source = dynamic_cast<const DirectionSource*>(named);
  // A reference to an object binds its first component; the joystick may sit after its
  // rectangle, so look through the object's components.
  for (const auto& c : named->Object().Components()) {
    if (source != nullptr) break;
    source = dynamic_cast<const DirectionSource*>(c.get());
  }
  if (source == nullptr && !warnedNotASource_) {
    warnedNotASource_ = true;
    Log::Warning("WalkerInput on \"" + Object().Name() + "\": joystick on \"" +
                 named->Object().Name() + "\" gives no direction; using the direction set by code");
  }
  return source;
}

Vec2 WalkerInput::RawDirection() const {
  const DirectionSource* source = Source();
  return source != nullptr ? source->Direction() : direction_;
}

Vec2 WalkerInput::Axes() const {
  Vec2 axes = RawDirection();
  if (std::abs(axes.x) < deadZone) axes.x = 0.0f;
  if (std::abs(axes.y) < deadZone) axes.y = 0.0f;
  return axes;
}

}  // namespace pc
