// Cost of the UI in a frame: a scene of 3000 world objects beside a canvas of 120 panel
// elements, with no pointer event (the common frame) and with a mouse move (a hit test).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiModule.h"

namespace {

// Both benchmarks build this before their timed loop, so setup cost stays out of the result. The
// world side is 30 roots with 100 children each, 3030 objects without components added here; the
// canvas side is 6 panels of 20 items, each item with a rect, an image and a button.
struct Scene {
  pc::World world;
  // Points at the input state obtained for this scene's own world, so it must not be used after
  // the Scene is gone.
  pc::InputState* input = nullptr;

  Scene() {
    pc::InstallUi(world);
    input = &pc::InputState::Of(world);
    for (int island = 0; island < 30; ++island) {
      pc::SceneObject& root = world.CreateObject("Island" + std::to_string(island));
      for (int i = 0; i < 100; ++i) world.CreateObject("Prop", &root);
    }
    pc::SceneObject& canvas = world.CreateObject("UIRoot");
    canvas.AddComponent<pc::Canvas>();
    for (int p = 0; p < 6; ++p) {
      pc::SceneObject& panel = world.CreateObject("Panel", &canvas);
      auto& rect = panel.AddComponent<pc::UIRect>();
      rect.anchorMin = pc::Vec2(0.0f);
      rect.anchorMax = pc::Vec2(1.0f);
      rect.sizeDelta = pc::Vec2(0.0f);
      for (int i = 0; i < 20; ++i) {
        pc::SceneObject& item = world.CreateObject("Item", &panel);
        auto& r = item.AddComponent<pc::UIRect>();
        // Items step 20 units along x within a panel and panels step 100 along y, so the last item
        // of the last panel is at (380, 500).
        r.anchoredPosition = {static_cast<float>(i * 20), static_cast<float>(p * 100)};
        item.AddComponent<pc::UIImage>();
        item.AddComponent<pc::UIButton>();
      }
    }
    pc::SceneObject& stick = world.CreateObject("JoystickCanvas");
    stick.SetTag("UIRootJoystick");
    stick.AddComponent<pc::Canvas>();
    world.CreateObject("Joystick", &stick).AddComponent<pc::Joystick>();
    // One untimed frame runs here, so work done only on a first frame is not measured.
    world.Frame(1.0f / 60.0f);
  }
};

void BM_UiFrameWithoutEvents(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.world.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_UiFrameWithoutEvents)->Unit(benchmark::kMicrosecond);

void BM_UiFrameWithMouseMove(benchmark::State& state) {
  Scene scene;
  float x = 0.0f;
  for (auto _ : state) {
    // Moves the pointer on every iteration: x climbs in steps of 7 up to 1001, the first value
    // above 1000, and then starts again at 0.
    x = x > 1000.0f ? 0.0f : x + 7.0f;
    scene.input->Push(pc::InputEvent::PointerMove({x, 960.0f}));
    scene.world.Frame(1.0f / 60.0f);
  }
}
BENCHMARK(BM_UiFrameWithMouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
