/*
 * Builds shop panels from JSON templates and taps their buttons, checking which bound operations
 * run, in what order, and which bindings are refused. The fixture registers component types and
 * click operations, then each test passes JSON through the content library into an instance under
 * one canvas. From there the scene helper feeds pointer input, and the counters on the panel
 * component show what a click reached. Bindings are checked twice: when the template is read,
 * where a bad one yields no panel, and again at the click, where a vanished target only logs a
 * warning.
 */
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTestScene.h"

namespace {

using nlohmann::json;

class ShopPanel : public pc::Component {
 public:
  int closes = 0;
  int buys = 0;
  void OnCloseClick() { ++closes; }
  void OnBuyClick() { ++buys; }
};

// A derived panel answers its base's operations too.
class FancyShopPanel : public ShopPanel {};

// "Close" spans x 0 to 100 and a button of another name x 200 to 300, both y 0 to 100 from the
// panel's corner. That is why the tests tap {50, 50} for Close and {250, 50} for Buy.
json Button(const std::string& name, json onClick, bool interactable = true) {
  // A lone binding in braces reaches here as that binding itself with some compilers.
  if (onClick.is_object()) onClick = json::array({std::move(onClick)});
  // The image comes before the button in the component list, and the expected error path counts on
  // it: components[1] is the UIButton.
  return {{"name", name},
          {"rect",
           {{"anchorMin", {0, 0}},
            {"anchorMax", {0, 0}},
            {"pivot", {0, 0}},
            {"anchoredPosition", {name == "Close" ? 0 : 200, 0}},
            {"sizeDelta", {100, 100}}}},
          {"components",
           {{{"type", "UIImage"}},
            {{"type", "UIButton"}, {"interactable", interactable}, {"onClick", onClick}}}}};
}

json Panel(const std::string& panelType, json buttons) {
  // A lone button in braces reaches here as that button itself with some compilers.
  if (buttons.is_object()) buttons = json::array({std::move(buttons)});
  // Anchors from 0 to 1 with no size delta stretch the panel over the whole canvas, so the
  // buttons' offsets count from the canvas corner.
  return {{"name", "ShopPanel"},
          {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
          {"components", {{{"type", panelType}}}},
          {"children", buttons}};
}

class UIButtonTest : public testing::Test {
 protected:
  UIButtonTest() : content_("/nonexistent", registry_) {
    pc::RegisterUiComponents(registry_);
    registry_.Register<ShopPanel>("ShopPanel");
    registry_.Register<FancyShopPanel>("FancyShopPanel");
    // Bindings find an operation by these strings. Nothing is registered under FancyShopPanel, so
    // its clicks have to resolve through ShopPanel.
    auto& clicks = pc::ClickRegistry::Of(registry_);
    clicks.Register<ShopPanel>("ShopPanel", "OnCloseClick", &ShopPanel::OnCloseClick);
    clicks.Register<ShopPanel>("ShopPanel", "OnBuyClick", &ShopPanel::OnBuyClick);
    canvas_ = &scene_.MakeCanvas("UIRoot");
  }

  // Returns null when the template is refused, so tests that go on to use the panel need a valid
  // one.
  pc::SceneObject* Build(const json& panel) {
    content_.AddTemplateJson("Prefabs/UI/ShopPanel", panel);
    auto tmpl = content_.LoadTemplate("Prefabs/UI/ShopPanel");
    return tmpl ? world_.Instantiate(*tmpl, &canvas_->GetTransform()) : nullptr;
  }

  // The one line logged while loading a broken panel.
  std::string LoadError(const json& panel) {
    // The capture has to exist before Build runs, or the line logged during loading would be
    // missed.
    pc::LogCapture log;
    EXPECT_EQ(Build(panel), nullptr);
    return log.Lines().empty() ? "" : log.Lines().front().text;
  }

  // Declaration order matters: the library refers to the registry, the world to the library and
  // the scene helper to the world, so each must be constructed after the one it uses.
  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
  pc::World world_{{.content = &content_}};
  pctest::UiTestScene scene_{world_};
  pc::SceneObject* canvas_ = nullptr;
};

// The target is a path from the template's root, and "." is the root itself, where Panel puts the
// shop component.
const json kCloseBinding = {
    {"target", "."}, {"component", "ShopPanel"}, {"method", "OnCloseClick"}};
const json kBuyBinding = {{"target", "."}, {"component", "ShopPanel"}, {"method", "OnBuyClick"}};

TEST_F(UIButtonTest, AClickRunsTheBoundOperationsOnTheTarget) {
  pc::SceneObject* panel =
      Build(Panel("FancyShopPanel", {Button("Close", {kCloseBinding, kBuyBinding})}));
  ASSERT_NE(panel, nullptr);
  // The template's own name is "ShopPanel"; the instance carries the suffix.
  EXPECT_EQ(panel->Name(), "ShopPanel(Clone)");
  scene_.Tap({50, 50});
  auto* shop = panel->GetComponent<ShopPanel>();
  EXPECT_EQ(shop->closes, 1);
  EXPECT_EQ(shop->buys, 1);
  // A press that slides off the button before release is no click.
  scene_.Press({50, 50});
  scene_.Move({500, 500});
  scene_.Release({500, 500});
  // Press, Move and Release only queue input, and this Frame handles it. Without it the counter
  // would be read before the release had been seen.
  scene_.Frame();
  EXPECT_EQ(shop->closes, 1);
}

TEST_F(UIButtonTest, ANonInteractableButtonSwallowsTheClick) {
  pc::SceneObject* panel = Build(
      Panel("ShopPanel", {Button("Close", {kCloseBinding}), Button("Buy", {kBuyBinding}, false)}));
  ASSERT_NE(panel, nullptr);
  auto* shop = panel->GetComponent<ShopPanel>();
  auto* buy = panel->GetTransform().Find("Buy")->Object().GetComponent<pc::UIButton>();
  scene_.Tap({250, 50});
  EXPECT_EQ(shop->buys, 0);
  EXPECT_FALSE(buy->Pressed());
  // The same tap counts once the button is interactable, which shows that the earlier zero came
  // from the flag and not from a missed hit.
  buy->SetInteractable(true);
  scene_.Tap({250, 50});
  EXPECT_EQ(shop->buys, 1);
  // A disabled button lets the click through to nothing and runs nothing.
  buy->SetEnabled(false);
  scene_.Tap({250, 50});
  EXPECT_EQ(shop->buys, 1);
}

TEST_F(UIButtonTest, ButtonsShowTheirPressWhileHeld) {
  pc::SceneObject* panel = Build(Panel("ShopPanel", {Button("Close", {kCloseBinding})}));
  auto* close = panel->GetTransform().Find("Close")->Object().GetComponent<pc::UIButton>();
  // White has every channel at 1, so any darkening or fading by Tint shows as a value below 1.
  const pc::Color white;
  EXPECT_EQ(close->Tint(white), white);
  scene_.Press({50, 50});
  scene_.Frame();
  EXPECT_TRUE(close->Pressed());
  EXPECT_LT(close->Tint(white).r, 1.0f);
  // Leaving the button ends the pressed look while the pointer is still down; the later release
  // must not bring it back.
  scene_.Move({500, 500});
  scene_.Frame();
  EXPECT_FALSE(close->Pressed());
  scene_.Release({500, 500});
  scene_.Frame();
  EXPECT_FALSE(close->Pressed());
  close->SetInteractable(false);
  EXPECT_LT(close->Tint(white).a, 1.0f);
}

TEST_F(UIButtonTest, CodeListenersRunAfterTheBindings) {
  pc::SceneObject* panel = Build(Panel("ShopPanel", {Button("Close", {kCloseBinding})}));
  auto* shop = panel->GetComponent<ShopPanel>();
  auto* close = panel->GetTransform().Find("Close")->Object().GetComponent<pc::UIButton>();
  // Starts at -1 to tell the outcomes apart: -1 means the listener never ran, 0 that it ran before
  // the binding, 1 after it.
  int closesSeen = -1;
  close->AddListener([&] { closesSeen = shop->closes; });
  scene_.Tap({50, 50});
  EXPECT_EQ(closesSeen, 1);
}

TEST_F(UIButtonTest, EveryPressIsToldToTheWorldsListenersBeforeTheBindingsAndOnlyARealPress) {
  pc::SceneObject* panel = Build(
      Panel("ShopPanel", {Button("Close", {kCloseBinding}), Button("Buy", {kBuyBinding}, false)}));
  auto* shop = panel->GetComponent<ShopPanel>();
  std::vector<std::string> told;
  // Here 0 is the wanted value: the listener was told while the binding had yet to raise the
  // counter. A 1 would mean it was told too late, and -1 not at all.
  int closesWhenTold = -1;
  pc::ButtonPresses& presses = pc::ButtonPresses::Of(world_);
  const auto handle = presses.Listen([&](pc::UIButton& button) {
    told.push_back(button.Object().Name());
    closesWhenTold = shop->closes;
  });
  scene_.Tap({50, 50});
  EXPECT_EQ(told, std::vector<std::string>{"Close"});
  EXPECT_EQ(closesWhenTold, 0);
  scene_.Tap({250, 50});   // not interactable: no press
  scene_.Press({50, 50});  // slid off: no press
  scene_.Move({500, 500});
  scene_.Release({500, 500});
  scene_.Frame();
  EXPECT_EQ(told.size(), 1u);
  // Removing the listener leaves the button working: the last tap still runs the binding, so
  // closes ends at 2, from the first and last taps alone.
  presses.Unlisten(handle);
  scene_.Tap({50, 50});
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(shop->closes, 2);
}

TEST_F(UIButtonTest, BrokenBindingsAreRefusedWhenTheTemplateIsRead) {
  struct Case {
    json binding;
    const char* error;
  };
  // The path leads to the lone binding: first child, its second component, first entry of onClick.
  // Each case adds its own reason to this prefix, and the whole line must match.
  const std::string at = "Prefabs/UI/ShopPanel: $.children[0].components[1].onClick[0]: ";
  const Case cases[] = {
      {{{"target", "."}, {"component", "ShopPanel"}, {"method", "OnSellClick"}},
       "no click operation \"ShopPanel.OnSellClick\""},
      {{{"target", "Nowhere"}, {"component", "ShopPanel"}, {"method", "OnCloseClick"}},
       "no object \"Nowhere\" in this template"},
      {{{"target", "Close"}, {"component", "ShopPanel"}, {"method", "OnCloseClick"}},
       "object \"Close\" has no ShopPanel for ShopPanel.OnCloseClick"},
      {{{"target", "."}, {"method", "OnCloseClick"}},
       "a click binding names a component and a method"},
      {{{"target", "."}, {"component", "ShopPanel"}, {"method", "OnCloseClick"}, {"when", 1}},
       "unknown key \"when\" (target, component, method)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(LoadError(Panel("ShopPanel", {Button("Close", {c.binding})})), at + c.error);
  }
}

TEST_F(UIButtonTest, ABindingWhoseTargetIsGoneWarnsWhenClicked) {
  pc::SceneObject* panel = Build(Panel("ShopPanel", {Button("Close", {kCloseBinding})}));
  // Only the component is destroyed, so the button remains clickable. The Frame that follows lets
  // the destruction finish before the tap.
  world_.Destroy(*panel->GetComponent<ShopPanel>());
  scene_.Frame();
  // Capturing starts after that Frame, so the single line counted below can only come from the
  // tap.
  pc::LogCapture log;
  scene_.Tap({50, 50});
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text,
            "Prefabs/UI/ShopPanel: $.children[0].components[1].onClick[0]: the target of "
            "ShopPanel.OnCloseClick is gone; click ignored");
}

}  // namespace
