/*
 * Connects the UI module to content and to a running world, in two separate steps.
 * RegisterUiComponents works on a ComponentRegistry alone: it ties the type and field names used
 * in content to C++ members, with the FieldTraits specialisations turning alignment and icon names
 * into enum values. InstallUi works on a World: it sets up the screen, input state and event
 * system, then hands the event system the canvases and joysticks that are already live. The
 * specialisations have to stay above RegisterUiComponents, whose Field calls need them for
 * TextAlignment and Icon members.
 */
#include "engine/ui/UiModule.h"

#include <array>
#include <string_view>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/Icon.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LabelShield.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

namespace pc {

namespace {
// The position in this table is the enum value, so the order must match TextAlignment exactly:
// "MiddleCenter" is at index 4 and becomes TextAlignment(4), which is MiddleCenter. A new
// enumerator needs its name at the same place here.
constexpr std::array<std::string_view, 9> kAlignmentNames = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}  // namespace

// Alignments read by name ("MiddleCenter") in content.
template <>
struct FieldTraits<TextAlignment> {
  // Matches the whole name, case included. With a null `out` the value is only checked, and on
  // failure `out` is left untouched.
  static bool Read(const nlohmann::json& j, BindContext& ctx, TextAlignment* out) {
    if (j.is_string()) {
      const std::string name = j.get<std::string>();
      for (size_t i = 0; i < kAlignmentNames.size(); ++i) {
        if (kAlignmentNames[i] == name) {
          if (out != nullptr) *out = static_cast<TextAlignment>(i);
          return true;
        }
      }
    }
    return ctx.Fail(
        "expected an alignment: UpperLeft, UpperCenter, ... MiddleCenter, ... LowerRight");
  }
};

// Icons read by name ("coin") in content.
template <>
struct FieldTraits<Icon> {
  static bool Read(const nlohmann::json& j, BindContext& ctx, Icon* out) {
    if (j.is_string()) {
      if (const std::optional<Icon> icon = IconFromName(j.get<std::string>())) {
        if (out != nullptr) *out = *icon;
        return true;
      }
    }
    // This list is plain text, separate from the names IconFromName accepts, so the two must be
    // kept in step by hand.
    return ctx.Fail("expected an icon: none, fish, insect or coin");
  }
};

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder);
  registry.Register<UIRect>("UIRect")
      .Field("anchorMin", &UIRect::anchorMin)
      .Field("anchorMax", &UIRect::anchorMax)
      .Field("pivot", &UIRect::pivot)
      .Field("anchoredPosition", &UIRect::anchoredPosition)
      .Field("sizeDelta", &UIRect::sizeDelta);
  // `color` and `raycastTarget` are inherited from UIGraphic, which isn't registered here, so each
  // graphic type lists them itself.
  registry.Register<UIImage>("UIImage")
      .Field("color", &UIImage::color)
      .Field("raycastTarget", &UIImage::raycastTarget)
      .Field("sprite", &UIImage::sprite)
      .Field("cornerRadius", &UIImage::cornerRadius);
  registry.Register<UIText>("UIText")
      .Field("color", &UIText::color)
      .Field("raycastTarget", &UIText::raycastTarget)
      .Field("text", &UIText::text)
      .Field("fontSize", &UIText::fontSize)
      .Field("alignment", &UIText::alignment)
      .Field("outline", &UIText::outline);
  registry.Register<UIButton>("UIButton")
      .Field("interactable", &UIButton::interactable)
      .Field("onClick", &UIButton::onClick);
  registry.Register<Joystick>("Joystick").Field("radius", &Joystick::radius);
  registry.Register<TextLabel3D>("TextLabel3D")
      .Field("text", &TextLabel3D::text)
      .Field("color", &TextLabel3D::color)
      .Field("fontSize", &TextLabel3D::fontSize)
      .Field("icon", &TextLabel3D::icon);
  registry.Register<LabelShield>("LabelShield")
      .Field("minAlpha", &LabelShield::minAlpha)
      .Field("fadeBand", &LabelShield::fadeBand)
      .Field("size", &LabelShield::size)
      .Field("center", &LabelShield::center);
  // Made now so that content is checked against it even before the game adds operations.
  ClickRegistry::Of(registry);
}

void InstallUi(World& world) {
  Screen::Of(world);
  InputState::Of(world);
  // A second call stops here, so no canvas or joystick is added to the event system twice.
  if (world.GetSystem<UIEventSystem>() != nullptr) return;
  auto& events = world.AddSystem<UIEventSystem>();
  // Whatever went live before the system existed signs in now.
  for (Canvas* canvas : world.FindComponents<Canvas>()) {
    // Inactive or disabled canvases are passed over, as are such joysticks below.
    if (canvas->IsActiveAndEnabled()) events.AddCanvas(*canvas);
  }
  for (Joystick* joystick : world.FindComponents<Joystick>()) {
    if (joystick->IsActiveAndEnabled()) events.AddJoystick(*joystick);
  }
}

}  // namespace pc
