#include <gtest/gtest.h>

#include <cctype>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/messaging/MsgDispatcher.h"
#include "game/messaging/MsgRegisterName.h"

using Msg::MsgArgs;
using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

std::vector<std::string> g_calls;

class Listener : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  std::string label;
  std::function<void()> onFirst;

  void First(const MsgArgs& /*args*/) {
    g_calls.push_back(label + ".first");
    if (onFirst) onFirst();
  }
  void Second(const MsgArgs& /*args*/) { g_calls.push_back(label + ".second"); }
  void Record(const MsgArgs& args) { g_calls.push_back(label + ":" + std::to_string(args.Int(0))); }

  MsgCallback FirstCb() { return MsgCallback::Bind(this, &Listener::First); }
  MsgCallback SecondCb() { return MsgCallback::Bind(this, &Listener::Second); }
};

class MsgDispatcherTest : public testing::Test {
 protected:
  MsgDispatcherTest() {
    MsgDispatcher::Reset();
    g_calls.clear();
  }
  ~MsgDispatcherTest() override { MsgDispatcher::Reset(); }

  Listener& Make(const std::string& label) {
    auto& l = world_.CreateObject(label).AddComponent<Listener>();
    l.label = label;
    return l;
  }

  static constexpr std::string_view kName = MsgRegisterName::GoNextIsland;
  pc::World world_;
};

TEST_F(MsgDispatcherTest, LastRegisteredIsCalledFirst) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  Listener& c = Make("C");
  for (Listener* l : {&a, &b, &c}) MsgDispatcher::RegisterLogicMsg(l, kName, l->FirstCb());
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C.first", "B.first", "A.first"}));
}

TEST_F(MsgDispatcherTest, DuplicateRegistrationIsLoggedOnceAndKeptOnce) {
  Listener& a = Make("A");
  pc::LogCapture log;
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  EXPECT_EQ(log.Count("RegisterMsg:GoNextIslandallready Register"), 1);
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.SecondCb());
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 2u);
}

TEST_F(MsgDispatcherTest, BadNamesAndNullCallbacksAreLoggedAndIgnored) {
  Listener& a = Make("A");
  pc::LogCapture log;
  MsgDispatcher::RegisterLogicMsg(&a, "", a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&a, kName, MsgCallback());
  MsgDispatcher::SendLogicMsg(&a, "");
  EXPECT_TRUE(log.Contains("RegisterMsg:is null or empty"));
  EXPECT_TRUE(log.Contains("RegisterMsg:GoNextIsland callback is Null"));
  EXPECT_TRUE(log.Contains(":SendMsg is Null or Empty"));
  EXPECT_FALSE(MsgDispatcher::HasList(kName) && MsgDispatcher::HandlerCount(kName) > 0);
}

TEST_F(MsgDispatcherTest, UnregisterAllRemovesOtherReceiversToo) {
  Listener& pocket = Make("pocket");
  Listener& backpack = Make("backpack");
  MsgDispatcher::RegisterLogicMsg(&pocket, MsgRegisterName::MinusFishAmount, pocket.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&backpack, MsgRegisterName::MinusFishAmount, backpack.FirstCb());
  MsgDispatcher::UnRegisterAllLogicMsg(&backpack, MsgRegisterName::MinusFishAmount);
  MsgDispatcher::SendLogicMsg(&pocket, MsgRegisterName::MinusFishAmount);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_FALSE(MsgDispatcher::HasList(MsgRegisterName::MinusFishAmount));
}

TEST_F(MsgDispatcherTest, UnregisterWithAFreshCallbackRemovesTheRegisteredOne) {
  Listener& a = Make("A");
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.SecondCb());
  MsgDispatcher::UnRegisterLogicMsg(&a, kName, MsgCallback::Bind(&a, &Listener::First));
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.second"}));
}

TEST_F(MsgDispatcherTest, SendWithNoListOrEmptyListCallsAndLogsNothing) {
  Listener& a = Make("A");
  pc::LogCapture log;
  MsgDispatcher::SendLogicMsg(&a, MsgRegisterName::AddCoinNoSell);
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::UnRegisterLogicMsg(&a, kName, a.FirstCb());
  ASSERT_TRUE(MsgDispatcher::HasList(kName));
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MsgDispatcherTest, EmptyReceiverIsDroppedAtFirstSendWithoutACall) {
  Listener& a = Make("A");
  MsgDispatcher::RegisterLogicMsg(nullptr, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.SecondCb());
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.second"}));
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
}

TEST_F(MsgDispatcherTest, DestroyedReceiverIsRemovedAtNextSendAndNeverCalled) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&b, kName, b.FirstCb());
  world_.Destroy(b.Object());
  world_.Frame(1.0f / 60.0f);  // b is gone now, without having unregistered
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.first"}));
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
}

// A receiver destroyed while registered (a grassland left by its island with the character
// still inside) must not block a new one; the allocator often hands the new one its address.
TEST_F(MsgDispatcherTest, DestroyedReceiverDoesNotBlockANewRegistration) {
  Listener& old = Make("Old");
  MsgDispatcher::RegisterLogicMsg(&old, kName, old.FirstCb());
  world_.Destroy(old.Object());
  world_.Frame(1.0f / 60.0f);
  Listener& fresh = Make("Fresh");
  MsgDispatcher::RegisterLogicMsg(&fresh, kName, fresh.FirstCb());
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
  MsgDispatcher::SendLogicMsg(&fresh, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Fresh.first"}));
}

// A handler that removes other handlers of the message being delivered.
struct RemovalCase {
  const char* what;
  int remover;                     // which listener removes
  std::vector<int> removed;        // whose handlers it removes (one by one)
  std::vector<std::string> calls;  // expected deliveries
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.what; }

class RemovalDuringDelivery : public MsgDispatcherTest,
                              public testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalDuringDelivery, NobodyIsCalledTwiceSkippedWronglyOrReadPastTheEnd) {
  const RemovalCase& c = GetParam();
  std::vector<Listener*> ls = {&Make("L0"), &Make("L1"), &Make("L2"), &Make("L3")};
  for (Listener* l : ls) MsgDispatcher::RegisterLogicMsg(l, kName, l->FirstCb());
  ls[static_cast<size_t>(c.remover)]->onFirst = [&] {
    for (int r : c.removed) {
      Listener* victim = ls[static_cast<size_t>(r)];
      MsgDispatcher::UnRegisterLogicMsg(victim, kName, victim->FirstCb());
    }
  };
  MsgDispatcher::SendLogicMsg(ls[0], kName);
  EXPECT_EQ(g_calls, c.calls) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalDuringDelivery,
    testing::Values(
        RemovalCase{"removes itself", 3, {3}, {"L3.first", "L2.first", "L1.first", "L0.first"}},
        RemovalCase{"removes two not yet called", 3, {1, 0}, {"L3.first", "L2.first"}},
        RemovalCase{"removes two already called",
                    1,
                    {3, 2},
                    {"L3.first", "L2.first", "L1.first", "L0.first"}},
        RemovalCase{"removes everyone", 2, {0, 1, 2, 3}, {"L3.first", "L2.first"}}),
    [](const testing::TestParamInfo<RemovalCase>& info) {
      std::string name;
      for (char ch : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(MsgDispatcherTest, UnregisterAllInsideDeliveryStopsTheRest) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&b, kName, b.FirstCb());
  b.onFirst = [&] {
    MsgDispatcher::UnRegisterAllLogicMsg(&b, kName);
    MsgDispatcher::RegisterLogicMsg(&b, kName, b.SecondCb());  // waits for the next send
  };
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"B.first"}));
}

TEST_F(MsgDispatcherTest, NestedSendCompletesBeforeTheOuterContinues) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&b, kName, b.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&a, MsgRegisterName::UnlockArea,
                                  MsgCallback::Bind(&a, &Listener::Record));
  b.onFirst = [&] { MsgDispatcher::SendLogicMsg(&b, MsgRegisterName::UnlockArea, MsgArgs::Of(3)); };
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"B.first", "A:3", "A.first"}));
}

TEST(MsgArgs, TypedAccessorsCheckTheKind) {
  pc::World world;
  pc::SceneObject& shop = world.CreateObject("Shop");
  const MsgArgs args = MsgArgs::Of(&shop, 15, 2.5f);
  EXPECT_EQ(args.Object(0), &shop);
  EXPECT_EQ(args.Int(1), 15);
  EXPECT_FLOAT_EQ(args.Float(2), 2.5f);
  pc::LogCapture log;
  EXPECT_EQ(args.Int(2), 0);
  EXPECT_EQ(args.Object(7), nullptr);
  EXPECT_TRUE(log.Contains("Message argument 2 is a float, not an int; reading it as empty"));
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(MsgRegisterNameTest, ShowCoinIsSentAsMinusCoin) {
  EXPECT_EQ(MsgRegisterName::ShowCoin, "MinusCoin");
  EXPECT_EQ(MsgRegisterName::AddInsect, "AddInsect");
}

}  // namespace
