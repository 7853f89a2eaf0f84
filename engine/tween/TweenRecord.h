#pragma once

// Internal to the tween module: the records the system keeps in its pools. Game code uses
// the handles in Tween.h and Sequence.h and the factories in Tweens.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace pc {

class SceneObject;
class Transform;

enum class TweenKind : uint8_t {
  Move,         // world position
  Jump,         // world position, hopping
  Scale,        // local scale
  LocalRotate,  // local Euler angles
  Value,        // through a getter and setter (float and Vec2 tweens ride in a Vec3)
  ValueJump,    // through a getter and setter, hopping on y
};

// One tween. Values live in Vec3 whatever the kind; float tweens use x, Vec2 tweens x and y.
struct TweenRecord {
  // --- slot bookkeeping
  uint32_t generation = 1;
  bool used = false;
  bool started = false;   // start value taken
  int32_t sequence = -1;  // slot of the owning sequence, or -1 when it runs on its own

  // --- settings
  TweenKind kind = TweenKind::Move;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  bool relative = false;
  bool snapping = false;
  int loops = 1;
  int jumps = 0;
  float jumpPower = 0.0f;
  float delay = 0.0f;
  float duration = 0.0f;

  // --- time: seconds since creation (own tweens) or since its slot began (in a sequence),
  // delay included; a double so that endless loops keep their phase for hours.
  double elapsed = 0.0;

  // --- values
  Vec3 target{0.0f};  // the end value given at creation, or the change in relative mode
  Vec3 from{0.0f};    // taken when it starts playing
  Vec3 to{0.0f};      // end of the first loop, fixed when it starts playing
  Vec3 change{0.0f};  // to - from; added once per loop in incremental mode

  // --- what it moves; `alive` expires with the scene object or component
  Transform* transform = nullptr;
  SceneObject* object = nullptr;
  const void* owner = nullptr;  // the Transform or Component it was made for
  std::weak_ptr<const void> alive;

  std::shared_ptr<const Curve> curve;
  std::function<Vec3()> get;
  std::function<void(Vec3)> set;
  std::function<void()> onComplete;
};

struct SequenceItem {
  double start = 0.0;  // seconds into a loop of the sequence
  double length = 0.0;
  int32_t tween = -1;  // -1: an interval
  uint32_t generation = 0;
  bool done = false;  // finished in the current loop
};

struct SequenceRecord {
  uint32_t generation = 1;
  bool used = false;
  bool started = false;  // the first update has run; nothing more can be appended
  float delay = 0.0f;
  double duration = 0.0;
  int loops = 1;
  int loop = 0;  // index of the loop being played
  double elapsed = 0.0;
  std::vector<SequenceItem> items;
  std::function<void()> onComplete;
};

}  // namespace pc
