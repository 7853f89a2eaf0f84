#include "engine/render/UiDrawing.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/QuadBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

namespace pc {
namespace {

// Sprites the UI can name without an image file; any other name draws the plain rectangle.
constexpr std::string_view kCircleSprite = "circle";
// How a button shows that it is held down or cannot be pressed.
constexpr float kPressedShade = 0.78f;
constexpr float kDisabledShade = 0.6f;
constexpr float kDisabledAlpha = 0.75f;
// Labels keep a dark rim so that they read over sand, grass and sea alike.
constexpr float kLabelRim = 0.045f;  // of the line height
// The joystick's own look when its parts carry no image.
const Color kJoystickBase{1.0f, 1.0f, 1.0f, 0.28f};
const Color kJoystickHandle{1.0f, 1.0f, 1.0f, 0.85f};

Color Shaded(Color c, float shade) { return {c.r * shade, c.g * shade, c.b * shade, c.a}; }

// A button's look for its graphic: pressed darker, not interactable greyed and faded.
Color ButtonTint(const SceneObject& object, Color color) {
  const UIButton* button = object.GetComponent<UIButton>();
  if (button == nullptr || !button->IsActiveAndEnabled()) return color;
  if (!button->Interactable()) {
    Color grey = Shaded(color, kDisabledShade);
    grey.a *= kDisabledAlpha;
    return grey;
  }
  return button->Pressed() ? Shaded(color, kPressedShade) : color;
}

// Where the first baseline goes so that a block of `size` sits in `rect` as aligned.
Vec2 TextOrigin(const ScreenRect& rect, Vec2 size, float ascent, TextAlignment alignment) {
  const int index = static_cast<int>(alignment);
  const int column = index % 3;  // left, centre, right
  const int row = index / 3;     // upper, middle, lower
  const Vec2 low = glm::min(rect.min, rect.max);
  const Vec2 high = glm::max(rect.min, rect.max);
  const float x = column == 0   ? low.x
                  : column == 1 ? (low.x + high.x - size.x) * 0.5f
                                : high.x - size.x;
  const float top = row == 0   ? high.y
                    : row == 1 ? (low.y + high.y + size.y) * 0.5f
                               : low.y + size.y;
  return {x, top - ascent};
}

// Draws a block of lines whose first baseline starts at `origin` (the block's left edge);
// each line is placed within the block's width by `column` (0 left, 1 centre, 2 right).
void DrawText(UiDrawContext& c, std::string_view text, Vec3 origin, Vec3 right, Vec3 up,
              float height, int column, Color color, float rim) {
  const float blockWidth = c.font.Measure(text, height).x;
  const float scale = height / FontAtlas::kBakedPixelHeight;
  const Color dark{0.05f, 0.1f, 0.15f, color.a * 0.7f};
  float baseline = 0.0f;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    const float slack = blockWidth - c.font.Measure(line, height).x;
    const Vec3 at = origin + right * (slack * 0.5f * static_cast<float>(column)) + up * baseline;
    const auto glyphs = c.font.Layout(line, FontAtlas::kBakedPixelHeight);
    if (rim > 0.0f) {
      for (Vec2 d : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)}) {
        c.batch.AddGlyphs(glyphs, at + (right * d.x + up * d.y) * rim, right, up, scale, dark);
      }
    }
    c.batch.AddGlyphs(glyphs, at, right, up, scale, color);
    baseline -= c.font.LineHeight(height);
    start = end + 1;
  }
}

void DrawImage(UiDrawContext& c, const UIImage& image, const UIPlacement& place) {
  const Color color = ButtonTint(image.Object(), image.color);
  if (color.a <= 0.0f) return;
  const Vec2 half = glm::abs(place.rect.Size()) * 0.5f;
  const float pixelsPerUnit = std::min(std::abs(place.scale.x), std::abs(place.scale.y));
  const float radius =
      image.sprite == kCircleSprite ? std::min(half.x, half.y) : image.cornerRadius * pixelsPerUnit;
  c.batch.AddRect(Vec3(place.rect.Center(), 0.0f), kRight, kUp, half, color, radius);
}

void DrawUiText(UiDrawContext& c, const UIText& text, const UIPlacement& place) {
  const Color color = ButtonTint(text.Object(), text.color);
  if (text.text.empty() || color.a <= 0.0f) return;
  const float height = text.fontSize * std::abs(place.scale.y);
  const Vec2 size = c.font.Measure(text.text, height);
  const Vec2 origin = TextOrigin(place.rect, size, c.font.Ascent(height), text.alignment);
  DrawText(c, text.text, Vec3(origin, 0.0f), kRight, kUp, height,
           static_cast<int>(text.alignment) % 3, color, 0.0f);
}

// The joystick's parts drawn as rings when the content gives them no image.
void DrawJoystickPart(UiDrawContext& c, const SceneObject& part, Color color) {
  if (!part.ActiveInHierarchy() || part.GetComponent<UIImage>() != nullptr) return;
  if (part.GetComponent<UIRect>() == nullptr) return;
  const UIPlacement place = UIRect::Placement(part);
  const Vec2 half = glm::abs(place.rect.Size()) * 0.5f;
  c.batch.AddRect(Vec3(place.rect.Center(), 0.0f), kRight, kUp, half, color,
                  std::min(half.x, half.y));
}

void DrawTree(UiDrawContext& c, const SceneObject& object) {
  if (!object.ActiveInHierarchy()) return;
  const bool drawsSomething =
      object.GetComponent<UIImage>() != nullptr || object.GetComponent<UIText>() != nullptr;
  if (drawsSomething) {
    const UIPlacement place = UIRect::Placement(object);
    if (const UIImage* image = object.GetComponent<UIImage>();
        image != nullptr && image->IsActiveAndEnabled()) {
      DrawImage(c, *image, place);
    }
    if (const UIText* text = object.GetComponent<UIText>();
        text != nullptr && text->IsActiveAndEnabled()) {
      DrawUiText(c, *text, place);
    }
  }
  if (const Joystick* stick = object.GetComponent<Joystick>();
      stick != nullptr && stick->IsActiveAndEnabled()) {
    const Transform& t = object.GetTransform();
    if (const Transform* base = t.Find("Base")) DrawJoystickPart(c, base->Object(), kJoystickBase);
    const Transform* handle = t.Find("Base/Handle");
    if (handle == nullptr) handle = t.Find("Handle");
    if (handle != nullptr) DrawJoystickPart(c, handle->Object(), kJoystickHandle);
  }
  for (const auto& child : object.Children()) DrawTree(c, *child);
}

}  // namespace

void DrawWorldLabels(World& world, UiDrawContext& context) {
  const std::vector<TextLabel3D*> labels = world.FindComponents<TextLabel3D>();
  if (labels.empty() || context.camera == nullptr) return;
  const Camera& camera = *context.camera;
  // Labels face the camera squarely, so a price stays readable from any side of its area.
  const Vec3 right = camera.GetTransform().Right();
  const Vec3 up = camera.GetTransform().Up();
  context.batch.Begin(camera.ProjectionMatrix() * camera.ViewMatrix());
  for (const TextLabel3D* label : labels) {
    if (!label->IsActiveAndEnabled() || label->text.empty() || label->color.a <= 0.0f) continue;
    const float height = label->fontSize;
    const Vec2 size = context.font.Measure(label->text, height);
    const float ascent = context.font.Ascent(height);
    const Vec3 centre = label->GetTransform().Position();
    const Vec3 origin = centre - right * (size.x * 0.5f) + up * (size.y * 0.5f - ascent);
    DrawText(context, label->text, origin, right, up, height, 1, label->color, height * kLabelRim);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  context.batch.Flush();
  glDepthMask(GL_TRUE);
}

void DrawCanvases(World& world, UiDrawContext& context) {
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : world.FindComponents<Canvas>()) {
    if (canvas->IsActiveAndEnabled() && canvas->IsRoot()) canvases.push_back(canvas);
  }
  // Higher sort orders on top; equal ones in scene order.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  const Mat4 pixels =
      glm::ortho(0.0f, context.screenSize.x, 0.0f, context.screenSize.y, -1.0f, 1.0f);
  for (const Canvas* canvas : canvases) {
    // One batch per canvas keeps a later canvas over an earlier one.
    context.batch.Begin(pixels);
    DrawTree(context, canvas->Object());
    context.batch.Flush();
  }
}

}  // namespace pc
