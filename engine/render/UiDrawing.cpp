#include "engine/render/UiDrawing.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "engine/core/World.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/QuadBatch.h"
#include "engine/scene/Camera.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Icon.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace pc {
namespace {

// A sprite of this name is drawn as a disc (or a pill on a long rectangle): the joystick's
// base and handle, round badges.
constexpr std::string_view kCircleSprite = "Circle";

void DrawImage(QuadBatch& batch, const UIImage& image, const UIPlacement& placement) {
  const ScreenRect& r = placement.rect;
  const Vec2 half = glm::abs(r.Size()) * 0.5f;
  if (half.x <= 0.0f || half.y <= 0.0f) return;
  Color color = image.color;
  if (const UIButton* button = image.Object().GetComponent<UIButton>()) color = button->Tint(color);
  if (color.a <= 0.0f) return;
  if (const Icon icon = IconOfSprite(image.sprite); icon != Icon::None) {
    // An icon keeps its square shape in a rectangle of any other.
    batch.AddIcon(icon, Vec3(r.Center(), 0.0f), kRight, kUp, glm::min(half.x, half.y), color);
    return;
  }
  const float scale = glm::min(glm::abs(placement.scale.x), glm::abs(placement.scale.y));
  const float radius =
      image.sprite == kCircleSprite ? glm::min(half.x, half.y) : image.cornerRadius * scale;
  // Half a pixel of softness keeps rounded edges from stepping.
  batch.AddRect(Vec3(r.Center(), 0.0f), kRight, kUp, half, color, radius,
                radius > 0.0f ? 1.0f : 0.0f);
}

// Labels keep a dark rim (the font atlas bakes its reach and opacity) so that they read over
// sand, grass and sea alike.
constexpr Vec3 kRimColor{0.05f, 0.1f, 0.15f};

// Draws lines whose first baseline starts at `origin` (the block's left edge, in units where
// a line is `pixelHeight` high, scaled by `scale`); each line sits in the block's width by
// `column` (0 left, 1 centre, 2 right), with a dark rim when `rim`.
void DrawLines(QuadBatch& batch, const FontAtlas& font, std::string_view text, float pixelHeight,
               Vec3 origin, Vec3 right, Vec3 up, float scale, int column, Color color, bool rim) {
  const float blockWidth = font.Measure(text, pixelHeight).x;
  const Color dark{kRimColor.r, kRimColor.g, kRimColor.b, color.a};
  float baseline = 0.0f;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    const float slack = blockWidth - font.Measure(line, pixelHeight).x;
    const Vec3 at =
        origin + (right * (slack * 0.5f * static_cast<float>(column)) + up * baseline) * scale;
    const std::vector<GlyphQuad> glyphs = font.Layout(line, pixelHeight);
    if (rim) batch.AddGlyphRims(glyphs, at, right, up, scale, dark);
    batch.AddGlyphs(glyphs, at, right, up, scale, color);
    baseline -= font.LineHeight(pixelHeight);
    start = end + 1;
  }
}

void DrawText(QuadBatch& batch, const FontAtlas& font, const UIText& text,
              const UIPlacement& placement) {
  if (text.text.empty() || text.color.a <= 0.0f) return;
  const float pixelHeight = text.fontSize * glm::abs(placement.scale.y);
  if (pixelHeight < 1.0f) return;
  const Vec2 block = font.Measure(text.text, pixelHeight);
  const Vec2 origin =
      TextBlockOrigin(placement.rect, block, font.Ascent(pixelHeight), text.alignment);
  DrawLines(batch, font, text.text, pixelHeight, Vec3(origin, 0.0f), kRight, kUp, 1.0f,
            static_cast<int>(text.alignment) % 3, text.color, text.outline);
}

}  // namespace

// The icon's side, in lines of the label's text, and the gap after it.
constexpr float kLabelIconLines = 0.95f;
constexpr float kLabelIconGap = 0.12f;

LabelLayout LayOutLabel(const TextLabel3D& label, const FontAtlas& font) {
  const float pixelHeight = FontAtlas::kBakedPixelHeight;
  const float worldPerPixel = label.fontSize / pixelHeight;
  const Vec2 block = font.Measure(label.text, pixelHeight) * worldPerPixel;
  const float ascent = font.Ascent(pixelHeight) * worldPerPixel;
  LabelLayout layout;
  float iconWidth = 0.0f;
  if (label.icon != Icon::None) {
    layout.iconHalfSize = label.fontSize * kLabelIconLines * 0.5f;
    iconWidth = 2.0f * layout.iconHalfSize + label.fontSize * kLabelIconGap;
  }
  const float width = iconWidth + block.x;
  const float height = std::max(block.y, 2.0f * layout.iconHalfSize);
  layout.halfSize = {width * 0.5f, height * 0.5f};
  layout.textOrigin = {-width * 0.5f + iconWidth, block.y * 0.5f - ascent};
  // Level with the middle of the first line's capitals, about two thirds of its ascent.
  layout.iconCentre = {-width * 0.5f + layout.iconHalfSize, layout.textOrigin.y + ascent * 0.36f};
  return layout;
}

float WorldLabelFade(const TextLabel3D& label, const FontAtlas& font, const Camera& camera,
                     const std::vector<ShieldRect>& shields) {
  if (shields.empty()) return 1.0f;
  const LabelLayout layout = LayOutLabel(label, font);
  return LabelFade(LabelScreenRect(camera, label.GetTransform().Position(), layout.halfSize),
                   shields);
}

void DrawWorldLabels(World& world, UiDrawContext& context) {
  if (context.camera == nullptr || !context.font.Loaded()) return;
  const Camera& camera = *context.camera;
  const Transform& view = camera.GetTransform();
  // Labels face the camera: they lie in its view plane, wherever they stand.
  const Vec3 right = view.Right();
  const Vec3 up = view.Up();
  const std::vector<ShieldRect> shields = CollectLabelShields(world, camera, context.screenSize);
  context.batch.Place(camera.ProjectionMatrix() * camera.ViewMatrix(), /*onTop=*/false);
  for (const TextLabel3D* label : world.FindComponents<TextLabel3D>()) {
    if (!label->IsActiveAndEnabled() || label->text.empty() || label->fontSize <= 0.0f) continue;
    const float pixelHeight = FontAtlas::kBakedPixelHeight;
    const float worldPerPixel = label->fontSize / pixelHeight;
    const LabelLayout layout = LayOutLabel(*label, context.font);
    const Vec3 position = label->GetTransform().Position();
    Color color = label->color;
    if (!shields.empty()) {
      color.a *= LabelFade(LabelScreenRect(camera, position, layout.halfSize), shields);
    }
    if (color.a <= 0.004f) continue;
    if (layout.iconHalfSize > 0.0f) {
      const Vec3 centre = position + right * layout.iconCentre.x + up * layout.iconCentre.y;
      context.batch.AddIcon(label->icon, centre, right, up, layout.iconHalfSize,
                            Color{1.0f, 1.0f, 1.0f, color.a});
    }
    const Vec3 origin = position + right * layout.textOrigin.x + up * layout.textOrigin.y;
    DrawLines(context.batch, context.font, label->text, pixelHeight, origin, right, up,
              worldPerPixel, 1, color, /*rim=*/true);
  }
}

void DrawCanvases(World& world, UiDrawContext& context) {
  const std::vector<PlacedGraphic> graphics = WalkCanvases(world, CanvasWalk::Drawing);
  if (graphics.empty()) return;
  context.batch.Place(
      glm::ortho(0.0f, context.screenSize.x, 0.0f, context.screenSize.y, -1.0f, 1.0f),
      /*onTop=*/true);
  for (const PlacedGraphic& placed : graphics) {
    if (const auto* image = dynamic_cast<const UIImage*>(placed.graphic)) {
      DrawImage(context.batch, *image, placed.placement);
    } else if (const auto* text = dynamic_cast<const UIText*>(placed.graphic)) {
      if (context.font.Loaded()) DrawText(context.batch, context.font, *text, placed.placement);
    }
  }
}

}  // namespace pc
