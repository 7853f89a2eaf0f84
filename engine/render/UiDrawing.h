#pragma once

#include "engine/core/Math.h"

namespace pc {

class Camera;
class FontAtlas;
class QuadBatch;
class World;

// What the UI and label drawing gets from the renderer for one frame.
struct UiDrawContext {
  QuadBatch& batch;
  const FontAtlas& font;
  Vec2 screenSize{1.0f};
  // The main camera, or nullptr (then no 3D labels are drawn).
  const Camera* camera = nullptr;
  // When the scene was drawn offscreen below the window's resolution: its depth texture, which
  // labels test themselves against. 0: the framebuffer's own depth buffer holds the scene.
  unsigned sceneDepthTexture = 0;
};

// 3D labels facing the camera, drawn after the scene and hidden by it.
void DrawWorldLabels(World& world, UiDrawContext& context);
// Every active canvas in its scaler layout, back to front, over the scene.
void DrawCanvases(World& world, UiDrawContext& context);

}  // namespace pc
