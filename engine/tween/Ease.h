#pragma once

namespace pc {

// Shapes of a tween's progress over one loop. Out-quad is the default wherever a caller names
// none: it starts fast and settles gently, which reads well for flying props.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Eased progress for t in [0, 1]; 0 and 1 map exactly to 0 and 1, so a tween lands on its
// end value. Back eases overshoot in between; bounce eases stay within [0, 1].
float EaseValue(Ease ease, float t);

}  // namespace pc
