/*
 * Turns a frame's wall time into game time, never running backwards.
 */
#include "engine/app/PlayClock.h"

#include <algorithm>

namespace pc {

double PlayClock::Advance(double wallSeconds) const {
  if (Paused()) return 0.0;
  return std::clamp(wallSeconds, 0.0, kMaxFrameTime);
}

}  // namespace pc
