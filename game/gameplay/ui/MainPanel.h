#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "game/gameplay/ui/PanelBase.h"

namespace pc {
class ComponentRegistry;
class UIImage;
}  // namespace pc

namespace Pebblecove::GameLogic::UI {

// Shown after a level is won or lost: a finger hint hops across the screen until the first
// touch anywhere on the panel closes it.
class MainPanel : public PanelBase, public pc::PointerHandler {
 public:
  static constexpr pc::Vec2 kFingerFrom{200.0f, 420.0f};
  static constexpr pc::Vec2 kFingerTo{-50.0f, 420.0f};
  static constexpr float kFingerHop = 100.0f;
  static constexpr float kFingerSeconds = 1.5f;
  // Room the tweens get once play resumes.
  static constexpr int kTweenCapacity = 2000;
  static constexpr int kSequenceCapacity = 50;

  pc::Ref<pc::UIImage> finger;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override {}

  uint32_t HandledPointerEvents() const override { return pc::kPointerDownEvent; }
  void OnPointerDown(const pc::PointerEventData& data) override;

  static void Register(pc::ComponentRegistry& registry);
};

}  // namespace Pebblecove::GameLogic::UI
