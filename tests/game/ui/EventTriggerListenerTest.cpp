// The pointer listener: one per object, and each pointer kind, routed through the UI event
// system, calls its own callback with the listener's object.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiTestScene.h"
#include "game/common/EventTriggerListener.h"

namespace {

using pc::Vec2;

// A button-sized element on a canvas, with a listener whose every field notes its calls.
class EventTriggerListenerTest : public testing::Test {
 protected:
  // The tests rely on where this element lies: {200, 200} is on the button and {900, 1500} is off
  // it, so moving or resizing it means changing those points too.
  EventTriggerListenerTest() {
    pc::SceneObject& canvas = scene_.MakeCanvas("UIRoot");
    button_ = &scene_.MakeElement(canvas, "Button", {100, 100}, {300, 200});
  }

  void BindAll(EventTriggerListener& listener) {
    const std::pair<const char*, EventTriggerListener::VoidDelegate*> fields[] = {
        {"click", &listener.onClick},
        {"down", &listener.onDown},
        {"enter", &listener.onEnter},
        {"exit", &listener.onExit},
        {"up", &listener.onUp},
        {"select", &listener.onSelect},
        {"updateSelect", &listener.onUpdateSelect},
    };
    // The table holds pointers to the listener's own fields, so each assignment writes into the
    // listener itself. Every callback keeps its own copy of the kind as a string, which outlives
    // the loop.
    for (const auto& [name, field] : fields) {
      *field = [this, kind = std::string(name)](pc::SceneObject* go) {
        calls_[kind].push_back(go);
      };
    }
  }
  // Looks up with find rather than the index operator, so asking about a kind that never fired
  // gives 0 without adding an empty entry to the map.
  int Calls(const std::string& kind) const {
    auto it = calls_.find(kind);
    return it == calls_.end() ? 0 : static_cast<int>(it->second.size());
  }

  pc::World world_;
  // Built from world_, so it has to stay declared after it: members are initialised in declaration
  // order.
  pctest::UiTestScene scene_{world_};
  pc::SceneObject* button_ = nullptr;
  std::map<std::string, std::vector<pc::SceneObject*>> calls_;
};

TEST_F(EventTriggerListenerTest, GetAddsOneListenerAndReturnsItAfterwards) {
  EventTriggerListener* first = EventTriggerListener::Get(button_);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(EventTriggerListener::Get(button_), first);
  EXPECT_EQ(button_->GetComponents<EventTriggerListener>().size(), 1u);

  // A listener put there some other way is the one returned.
  pc::SceneObject& other = world_.CreateObject("Other");
  // Added directly, not through Get, so Get has to look at the object's components and not just
  // remember the listeners it made itself.
  auto& placed = other.AddComponent<EventTriggerListener>();
  EXPECT_EQ(EventTriggerListener::Get(&other), &placed);
  EXPECT_EQ(other.GetComponents<EventTriggerListener>().size(), 1u);
  EXPECT_EQ(EventTriggerListener::Get(nullptr), nullptr);
}

TEST_F(EventTriggerListenerTest, EachPointerKindCallsItsFieldWithTheListenersObject) {
  BindAll(*EventTriggerListener::Get(button_));
  scene_.Move({200, 200});
  scene_.Frame();
  EXPECT_EQ(Calls("enter"), 1);
  EXPECT_EQ(Calls("down"), 0);

  scene_.Tap({200, 200});
  EXPECT_EQ(Calls("down"), 1);
  EXPECT_EQ(Calls("up"), 1);
  EXPECT_EQ(Calls("click"), 1);
  EXPECT_EQ(Calls("select"), 1);
  // Only a lower bound, since the number of updateSelect calls during a tap is not fixed here.
  EXPECT_GE(Calls("updateSelect"), 1);

  scene_.Move({900, 1500});
  scene_.Frame();
  EXPECT_EQ(Calls("exit"), 1);
  for (const auto& [kind, objects] : calls_) {
    for (pc::SceneObject* go : objects) EXPECT_EQ(go, button_) << kind;
  }
}

TEST_F(EventTriggerListenerTest, UnsetFieldsIgnoreTheirEventsAndAssigningReplaces) {
  EventTriggerListener& listener = *EventTriggerListener::Get(button_);
  int downs = 0;
  listener.onDown = [&](pc::SceneObject*) { ++downs; };
  scene_.Tap({200, 200});  // no onClick: the click does nothing
  EXPECT_EQ(downs, 1);

  int replaced = 0;
  // If assigning added a callback instead of replacing it, the second tap would bring downs to 2.
  listener.onDown = [&](pc::SceneObject*) { ++replaced; };
  scene_.Tap({200, 200});
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(replaced, 1);
}

}  // namespace
