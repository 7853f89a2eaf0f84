#pragma once

#include <string_view>
#include <type_traits>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace pc {
class Camera;
}

namespace Helper {

class TransformHelper {
 public:
  // Searches below `trans` (never `trans` itself): its direct children first, then each
  // child's subtree in child order, by the same rule. Returns the found object's T, or null.
  template <class T>
  static T* FindDeepTransform(pc::Transform& trans, std::string_view targetName) {
    pc::Transform* found = FindDeep(trans, targetName);
    if (found == nullptr) return nullptr;
    if constexpr (std::is_same_v<T, pc::Transform>) {
      return found;
    } else if constexpr (std::is_same_v<T, pc::SceneObject>) {
      return &found->Object();
    } else {
      return found->Object().GetComponent<T>();
    }
  }

  // A world position on the canvas of "UIRoot", in reference pixels from the canvas centre
  // (z = 0). `trans` is not used. Without a "UIRoot" canvas the reference is 1080 x 1920.
  static pc::Vec3 WorldToUI(pc::Transform* trans, const pc::Camera& camera, pc::Vec3 pos);

 private:
  static pc::Transform* FindDeep(pc::Transform& trans, std::string_view targetName) {
    for (int i = 0; i < trans.ChildCount(); ++i) {
      if (trans.GetChild(i)->Object().Name() == targetName) return trans.GetChild(i);
    }
    for (int i = 0; i < trans.ChildCount(); ++i) {
      if (pc::Transform* hit = FindDeep(*trans.GetChild(i), targetName)) return hit;
    }
    return nullptr;
  }
};

}  // namespace Helper
