/*
 * Pins down how the dispatcher delivers messages and how its argument arrays behave. The
 * dispatcher is static state shared by the whole process, so the fixture resets it around each
 * test; listeners append to g_calls, and tests compare that record with the expected order, newest
 * registration first. Many tests change the handlers from inside a handler, or destroy a receiver
 * without unregistering it, and check who is still called and how many handlers remain. The
 * MsgArgs tests need no dispatcher: they store values, read them back as the right and the wrong
 * kind, and count the warnings.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <utility>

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

// Shared by all listeners so that one list shows the order across them; the fixture clears it
// before each test.
std::vector<std::string> g_calls;

// Can be receiver, sender and callback target at once. Each callback writes the label and the
// method, or for Record the first argument, so "A:3" means that A got a message carrying 3.
class Listener : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  std::string label;
  std::function<void()> onFirst;

  void First(const MsgArgs& /*args*/) {
    g_calls.push_back(label + ".first");
    // Runs after the entry is written, so the record shows this call before anything the hook
    // sends, and the hook can destroy or unregister other listeners in mid-delivery.
    if (onFirst) onFirst();
  }
  void Second(const MsgArgs& /*args*/) { g_calls.push_back(label + ".second"); }
  void Record(const MsgArgs& args) { g_calls.push_back(label + ":" + std::to_string(args.Int(0))); }

  // Builds a new callback on each call. Registration and removal compare target and method, so a
  // fresh one still matches the one registered earlier.
  MsgCallback FirstCb() { return MsgCallback::Bind<&Listener::First>(this); }
  MsgCallback SecondCb() { return MsgCallback::Bind<&Listener::Second>(this); }
};

class MsgDispatcherTest : public testing::Test {
 protected:
  MsgDispatcherTest() {
    MsgDispatcher::Reset();
    g_calls.clear();
  }
  // The destructor body runs before the members go, so the lists are empty by the time world_
  // destroys the listeners.
  ~MsgDispatcherTest() override { MsgDispatcher::Reset(); }

  Listener& Make(const std::string& label) {
    auto& l = world_.CreateObject(label).AddComponent<Listener>();
    l.label = label;
    return l;
  }

  // As a plain string_view the name carries no catalogue id, so the tests that use kName reach
  // their list from the text alone.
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
  // Leaves open whether the refused null callback created an empty list; only a stored handler
  // would fail.
  EXPECT_FALSE(MsgDispatcher::HasList(kName) && MsgDispatcher::HandlerCount(kName) > 0);
}

TEST_F(MsgDispatcherTest, UnregisterAllRemovesOtherReceiversToo) {
  Listener& pocket = Make("pocket");
  Listener& backpack = Make("backpack");
  MsgDispatcher::RegisterLogicMsg(&pocket, MsgRegisterName::MinusFishAmount, pocket.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&backpack, MsgRegisterName::MinusFishAmount, backpack.FirstCb());
  // The receiver passed in does not limit the removal: pocket's handler goes too, and the list
  // itself goes with it, unlike a single removal, which leaves an empty list behind.
  MsgDispatcher::UnRegisterAllLogicMsg(&backpack, MsgRegisterName::MinusFishAmount);
  MsgDispatcher::SendLogicMsg(&pocket, MsgRegisterName::MinusFishAmount);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_FALSE(MsgDispatcher::HasList(MsgRegisterName::MinusFishAmount));
}

TEST_F(MsgDispatcherTest, UnregisterWithAFreshCallbackRemovesTheRegisteredOne) {
  Listener& a = Make("A");
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.SecondCb());
  MsgDispatcher::UnRegisterLogicMsg(&a, kName, MsgCallback::Bind<&Listener::First>(&a));
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.second"}));
}

TEST_F(MsgDispatcherTest, SendWithNoListOrEmptyListCallsAndLogsNothing) {
  Listener& a = Make("A");
  pc::LogCapture log;
  // No list exists for this name. The second send, below, meets a list that exists but is empty.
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
  // A null receiver is accepted at registration and cleared away by the send, so the count falls
  // from 2 to 1.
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
  // Destroy only marks the object; the frame below ends its life. The send then finds b's entry
  // dead, drops it and still calls a.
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
  // No send has run yet, so it was the new registration that dropped the dead entry.
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
  MsgDispatcher::SendLogicMsg(&fresh, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Fresh.first"}));
}

// A destroyed receiver's handlers under several names: each is counted until a send or a
// registration of its own name drops it, and none is ever called.
TEST_F(MsgDispatcherTest, DestroyedReceiverHandlersGoNameByName) {
  Listener& stays = Make("Stays");
  Listener& goes = Make("Goes");
  for (std::string_view name : {kName, std::string_view(MsgRegisterName::UnlockArea)}) {
    MsgDispatcher::RegisterLogicMsg(&stays, name, stays.FirstCb());
    MsgDispatcher::RegisterLogicMsg(&goes, name, goes.FirstCb());
    MsgDispatcher::RegisterLogicMsg(&goes, name, goes.SecondCb());
  }
  MsgDispatcher::RegisterLogicMsg(&goes, "ShellFound", goes.FirstCb());
  world_.Destroy(goes.Object());
  world_.Frame(1.0f / 60.0f);
  // Three handlers under each of two names and one under "ShellFound" make 7; the destruction
  // alone removes none.
  EXPECT_EQ(MsgDispatcher::TotalHandlerCount(), 7u);
  MsgDispatcher::SendLogicMsg(&stays, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Stays.first"}));
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
  EXPECT_EQ(MsgDispatcher::HandlerCount(MsgRegisterName::UnlockArea), 3u);
  MsgDispatcher::RegisterLogicMsg(&stays, MsgRegisterName::UnlockArea, stays.SecondCb());
  // Registering dropped the two dead entries and added one: 3 - 2 + 1 = 2.
  EXPECT_EQ(MsgDispatcher::HandlerCount(MsgRegisterName::UnlockArea), 2u);
  EXPECT_EQ(MsgDispatcher::HandlerCount("ShellFound"), 1u);
  MsgDispatcher::SendLogicMsg(&stays, "ShellFound");
  EXPECT_EQ(MsgDispatcher::HandlerCount("ShellFound"), 0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Stays.first"}));
}

// A receiver destroyed by a handler in the middle of a send is not called afterwards.
TEST_F(MsgDispatcherTest, ReceiverDestroyedDuringDeliveryIsNotCalled) {
  // Held by a pointer and not by the world, because the world destroys at the end of a frame and
  // this test needs the receiver gone in the middle of a send.
  auto doomed = std::make_unique<Listener>();
  doomed->label = "Doomed";
  Listener& killer = Make("Killer");
  MsgDispatcher::RegisterLogicMsg(doomed.get(), kName, doomed->FirstCb());
  // Registered last, so it is called first and doomed's turn is still to come.
  MsgDispatcher::RegisterLogicMsg(&killer, kName, killer.FirstCb());
  killer.onFirst = [&] { doomed.reset(); };
  MsgDispatcher::SendLogicMsg(&killer, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Killer.first"}));
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
}

// A handler that removes other handlers of the message being delivered.
struct RemovalCase {
  const char* what;
  // Index into the four listeners L0 to L3, which are registered in that order and called from L3
  // down.
  int remover;                     // which listener removes
  std::vector<int> removed;        // whose handlers it removes (one by one)
  std::vector<std::string> calls;  // expected deliveries
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class RemovalDuringDelivery : public MsgDispatcherTest,
                              public testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalDuringDelivery, NobodyIsCalledTwiceSkippedWronglyOrReadPastTheEnd) {
  const RemovalCase& c = GetParam();
  std::vector<Listener*> ls = {&Make("L0"), &Make("L1"), &Make("L2"), &Make("L3")};
  for (Listener* l : ls) MsgDispatcher::RegisterLogicMsg(l, kName, l->FirstCb());
  ls[static_cast<size_t>(c.remover)]->onFirst = [&] {
    for (int r : c.removed) {
      Listener* victim = ls[static_cast<size_t>(r)];
      // Removes one handler at a time, so the list changes several times under one running send.
      MsgDispatcher::UnRegisterLogicMsg(victim, kName, victim->FirstCb());
    }
  };
  MsgDispatcher::SendLogicMsg(ls[0], kName);
  EXPECT_EQ(g_calls, c.calls) << c.what;
}

// With remover 3 and {1, 0}, L3 is called and removes both, L2 is still due and is called once,
// and nothing follows. With remover 1 and {3, 2} the removed ones have had their turn, so L0 must
// still get its call. When L2 removes everyone, L3 and L2 have already been called and the rest
// stay silent.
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
    [](const testing::TestParamInfo<RemovalCase>& instance) {
      std::string name;
      // Test names take only letters, digits and underscores, so "removes itself" becomes
      // "removes_itself". The cast is needed because isalnum is undefined for a negative char.
      for (char ch : std::string(instance.param.what))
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
                                  MsgCallback::Bind<&Listener::Record>(&a));
  // Sending is synchronous: a's Record runs with 3 inside b's handler, before the outer send gets
  // to a's First.
  b.onFirst = [&] { MsgDispatcher::SendLogicMsg(&b, MsgRegisterName::UnlockArea, MsgArgs::Of(3)); };
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"B.first", "A:3", "A.first"}));
}

TEST_F(MsgDispatcherTest, RegistrationsThatGrowTheListDuringDeliveryWaitForTheNextSend) {
  Listener& a = Make("A");
  std::vector<Listener*> late;
  for (int i = 0; i < 40; ++i) late.push_back(&Make("N" + std::to_string(i)));
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  // Forty registrations from inside the handler move the list's storage several times.
  bool grown = false;
  a.onFirst = [&] {
    // Returns early on every call but the first, or the second send below would try to register
    // the forty again.
    if (std::exchange(grown, true)) return;
    for (Listener* l : late) MsgDispatcher::RegisterLogicMsg(l, kName, l->SecondCb());
  };
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.first"}));
  // All forty are stored at once, though the send that was running called none of them.
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 41u);
  g_calls.clear();
  MsgDispatcher::SendLogicMsg(&a, kName);
  ASSERT_EQ(g_calls.size(), 41u);
  EXPECT_EQ(g_calls.front(), "N39.second");
  EXPECT_EQ(g_calls.back(), "A.first");
}

// A nested send of the same message sees what the outer handlers changed before it: removals,
// and registrations made before it began.
TEST_F(MsgDispatcherTest, NestedSendOfTheSameMessageSeesRemovalsAndEarlierRegistrations) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  Listener& c = Make("C");
  Listener& late = Make("Late");
  for (Listener* l : {&a, &b, &c}) MsgDispatcher::RegisterLogicMsg(l, kName, l->FirstCb());
  bool nested = false;
  c.onFirst = [&] {
    // c is called again by its own nested send; the flag keeps that call from sending once more,
    // and so on without end.
    if (std::exchange(nested, true)) return;
    MsgDispatcher::UnRegisterLogicMsg(&a, kName, a.FirstCb());
    MsgDispatcher::RegisterLogicMsg(&late, kName, late.SecondCb());
    MsgDispatcher::SendLogicMsg(&c, kName);
  };
  MsgDispatcher::SendLogicMsg(&a, kName);
  // The outer send calls C, which removes A, adds Late and sends again. The nested send runs the
  // list as it now is: Late, C, B. Back in the outer send A is gone and Late is too new, so only B
  // remains, which is why it appears twice.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"C.first", "Late.second", "C.first", "B.first", "B.first"}));
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 3u);
}

TEST_F(MsgDispatcherTest, ResetDuringDeliveryStopsTheRestAndLeavesNoHandler) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  MsgDispatcher::RegisterLogicMsg(&a, kName, a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&b, kName, b.FirstCb());
  // Empties the whole dispatcher while b's handler is running; a is still due at that moment and
  // must not be called.
  b.onFirst = [] { MsgDispatcher::Reset(); };
  MsgDispatcher::SendLogicMsg(&a, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"B.first"}));
  EXPECT_FALSE(MsgDispatcher::HasList(kName));
  EXPECT_EQ(MsgDispatcher::TotalHandlerCount(), 0u);
}

// Names typed as text reach the same handlers as the constants, and names outside the
// catalogue get lists of their own.
TEST_F(MsgDispatcherTest, NamesMadeFromTextMeetTheConstantsByValue) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  // Same text as the ShowCoin constant but in a string of its own, so finding the handler depends
  // on comparing characters and not addresses.
  const std::string typed = "MinusCoin";
  MsgDispatcher::RegisterLogicMsg(&a, std::string_view(typed), a.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&b, "ShellFound", b.FirstCb());
  MsgDispatcher::SendLogicMsg(&a, MsgRegisterName::ShowCoin);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.first"}));
  EXPECT_EQ(MsgDispatcher::HandlerCount(MsgRegisterName::ShowCoin), 1u);
  const std::string other = "ShellFound";
  MsgDispatcher::SendLogicMsg(&a, std::string_view(other));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.first", "B.first"}));
  MsgDispatcher::UnRegisterAllLogicMsg(&b, "ShellFound");
  EXPECT_FALSE(MsgDispatcher::HasList("ShellFound"));
  EXPECT_TRUE(MsgDispatcher::HasList(MsgRegisterName::ShowCoin));
  // Sending a name nobody registered must not create a list for it.
  MsgDispatcher::SendLogicMsg(&a, "NeverRegistered");
  EXPECT_FALSE(MsgDispatcher::HasList("NeverRegistered"));
}

// A callback aimed at another component than the receiver dies with either of them.
TEST_F(MsgDispatcherTest, CallbackOnAnotherComponentIsDroppedWhenThatComponentDies) {
  Listener& receiver = Make("R");
  Listener& target = Make("T");
  MsgDispatcher::RegisterLogicMsg(&receiver, kName, target.FirstCb());
  MsgDispatcher::RegisterLogicMsg(&receiver, kName, receiver.SecondCb());
  MsgDispatcher::SendLogicMsg(&receiver, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.second", "T.first"}));
  // Only the callback's target dies; the receiver lives on, and its other handler must still be
  // called.
  world_.Destroy(target.Object());
  world_.Frame(1.0f / 60.0f);
  g_calls.clear();
  MsgDispatcher::SendLogicMsg(&receiver, kName);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.second"}));
  EXPECT_EQ(MsgDispatcher::HandlerCount(kName), 1u);
}

// A tally kept by a second base class: its methods sit at another address than the component.
class Tally {
 public:
  int added = 0;
  void Add(const MsgArgs& args) { added += args.Int(0); }
};

class TallyListener : public pc::Component, public Msg::IMsgReceiver, public Tally {};

// A callback is its target and its method, whichever way the target was named.
TEST_F(MsgDispatcherTest, CallbacksAreEqualExactlyWhenTargetAndMethodAre) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  auto& t = world_.CreateObject("T").AddComponent<TallyListener>();
  Tally* asTally = &t;
  struct Case {
    const char* what;
    MsgCallback left, right;
    bool equal;
  };
  // The fourth pair binds one method to one object through two pointer types with different
  // addresses and must compare equal. In the last, binding a null target gives the same as an
  // empty callback.
  const Case cases[] = {
      {"same target, same method", a.FirstCb(), MsgCallback::Bind<&Listener::First>(&a), true},
      {"same target, other method", a.FirstCb(), a.SecondCb(), false},
      {"other target, same method", a.FirstCb(), b.FirstCb(), false},
      {"a base's method through the derived and through the base",
       MsgCallback::Bind<&Tally::Add>(&t), MsgCallback::Bind<&Tally::Add>(asTally), true},
      {"no target", MsgCallback::Bind<&Listener::First>(static_cast<Listener*>(nullptr)),
       MsgCallback(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.what;
  EXPECT_FALSE(MsgCallback::Bind<&Listener::First>(static_cast<Listener*>(nullptr)));
  EXPECT_TRUE(a.FirstCb());
}

// The base's method runs on the base part of the receiver, and a second binding of it through
// the base is refused as the same handler.
TEST_F(MsgDispatcherTest, MethodOfASecondBaseIsCalledOnItsOwnPart) {
  auto& t = world_.CreateObject("T").AddComponent<TallyListener>();
  Tally* asTally = &t;
  // If both addresses were equal, the checks below could not show that the method runs on the
  // right part of the object, so the test stops.
  ASSERT_NE(static_cast<void*>(asTally), static_cast<void*>(&t));
  pc::LogCapture log;
  MsgDispatcher::RegisterLogicMsg(&t, MsgRegisterName::UnlockArea,
                                  MsgCallback::Bind<&Tally::Add>(&t));
  MsgDispatcher::RegisterLogicMsg(&t, MsgRegisterName::UnlockArea,
                                  MsgCallback::Bind<&Tally::Add>(asTally));
  EXPECT_EQ(log.Count("RegisterMsg:UnlockAreaallready Register"), 1);
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::UnlockArea, MsgArgs::Of(3));
  MsgDispatcher::SendLogicMsg(nullptr, MsgRegisterName::UnlockArea, MsgArgs::Of(4));
  // 3 + 4 = 7 shows one call per send; a second copy of the handler would give 14.
  EXPECT_EQ(t.added, 7);
  // Bound through the base, it removes the handler that was registered through the derived type.
  MsgDispatcher::UnRegisterLogicMsg(&t, MsgRegisterName::UnlockArea,
                                    MsgCallback::Bind<&Tally::Add>(asTally));
  EXPECT_EQ(MsgDispatcher::HandlerCount(MsgRegisterName::UnlockArea), 0u);
}

TEST(MsgArgs, TypedAccessorsCheckTheKind) {
  pc::World world;
  pc::SceneObject& shop = world.CreateObject("Shop");
  const MsgArgs args = MsgArgs::Of(&shop, 15, 2.5f);
  EXPECT_EQ(args.Object(0), &shop);
  EXPECT_EQ(args.Int(1), 15);
  EXPECT_FLOAT_EQ(args.Float(2), 2.5f);
  pc::LogCapture log;
  // Place 2 holds a float and place 7 does not exist: each read returns the empty value of its
  // type and logs one warning.
  EXPECT_EQ(args.Int(2), 0);
  EXPECT_EQ(args.Object(7), nullptr);
  EXPECT_TRUE(log.Contains("Message argument 2 is a float, not an int; reading it as empty"));
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(MsgArgs, MoreElementsThanTheInlineOnesReadBackAndCopy) {
  pc::World world;
  pc::SceneObject& shop = world.CreateObject("Shop");
  auto& seller = world.CreateObject("Seller").AddComponent<Listener>();
  const pc::TemplateRef coin("Prefabs/Prop/Money", nullptr);
  const MsgArgs args =
      MsgArgs::Of(&shop, coin, static_cast<pc::Component*>(&seller), 15, 2.5f, -7, &shop);
  const MsgArgs copy = args;  // NOLINT(performance-unnecessary-copy-initialization)
  // A second copy is the one moved from, so `args` keeps its elements for the checks.
  MsgArgs source = args;
  const MsgArgs moved = std::move(source);
  // Grows from one element to seven, while moveAssigned shrinks from eight, so assignment is tried
  // over a shorter and a longer array.
  MsgArgs assigned = MsgArgs::Of(1);
  assigned = copy;
  MsgArgs moveAssigned = MsgArgs::Of(1, 2, 3, 4, 5, 6, 7, 8);
  moveAssigned = MsgArgs(moved);
  // Pointers, because an initializer_list of MsgArgs would hold copies and the checks would not
  // see the originals.
  for (const MsgArgs* a :
       std::initializer_list<const MsgArgs*>{&args, &copy, &moved, &assigned, &moveAssigned}) {
    ASSERT_EQ(a->Size(), 7u);
    EXPECT_EQ(a->Object(0), &shop);
    EXPECT_EQ(a->Template(1).Path(), "Prefabs/Prop/Money");
    EXPECT_EQ(a->Get<Listener>(2), &seller);
    EXPECT_EQ(a->Int(3), 15);
    EXPECT_FLOAT_EQ(a->Float(4), 2.5f);
    EXPECT_EQ(a->Int(5), -7);
    EXPECT_EQ(a->Object(6), &shop);
  }
  pc::LogCapture log;
  EXPECT_EQ(args.ComponentAt(5), nullptr);
  EXPECT_FLOAT_EQ(args.Float(7), 0.0f);
  EXPECT_TRUE(log.Contains("Message argument 5 is an int, not a component; reading it as empty"));
  EXPECT_TRUE(log.Contains("Message argument 7 is missing (7 given); reading it as empty"));
}

// A receiver's reference reads as empty once it is destroyed, inline or not.
TEST(MsgArgs, ReferencesReadEmptyOnceTheirTargetIsDestroyed) {
  pc::World world;
  pc::SceneObject& shop = world.CreateObject("Shop");
  // Four ints go first to put the reference past the inline places; `first` keeps it inline.
  const MsgArgs args = MsgArgs::Of(1, 2, 3, 4, &shop);
  const MsgArgs first = MsgArgs::Of(&shop);
  world.Destroy(shop);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(args.Object(4), nullptr);
  EXPECT_EQ(first.Object(0), nullptr);
}

// Every place of arrays of every length up to past the inline ones, read as every kind: the
// element's own kind gives its value, any other kind or a place past the end reads as empty
// with the warning that says which.
TEST(MsgArgs, EveryPlaceReadsItsOwnKindAndWarnsForTheOthers) {
  pc::World world;
  pc::SceneObject& shop = world.CreateObject("Shop");
  auto& seller = world.CreateObject("Seller").AddComponent<Listener>();
  const pc::TemplateRef coin("Prefabs/Prop/Money", nullptr);
  // Element i of every array below is built by push i; kinds cycle so each place meets each.
  const auto push = [&](MsgArgs& args, size_t i) {
    // Callers pass 0 to 4, so an int is 10 and a float is 0.5 + 1 = 1.5, the two values expected
    // below.
    switch (i % 5) {
      case 0:
        args.Push(static_cast<int32_t>(10 + i));
        break;
      case 1:
        args.Push(0.5f + static_cast<float>(i));
        break;
      case 2:
        args.Push(&shop);
        break;
      case 3:
        args.Push(static_cast<pc::Component*>(&seller));
        break;
      default:
        args.Push(coin);
    }
  };
  // Indexed by the same kind number as the switch in push, and worded as the warnings are.
  const char* kKinds[] = {"an int", "a float", "a scene object", "a component", "a template"};
  for (size_t size = 0; size <= 6; ++size) {
    MsgArgs args;
    // Adding the size shifts the kinds by one for each length: size 2 starts with kind 2 and holds
    // an object and a component.
    for (size_t i = 0; i < size; ++i) push(args, (i + size) % 5);
    ASSERT_EQ(args.Size(), size);
    for (size_t at = 0; at <= 6; ++at) {
      for (size_t kind = 0; kind < 5; ++kind) {
        // A new capture for each read, so the single warning counted below belongs to that read.
        pc::LogCapture log;
        // Tests the range first, since a place past the end has no kind. With size 2, place 1 has
        // kind (1 + 2) % 5 = 3, so only ComponentAt returns a value there.
        const bool own = at < size && (at + size) % 5 == kind;
        switch (kind) {
          case 0:
            EXPECT_EQ(args.Int(at), own ? static_cast<int32_t>(10 + (at + size) % 5) : 0);
            break;
          case 1:
            EXPECT_FLOAT_EQ(args.Float(at), own ? 1.5f : 0.0f);
            break;
          case 2:
            EXPECT_EQ(args.Object(at), own ? &shop : nullptr);
            break;
          case 3:
            EXPECT_EQ(args.ComponentAt(at), own ? &seller : nullptr);
            break;
          default:
            EXPECT_EQ(args.Template(at).Path(), own ? "Prefabs/Prop/Money" : "");
        }
        const std::string where = "size " + std::to_string(size) + ", place " + std::to_string(at) +
                                  ", read as " + kKinds[kind];
        if (own) {
          EXPECT_TRUE(log.Lines().empty()) << where;
          continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u) << where;
        // With size 2, reading place 1 as an int expects "Message argument 1 is a component, not
        // an int", and place 4 expects "Message argument 4 is missing (2 given)".
        const std::string expected =
            at >= size
                ? "Message argument " + std::to_string(at) + " is missing (" +
                      std::to_string(size) + " given); reading it as empty"
                : "Message argument " + std::to_string(at) + " is " + kKinds[(at + size) % 5] +
                      ", not " + kKinds[kind] + "; reading it as empty";
        EXPECT_EQ(log.Lines()[0].text, expected) << where;
        EXPECT_EQ(log.Lines()[0].level, pc::LogLevel::Warning) << where;
      }
    }
  }
}

// An array reused for a shorter one, or emptied by a move, forgets the elements it had.
TEST(MsgArgs, AReusedArrayForgetsItsOldElements) {
  MsgArgs longer = MsgArgs::Of(1, 2, 3, 4, 5);
  longer = MsgArgs::Of(2.5f);
  MsgArgs copied = MsgArgs::Of(1, 2, 3);
  const MsgArgs shorter = MsgArgs::Of(7);
  copied = shorter;
  MsgArgs source = MsgArgs::Of(1, 2);
  const MsgArgs taken = std::move(source);
  // Capturing starts after the assignments, and the three reads past the end account for the three
  // warnings.
  pc::LogCapture log;
  EXPECT_FLOAT_EQ(longer.Float(0), 2.5f);
  EXPECT_EQ(longer.Int(1), 0);
  EXPECT_EQ(copied.Int(0), 7);
  EXPECT_EQ(copied.Int(2), 0);
  EXPECT_EQ(taken.Int(1), 2);
  EXPECT_EQ(source.Size(), 0u);  // NOLINT(bugprone-use-after-move): a moved array is empty
  EXPECT_EQ(source.Int(0), 0);
  EXPECT_TRUE(log.Contains("Message argument 1 is missing (1 given); reading it as empty"));
  EXPECT_TRUE(log.Contains("Message argument 2 is missing (1 given); reading it as empty"));
  EXPECT_TRUE(log.Contains("Message argument 0 is missing (0 given); reading it as empty"));
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(MsgRegisterNameTest, ShowCoinIsSentAsMinusCoin) {
  // The constant's name and its text differ here, so a name typed as text must be "MinusCoin" to
  // reach the same handlers.
  EXPECT_EQ(MsgRegisterName::ShowCoin, "MinusCoin");
  EXPECT_EQ(MsgRegisterName::AddInsect, "AddInsect");
  // Every constant's id is its own place in the catalogue.
  static_assert(MsgRegisterName::ShowCoin.Id() == 2 && Msg::kMsgCatalogue[2] == "MinusCoin");
  // GameStart is the last entry; appending a message to the catalogue means naming the new last
  // one here.
  static_assert(MsgRegisterName::GameStart.Id() + 1 == Msg::kMsgCatalogueSize);
}

}  // namespace
