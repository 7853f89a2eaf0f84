#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/InputEvent.h"

namespace pc {

class InputState;

// Something that feeds events at the start of every frame's input phase: the SDL event
// pump, a script, the autoplay player.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(World& world, InputState& input) = 0;
};

// A finger on the screen. Ended touches are reported for one frame, then dropped.
struct Touch {
  enum class Phase { Began, Moved, Stationary, Ended };
  int id = 0;
  Vec2 position{0.0f};
  Phase phase = Phase::Began;
};

// Keyboard and pointer state of the current frame. Events pushed between frames (or by the
// sources during the input phase) are applied in order at the start of the frame, so
// "down this frame" and "up this frame" hold for exactly one frame, and a press and release
// in the same frame are both seen. The first system of the input phase: the UI event
// system, installed after it, reads the frame's events in order.
class InputState : public EngineSystem {
 public:
  static constexpr int kPointerButtons = 3;

  // The world's input state; installs one the first time it is asked for.
  static InputState& Of(World& world);

  void Push(InputEvent event) { queue_.push_back(std::move(event)); }
  InputSource& AddSource(std::unique_ptr<InputSource> source);

  void OnInput(World& world) override;

  // --- keys, by name ("A", "Left", "Escape", "F11")
  bool GetKeyDown(std::string_view key) const { return Has(keysDown_, key); }
  bool GetKey(std::string_view key) const { return Has(keysHeld_, key); }
  bool GetKeyUp(std::string_view key) const { return Has(keysUp_, key); }

  // --- pointer: the mouse, or a touch acting as button 0
  // Screen pixels, origin bottom-left: where the mouse or the latest touch was last seen.
  Vec2 PointerPosition() const { return pointerPosition_; }
  bool GetPointerButtonDown(int button = 0) const;
  bool GetPointerButton(int button = 0) const;
  bool GetPointerButtonUp(int button = 0) const;
  const std::vector<Touch>& Touches() const { return touches_; }

  // This frame's events, in the order they happened.
  const std::vector<InputEvent>& FrameEvents() const { return frameEvents_; }

 private:
  static bool Has(const std::set<std::string, std::less<>>& keys, std::string_view key) {
    return keys.find(key) != keys.end();
  }
  static bool ValidButton(int button) { return button >= 0 && button < kPointerButtons; }
  void BeginFrame();
  void Apply(const InputEvent& event);
  void ApplyTouch(const InputEvent& event);
  void ApplyMouse(const InputEvent& event);

  std::vector<std::unique_ptr<InputSource>> sources_;
  std::vector<InputEvent> queue_;
  std::vector<InputEvent> frameEvents_;

  std::set<std::string, std::less<>> keysHeld_;
  std::set<std::string, std::less<>> keysDown_;
  std::set<std::string, std::less<>> keysUp_;

  Vec2 pointerPosition_{0.0f};
  std::array<bool, kPointerButtons> mouseHeld_{};
  std::array<bool, kPointerButtons> buttonDown_{};
  std::array<bool, kPointerButtons> buttonUp_{};
  std::vector<Touch> touches_;
};

}  // namespace pc
