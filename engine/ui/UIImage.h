#pragma once

#include <string>

#include "engine/ui/UIGraphic.h"

namespace pc {

// A sprite (by name; none draws a plain rectangle of the colour), with rounded corners of
// `cornerRadius` canvas units.
class UIImage : public UIGraphic {
 public:
  std::string sprite;
  float cornerRadius = 0.0f;
};

}  // namespace pc
