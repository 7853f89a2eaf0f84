#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/messaging/MsgArgs.h"
#include "game/messaging/MsgRegisterName.h"

namespace Msg {

// Marker interfaces: a component that registers handlers is a receiver, one that sends is a
// sender. A receiver that registered marks its handlers when it is destroyed, so a send never
// has to ask whether a receiver still lives.
class IMsgReceiver {
 public:
  IMsgReceiver() = default;
  IMsgReceiver(const IMsgReceiver&) = default;
  IMsgReceiver& operator=(const IMsgReceiver&) = default;
  virtual ~IMsgReceiver();

 private:
  friend class MsgDispatcher;
  bool registered_ = false;
};
class IMsgSender {
 public:
  virtual ~IMsgSender() = default;
};

// A handler bound to one target object and one of its methods. The method is named when the
// binding compiles (`MsgCallback::Bind<&Shop::OnCoin>(shop)`), so a callback is a plain function
// made for that method, into which the method is inlined, and the target: calling one is a
// single jump through a pointer. Two callbacks are equal when they name the same target and the
// same method, so one made anew for the same pair finds the registered one. Nothing is
// allocated when one is made and nothing is counted when it is copied or called.
class MsgCallback {
 public:
  using Invoker = void (*)(void* target, const MsgArgs& args);

  MsgCallback() = default;

  // A null target makes an empty callback, which the bus refuses with its log line.
  template <auto Method, class T>
  static MsgCallback Bind(T* target) {
    using Class = typename MethodOf<decltype(Method)>::Class;
    static_assert(Method != nullptr, "bind a method");
    static_assert(std::is_base_of_v<Class, T>, "the method must belong to the target's class");
    MsgCallback cb;
    if (target == nullptr) return cb;
    // The target is kept as the method's own class, so binding a base class's method through a
    // derived pointer or through a base pointer makes equal callbacks.
    Class* self = target;
    cb.invoke_ = &Invoke<Class, Method>;
    cb.target_ = self;
    cb.method_ = &MethodId<Method>::id;
    if constexpr (std::is_base_of_v<pc::Component, T>) {
      cb.alive_ = pc::Ref<pc::Component>(target);
      cb.tracksTarget_ = true;
    }
    return cb;
  }

  explicit operator bool() const { return invoke_ != nullptr; }
  friend bool operator==(const MsgCallback& a, const MsgCallback& b) {
    return a.target_ == b.target_ && a.method_ == b.method_;
  }
  // False once a component target has been destroyed.
  bool TargetAlive() const { return !tracksTarget_ || static_cast<bool>(alive_); }
  void operator()(const MsgArgs& args) const { invoke_(target_, args); }
  // The two halves of a call, for a caller that keeps the function apart.
  Invoker Function() const { return invoke_; }
  void* Target() const { return target_; }

 private:
  friend class MsgDispatcher;

  template <class M>
  struct MethodOf;
  template <class C>
  struct MethodOf<void (C::*)(const MsgArgs&)> {
    using Class = C;
  };

  // One object per bound method: its address tells methods apart. Writable, so no linker folds
  // two of them together.
  template <auto Method>
  struct MethodId {
    static inline char id = 0;
  };

  template <class C, auto Method>
  static void Invoke(void* target, const MsgArgs& args) {
    (static_cast<C*>(target)->*Method)(args);
  }

  // What a call reads comes first.
  Invoker invoke_ = nullptr;
  void* target_ = nullptr;
  const char* method_ = nullptr;
  pc::Ref<pc::Component> alive_;
  bool tracksTarget_ = false;
};

// The process-wide message bus. Delivery is synchronous, the handler registered last is
// called first, and a message sent before its receiver registered is lost. A name's handlers
// sit in one array found by the name's id; a send walks it in place, from the end down.
class MsgDispatcher {
 public:
  // One registration. A send reads only its first field while the handler is plainly live,
  // then jumps to the callback's function with the callback's target, both in the first line.
  struct LogicMsgHandler {
    enum class State : uint8_t {
      kLive,          // called by every send
      kCheckTarget,   // the callback's target is another component, which may die on its own
      kOrphan,        // registered without a component receiver: dropped at the next send
      kReceiverGone,  // its receiver was destroyed: never called, dropped at the next send
      kRemoved,       // unregistered; swept when no send of its name is running
    };
    // The callback's function while the state is kLive, null otherwise: one test tells a send
    // whether it may call straight away.
    MsgCallback::Invoker live = nullptr;
    MsgCallback CallBack;
    const IMsgReceiver* Receiver = nullptr;
    State state = State::kLive;
  };

  static void RegisterLogicMsg(IMsgReceiver* self, MsgName msgName, MsgCallback callback);
  // Removes every handler of the name, whoever registered it.
  static void UnRegisterAllLogicMsg(IMsgReceiver* self, MsgName msgName);
  // Removes the first handler of the name whose callback equals `callback`.
  static void UnRegisterLogicMsg(IMsgReceiver* self, MsgName msgName, const MsgCallback& callback);
  static void SendLogicMsg(IMsgSender* sender, MsgName msgName, const MsgArgs& args = MsgArgs());

  static size_t HandlerCount(MsgName msgName);
  // Handlers of every message, dead receivers' included until a send or a registration drops
  // them.
  static size_t TotalHandlerCount();
  static bool HasList(MsgName msgName);
  // Forgets every handler; for a new game in the same process (tests, the runner's restart).
  static void Reset();

 private:
  friend class IMsgReceiver;
  static void ForgetReceiver(const IMsgReceiver* receiver);
};

}  // namespace Msg
