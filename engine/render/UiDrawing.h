#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/LabelShield.h"

namespace pc {

class Camera;
class FontAtlas;
class QuadBatch;
class TextLabel3D;
class World;

// What the UI and label drawing gets from the renderer for one frame.
struct UiDrawContext {
  QuadBatch& batch;
  const FontAtlas& font;
  Vec2 screenSize{1.0f};
  // The main camera, or nullptr (then no 3D labels are drawn).
  const Camera* camera = nullptr;
};

// How a label lies in the camera's view plane, in world units from its position along the
// camera's right and up axes: its icon (if any) a line high on the left, a small gap, then its
// text, the whole block centred on the position.
struct LabelLayout {
  Vec2 halfSize{0.0f};    // of the whole block
  Vec2 textOrigin{0.0f};  // where the first line's baseline starts
  Vec2 iconCentre{0.0f};
  float iconHalfSize = 0.0f;  // 0: no icon
};
LabelLayout LayOutLabel(const TextLabel3D& label, const FontAtlas& font);
// How much of the label shows (0..1) with these shields on the screen: near the HUD or over
// the character it fades.
float WorldLabelFade(const TextLabel3D& label, const FontAtlas& font, const Camera& camera,
                     const std::vector<ShieldRect>& shields);

// 3D labels facing the camera, added to the context's batch (begun by the caller, who flushes
// it with the scene's depth test, see UiDrawContext) so that the world hides them.
void DrawWorldLabels(World& world, UiDrawContext& context);
// Every active canvas in its scaler layout, back to front, added to the same batch on top of
// everything: labels and the UI go out in one call for each kind of quad.
void DrawCanvases(World& world, UiDrawContext& context);

}  // namespace pc
