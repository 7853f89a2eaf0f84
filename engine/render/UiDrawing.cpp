#include "engine/render/UiDrawing.h"

#include "engine/core/World.h"

namespace pc {

// The UI model (canvases, rectangles, images, texts, buttons, the joystick, 3D labels) lives
// in engine/ui; these draw it once it is part of the build.
void DrawWorldLabels(World& world, UiDrawContext& context) { (void)world, (void)context; }

void DrawCanvases(World& world, UiDrawContext& context) { (void)world, (void)context; }

}  // namespace pc
